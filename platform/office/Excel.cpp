/*
 * Wraps an OfficeBackend in Excel-style handles. ExcelApplication creates one ExcelState, and
 * every workbook, worksheet and range handle made from it holds the same shared_ptr, so all of
 * them see one list of books, one active book, one selection and one visibility flag. Addresses in
 * A1 text, or 1-based row and column numbers, become a SheetRange stamped with book and sheet, and
 * each range member forwards that SheetRange to the backend. Books that are added or opened are
 * appended to Books and become Active. Showing a book to the user records it in Shown, and the
 * state's destructor leaves shown books open while it closes the rest.
 */
#include "Excel.h"

#include <QRegularExpression>

#include <map>
#include <optional>
#include <vector>

namespace ortelan {

// Non-copyable because the destructor closes books: a copy would close the same books a second
// time.
struct ExcelState {
    ExcelState() = default;
    ExcelState(const ExcelState&) = delete;
    ExcelState& operator=(const ExcelState&) = delete;
    // The last handle is gone: workbooks nobody can reach any more are closed; shown ones are the user's.
    ~ExcelState()
    {
        // Books still listed here were never closed through Close or Quit, since both of those
        // call Forget.
        for (DocumentId book : Books) {
            if (Shown.contains(book))
                continue;
            // Every exception is swallowed because a destructor that throws terminates the
            // program.
            try {
                Backend->Close(book);
            } catch (...) {
            }
        }
    }

    std::shared_ptr<OfficeBackend> Backend;
    // Kept in the order the books were adopted; Item(index) reads it 1-based.
    std::vector<DocumentId> Books;
    // 0 means no book is open, and ActiveSheet throws in that case.
    DocumentId Active = 0;
    // Set only by ExcelRange::Select and cleared when its book is forgotten; it is never sent to
    // the backend.
    std::optional<SheetRange> Selected;
    // While true, each newly adopted book is shown at once.
    bool Visible = false;
    bool DisplayAlerts = true;
    // Book to the value ShowToUser returned, which ShownFile hands back; being listed here also
    // keeps a book open when the state is destroyed.
    std::map<DocumentId, QString> Shown;
    // Names from SetUserFileName; they are read only when a book is shown, so a name set after
    // that has no effect on the shown file.
    std::map<DocumentId, QString> UserFileNames;

    QString ShowToUser(DocumentId book)
    {
        // An empty QString is passed when no name was set.
        auto name = UserFileNames.find(book);
        return Backend->ShowToUser(book, name == UserFileNames.end() ? QString() : name->second);
    }

    // Drops the book from every list. Active falls back to the last remaining book: with Books {5,
    // 7, 9} and Active 9, forgetting 9 makes Active 7, and forgetting the only book makes it 0.
    void Forget(DocumentId book)
    {
        std::erase(Books, book);
        Shown.erase(book);
        UserFileNames.erase(book);
        if (Active == book)
            Active = Books.empty() ? 0 : Books.back();
        if (Selected && Selected->Book == book)
            Selected.reset();
    }
};

// Base 26 with no zero digit, case-insensitive: "Z" is 26, "AA" is 1*26+1 = 27, "AZ" is 52. At
// most three letters are accepted, so the largest result is "ZZZ", 18278. Any other character
// gives 0.
int ExcelColumnIndex(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int index = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            return 0;
        index = index * 26 + (u - 'A' + 1);
    }
    return index;
}

namespace {

// One side of an A1 address; a zero field means that side named only columns or only rows.
struct Part {
    int Column = 0; // 0: none
    int Row = 0;    // 0: none
};

Part ParsePart(const QString& text, const QString& address)
{
    // Both groups may be empty, so "" and "$" match the pattern and are then rejected because both
    // fields stay 0.
    static const QRegularExpression pattern("^\\$?([A-Za-z]*)\\$?([0-9]*)$");
    const auto match = pattern.match(text.trimmed());
    Part part;
    if (match.hasMatch()) {
        if (!match.captured(1).isEmpty())
            part.Column = ExcelColumnIndex(match.captured(1));
        if (!match.captured(2).isEmpty())
            part.Row = match.captured(2).toInt();
        // Letters that ExcelColumnIndex refuses, such as "ABCD", and digits that give 0, such as
        // "0" or a number too large for toInt, leave a field at 0 although its text was present;
        // both cases are rejected.
        const bool lettersOk = match.captured(1).isEmpty() || part.Column > 0;
        const bool digitsOk = match.captured(2).isEmpty() || part.Row > 0;
        if (lettersOk && digitsOk && (part.Column > 0 || part.Row > 0))
            return part;
    }
    throw OfficeError(QString("Неверный адрес ячеек: «%1».").arg(address));
}

SheetRange ParseAddress(DocumentId book, int sheet, const QString& address)
{
    // "B5" has one half and is used as both corners, so "C" alone is a column range and "4" alone
    // is a row range.
    const QStringList halves = address.split(':');
    if (halves.size() > 2)
        throw OfficeError(QString("Неверный адрес ячеек: «%1».").arg(address));
    const Part a = ParsePart(halves[0], address);
    const Part b = halves.size() == 2 ? ParsePart(halves[1], address) : a;
    SheetRange r;
    r.Book = book;
    r.Sheet = sheet;
    // Both sides must be the same kind: "A1:B" and "1:B2" are rejected.
    const bool cells = a.Column && a.Row && b.Column && b.Row;
    const bool columns = a.Column && !a.Row && b.Column && !b.Row;
    const bool rows = !a.Column && a.Row && !b.Column && b.Row;
    if (!cells && !columns && !rows)
        throw OfficeError(QString("Неверный адрес ячеек: «%1».").arg(address));
    // Corners are normalised, so "B5:A3" gives Left 1, Right 2, Top 3, Bottom 5. The axis a
    // whole-line range does not name keeps SheetRange's defaults.
    if (cells || columns) {
        r.Left = std::min(a.Column, b.Column);
        r.Right = std::max(a.Column, b.Column);
    }
    if (cells || rows) {
        r.Top = std::min(a.Row, b.Row);
        r.Bottom = std::max(a.Row, b.Row);
    }
    r.WholeColumns = columns;
    r.WholeRows = rows;
    return r;
}

// Guards SetValue and Values, whose row-by-row blocks would otherwise span a whole sheet for a
// whole-line range.
void RequireBlock(const SheetRange& r)
{
    if (r.WholeRows || r.WholeColumns)
        throw OfficeError("Значения целых строк и столбцов так не читаются и не пишутся.");
}

} // namespace

// ---- ranges

QVariant ExcelRange::Value() const
{
    // The range is reduced to its top-left cell, with the whole-line flags cleared so the backend
    // reads only that cell; this works for whole rows and columns too.
    SheetRange cell = m_range;
    cell.WholeRows = cell.WholeColumns = false;
    cell.Bottom = cell.Top;
    cell.Right = cell.Left;
    const auto values = m_state->Backend->Values(cell);
    // An empty answer from the backend gives a null QVariant.
    return values.isEmpty() || values[0].isEmpty() ? QVariant() : values[0][0];
}

void ExcelRange::SetValue(const QVariant& value) const
{
    // The check comes before the block is built, so a whole-line range never builds a sheet-sized
    // block.
    RequireBlock(m_range);
    QList<QVariantList> block;
    // The block matches the range's size: B2:C3 gives two rows of two copies of the value.
    for (int r = m_range.Top; r <= m_range.Bottom; ++r) {
        QVariantList row;
        for (int c = m_range.Left; c <= m_range.Right; ++c)
            row.append(value);
        block.append(row);
    }
    m_state->Backend->SetValues(m_range, block);
}

QString ExcelRange::Text() const
{
    SheetRange cell = m_range;
    cell.WholeRows = cell.WholeColumns = false;
    cell.Bottom = cell.Top;
    cell.Right = cell.Left;
    return m_state->Backend->DisplayText(cell);
}

QList<QVariantList> ExcelRange::Values() const
{
    RequireBlock(m_range);
    return m_state->Backend->Values(m_range);
}

void ExcelRange::SetValues(const QList<QVariantList>& values) const
{
    m_state->Backend->SetValues(m_range, values);
}

// Rows Top to Bottom are kept, and Left and Right are set to 1 so Column() reports 1. For example,
// Cells(5,3).EntireRow() gives row 5 alone.
ExcelRange ExcelRange::EntireRow() const
{
    SheetRange r = m_range;
    r.WholeRows = true;
    r.WholeColumns = false;
    r.Left = r.Right = 1;
    return ExcelRange(m_state, r);
}

// Mirrors EntireRow: columns Left to Right are kept, and Row() reports 1.
ExcelRange ExcelRange::EntireColumn() const
{
    SheetRange r = m_range;
    r.WholeColumns = true;
    r.WholeRows = false;
    r.Top = r.Bottom = 1;
    return ExcelRange(m_state, r);
}

// The shift argument is ignored; the backend picks the direction from the range's kind.
void ExcelRange::Insert(int) const
{
    m_state->Backend->InsertCells(m_range);
}

void ExcelRange::Delete() const
{
    m_state->Backend->DeleteCells(m_range);
}

void ExcelRange::Copy(const ExcelRange& destination) const
{
    m_state->Backend->CopyCells(m_range, destination.m_range);
}

void ExcelRange::Select() const
{
    // Only recorded in the shared state; Selection returns it later.
    m_state->Selected = m_range;
}

bool ExcelRange::MergeCells() const
{
    return m_state->Backend->IsMerged(m_range);
}

void ExcelRange::SetMergeCells(bool merge) const
{
    m_state->Backend->Merge(m_range, merge);
}

int ExcelRange::HorizontalAlignment() const
{
    return m_state->Backend->HorizontalAlignment(m_range);
}

void ExcelRange::SetHorizontalAlignment(int value) const
{
    m_state->Backend->SetHorizontalAlignment(m_range, value);
}

int ExcelRange::VerticalAlignment() const
{
    return m_state->Backend->VerticalAlignment(m_range);
}

void ExcelRange::SetVerticalAlignment(int value) const
{
    m_state->Backend->SetVerticalAlignment(m_range, value);
}

bool ExcelRange::WrapText() const
{
    return m_state->Backend->WrapText(m_range);
}

void ExcelRange::SetWrapText(bool wrap) const
{
    m_state->Backend->SetWrapText(m_range, wrap);
}

int ExcelRange::Orientation() const
{
    return m_state->Backend->Orientation(m_range);
}

void ExcelRange::SetOrientation(int degrees) const
{
    m_state->Backend->SetOrientation(m_range, degrees);
}

double ExcelRange::ColumnWidth() const
{
    return m_state->Backend->ColumnWidth(m_range);
}

void ExcelRange::SetColumnWidth(double width) const
{
    // Bounds are checked here, before the backend is called.
    if (width < 0 || width > 255)
        throw OfficeError(QString("Ширина столбца должна быть от 0 до 255, а не %1.").arg(width));
    m_state->Backend->SetColumnWidth(m_range, width);
}

double ExcelRange::RowHeight() const
{
    return m_state->Backend->RowHeight(m_range);
}

void ExcelRange::SetRowHeight(double points) const
{
    if (points < 0 || points > 409)
        throw OfficeError(QString("Высота строки должна быть от 0 до 409, а не %1.").arg(points));
    m_state->Backend->SetRowHeight(m_range, points);
}

void ExcelRange::AutoFit() const
{
    m_state->Backend->AutoFit(m_range);
}

// ---- sheets and books

ExcelRange ExcelWorksheet::Make(SheetRange range) const
{
    // Ranges built from numbers get this worksheet's book and sheet here.
    range.Book = m_book;
    range.Sheet = m_sheet;
    return ExcelRange(m_state, range);
}

ExcelRange ExcelWorksheet::Cells(int row, int column) const
{
    // Only the lower bound is checked here; the backend checks the sheet's limits.
    if (row < 1 || column < 1)
        throw OfficeError(QString("Неверная ячейка (%1, %2).").arg(row).arg(column));
    SheetRange r;
    r.Top = r.Bottom = row;
    r.Left = r.Right = column;
    return Make(r);
}

ExcelRange ExcelWorksheet::Range(const QString& address) const
{
    return ExcelRange(m_state, ParseAddress(m_book, m_sheet, address));
}

ExcelRange ExcelWorksheet::Range(const QString& first, const QString& last) const
{
    return Range(first + ":" + last);
}

ExcelRange ExcelWorksheet::Range(const ExcelRange& first, const ExcelRange& last) const
{
    // A bounding box, e.g. B2 and A5 give A2:B5. The whole-line flags and the book and sheet of
    // both arguments are not carried over, so the result is always a plain block on this sheet.
    SheetRange r;
    r.Top = std::min(first.m_range.Top, last.m_range.Top);
    r.Left = std::min(first.m_range.Left, last.m_range.Left);
    r.Bottom = std::max(first.m_range.Bottom, last.m_range.Bottom);
    r.Right = std::max(first.m_range.Right, last.m_range.Right);
    return Make(r);
}

ExcelRange ExcelWorksheet::Columns(const QString& letters) const
{
    // "C" becomes "C:C". Any address that does not parse as whole columns, such as "A1" or "4", is
    // rejected.
    const SheetRange r = ParseAddress(m_book, m_sheet, letters.contains(':') ? letters : letters + ":" + letters);
    if (!r.WholeColumns)
        throw OfficeError(QString("Неверный адрес столбцов: «%1».").arg(letters));
    return ExcelRange(m_state, r);
}

ExcelRange ExcelWorksheet::Columns(int column) const
{
    // Cells(1, column) rejects a column below 1 before the whole column is formed.
    return Cells(1, column).EntireColumn();
}

ExcelRange ExcelWorksheet::Rows(const QString& numbers) const
{
    const SheetRange r = ParseAddress(m_book, m_sheet, numbers.contains(':') ? numbers : numbers + ":" + numbers);
    if (!r.WholeRows)
        throw OfficeError(QString("Неверный адрес строк: «%1».").arg(numbers));
    return ExcelRange(m_state, r);
}

ExcelRange ExcelWorksheet::Rows(int row) const
{
    return Cells(row, 1).EntireRow();
}

QString ExcelWorksheet::Name() const
{
    return m_state->Backend->SheetName(m_book, m_sheet);
}

ExcelPageSetup ExcelWorksheet::PageSetup() const
{
    QStringList texts = m_state->Backend->PageHeaderFooter(m_book, m_sheet);
    // The list is padded with empty strings, or cut, to six entries so indexes 0 to 5 are always
    // valid.
    texts.resize(6);
    return {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]};
}

void ExcelWorksheet::PrintPreview() const
{
    // A book is shown at most once; later previews do nothing.
    if (!m_state->Shown.contains(m_book))
        m_state->Shown[m_book] = m_state->ShowToUser(m_book);
}

ExcelWorksheet ExcelWorkbook::WorkSheets(int index) const
{
    // The bound comes from the backend's live sheet count, 1-based.
    if (index < 1 || index > WorksheetCount())
        throw OfficeError(QString("В книге нет листа %1.").arg(index));
    return ExcelWorksheet(m_state, m_book, index);
}

int ExcelWorkbook::WorksheetCount() const
{
    return m_state->Backend->SheetCount(m_book);
}

void ExcelWorkbook::SaveAs(const QString& path) const
{
    m_state->Backend->SaveAs(m_book, path);
}

void ExcelWorkbook::SetUserFileName(const QString& name) const
{
    m_state->UserFileNames[m_book] = name;
}

void ExcelWorkbook::Close() const
{
    // Forget runs only after the backend closed the book, so a failed close leaves the book
    // listed.
    m_state->Backend->Close(m_book);
    m_state->Forget(m_book);
}

ExcelWorkbook ExcelWorkbooks::Adopt(const std::shared_ptr<ExcelState>& state, DocumentId book)
{
    // Appended and made Active before it is shown, so a book whose showing throws is already
    // tracked.
    state->Books.push_back(book);
    state->Active = book;
    if (state->Visible)
        state->Shown[book] = state->ShowToUser(book);
    return ExcelWorkbook(state, book);
}

ExcelWorkbook ExcelWorkbooks::Add() const
{
    return Adopt(m_state, m_state->Backend->NewDocument(DocumentKind::Sheet));
}

ExcelWorkbook ExcelWorkbooks::Add(const QString& templatePath) const
{
    return Adopt(m_state, m_state->Backend->OpenDocument(DocumentKind::Sheet, templatePath, OpenAs::Template));
}

ExcelWorkbook ExcelWorkbooks::Open(const QString& path) const
{
    return Adopt(m_state, m_state->Backend->OpenDocument(DocumentKind::Sheet, path, OpenAs::UserFile));
}

int ExcelWorkbooks::Count() const
{
    return static_cast<int>(m_state->Books.size());
}

ExcelWorkbook ExcelWorkbooks::Item(int index) const
{
    if (index < 1 || index > Count())
        throw OfficeError(QString("Нет книги с номером %1.").arg(index));
    // Item is 1-based over Books, so Item(1) is the first book adopted.
    return ExcelWorkbook(m_state, m_state->Books[index - 1]);
}

// ---- application

ExcelApplication ExcelApplication::Create()
{
    return ExcelApplication(MakeOfficeBackend());
}

ExcelApplication::ExcelApplication(std::shared_ptr<OfficeBackend> backend)
    : m_state(std::make_shared<ExcelState>())
{
    // From here on, every handle made through this application shares m_state.
    m_state->Backend = std::move(backend);
}

ExcelWorkbooks ExcelApplication::Workbooks() const
{
    return ExcelWorkbooks(m_state);
}

ExcelWorksheet ExcelApplication::ActiveSheet() const
{
    if (m_state->Active == 0)
        throw OfficeError("Нет открытой книги.");
    // Always sheet 1 of the active book.
    return ExcelWorksheet(m_state, m_state->Active, 1);
}

ExcelRange ExcelApplication::Selection() const
{
    if (!m_state->Selected)
        throw OfficeError("Ничего не выделено.");
    return ExcelRange(m_state, *m_state->Selected);
}

bool ExcelApplication::Visible() const
{
    return m_state->Visible;
}

void ExcelApplication::SetVisible(bool visible) const
{
    m_state->Visible = visible;
    // Turning visibility off only clears the flag: books already shown stay in Shown.
    if (!visible)
        return;
    for (DocumentId book : m_state->Books)
        if (!m_state->Shown.contains(book))
            m_state->Shown[book] = m_state->ShowToUser(book);
}

bool ExcelApplication::DisplayAlerts() const
{
    return m_state->DisplayAlerts;
}

void ExcelApplication::SetDisplayAlerts(bool display) const
{
    m_state->DisplayAlerts = display;
}

void ExcelApplication::Quit() const
{
    // Books is copied because Forget erases from it during the loop. Only OfficeError is
    // swallowed, and Forget runs even when a close fails, so the state ends up empty.
    const auto books = m_state->Books;
    for (DocumentId book : books) {
        try {
            m_state->Backend->Close(book);
        } catch (const OfficeError&) {
        }
        m_state->Forget(book);
    }
    // Cleared so books added after Quit are not shown automatically.
    m_state->Visible = false;
}

QString ExcelApplication::ShownFile(const ExcelWorkbook& book) const
{
    auto it = m_state->Shown.find(book.Id());
    // An empty string is returned for a book that was never shown.
    return it == m_state->Shown.end() ? QString() : it->second;
}

} // namespace ortelan
