#pragma once
// The Excel-shaped object model: the members the program calls on "Excel.Application", with Excel's
// names, 1-based rows and columns, A1 addresses, widths in characters of '0', heights in points and
// Excel's alignment constants, on any OfficeBackend. Every member throws OfficeError on failure.
#include "OfficeBackend.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace ortelan {

struct ExcelState;

// Excel's constants for alignment.
inline constexpr int xlGeneral = 1;
inline constexpr int xlLeft = -4131;
inline constexpr int xlCenter = -4108;
inline constexpr int xlRight = -4152;
inline constexpr int xlTop = -4160;
inline constexpr int xlBottom = -4107;
inline constexpr int xlJustify = -4130;

class ExcelRange {
public:
    // The top-left cell's value: QString for text, double for a number, null when empty.
    [[nodiscard]] QVariant Value() const;
    // Every cell of the range gets the value. A QString is stored as text, never as a formula;
    // numbers as numbers; a null value empties the cells.
    void SetValue(const QVariant& value) const;
    [[nodiscard]] QString Text() const; // what the top-left cell shows
    // All values, row by row, in one office call.
    [[nodiscard]] QList<QVariantList> Values() const;
    // A block written from the top-left cell in one office call (texts stay texts).
    void SetValues(const QList<QVariantList>& values) const;

    [[nodiscard]] ExcelRange EntireRow() const;
    [[nodiscard]] ExcelRange EntireColumn() const;
    void Insert(int shift = 1) const; // whole rows/columns are inserted; other cells move down
    void Delete() const;             // whole rows/columns are removed; other cells move up
    // Contents and formats onto the destination's top-left cell, with the row heights when whole rows
    // (or an .xls sheet's full width, columns A to IV) are copied.
    void Copy(const ExcelRange& destination) const;
    void Select() const;

    [[nodiscard]] bool MergeCells() const;
    void SetMergeCells(bool merge) const;
    [[nodiscard]] int HorizontalAlignment() const;
    void SetHorizontalAlignment(int value) const;
    [[nodiscard]] int VerticalAlignment() const;
    void SetVerticalAlignment(int value) const;
    [[nodiscard]] bool WrapText() const;
    void SetWrapText(bool wrap) const;
    [[nodiscard]] int Orientation() const; // degrees
    void SetOrientation(int degrees) const;
    [[nodiscard]] double ColumnWidth() const; // of the first column
    void SetColumnWidth(double width) const;
    [[nodiscard]] double RowHeight() const; // of the first row
    void SetRowHeight(double points) const;
    void AutoFit() const; // columns fit their contents; for whole rows, the rows do

    [[nodiscard]] int Row() const { return m_range.Top; }
    [[nodiscard]] int Column() const { return m_range.Left; }
    [[nodiscard]] const SheetRange& Address() const { return m_range; }

private:
    friend class ExcelWorksheet;
    friend class ExcelApplication;
    ExcelRange(std::shared_ptr<ExcelState> state, SheetRange range) : m_state(std::move(state)), m_range(range) {}
    std::shared_ptr<ExcelState> m_state;
    SheetRange m_range;
};

// The header and footer of a sheet's printed pages, as Excel's PageSetup names their parts: each the
// text the pages show there, empty where they show nothing.
struct ExcelPageSetup {
    QString LeftHeader;
    QString CenterHeader;
    QString RightHeader;
    QString LeftFooter;
    QString CenterFooter;
    QString RightFooter;
    friend bool operator==(const ExcelPageSetup&, const ExcelPageSetup&) = default;
};

class ExcelWorksheet {
public:
    [[nodiscard]] QString Name() const; // the sheet's tab
    [[nodiscard]] ExcelPageSetup PageSetup() const;
    [[nodiscard]] ExcelRange Cells(int row, int column) const;
    // "B5", "A3:A4", "A:EZ", "4:4" ("$" signs allowed).
    [[nodiscard]] ExcelRange Range(const QString& address) const;
    [[nodiscard]] ExcelRange Range(const QString& first, const QString& last) const;
    [[nodiscard]] ExcelRange Range(const ExcelRange& first, const ExcelRange& last) const;
    [[nodiscard]] ExcelRange Columns(const QString& letters) const; // "A:A", "A:EZ", "C"
    [[nodiscard]] ExcelRange Columns(int column) const;
    [[nodiscard]] ExcelRange Rows(const QString& numbers) const;    // "4:4", "4"
    [[nodiscard]] ExcelRange Rows(int row) const;
    // The workbook is stored into a new file in UserDocumentsFolder() and opened with the desktop's
    // default handler, whose own office offers the preview; the headless office has no screen of its own.
    void PrintPreview() const;

private:
    friend class ExcelWorkbook;
    friend class ExcelApplication;
    ExcelWorksheet(std::shared_ptr<ExcelState> state, DocumentId book, int sheet)
        : m_state(std::move(state)), m_book(book), m_sheet(sheet) {}
    [[nodiscard]] ExcelRange Make(SheetRange range) const;
    std::shared_ptr<ExcelState> m_state;
    DocumentId m_book;
    int m_sheet;
};

class ExcelWorkbook {
public:
    [[nodiscard]] ExcelWorksheet WorkSheets(int index) const;
    [[nodiscard]] int WorksheetCount() const;
    void SaveAs(const QString& path) const; // .xls, .xlsx or .ods, by the extension
    void Close() const;                     // without saving
    // The name the workbook is handed to the user under (SetVisible, PrintPreview): what it holds, e.g.
    // "Ведомость успеваемости ЮР-26"; see UserDocumentFileName.
    void SetUserFileName(const QString& name) const;
    [[nodiscard]] DocumentId Id() const { return m_book; }

private:
    friend class ExcelWorkbooks;
    friend class ExcelApplication;
    ExcelWorkbook(std::shared_ptr<ExcelState> state, DocumentId book) : m_state(std::move(state)), m_book(book) {}
    std::shared_ptr<ExcelState> m_state;
    DocumentId m_book;
};

class ExcelWorkbooks {
public:
    ExcelWorkbook Add() const;                             // a blank workbook
    ExcelWorkbook Add(const QString& templatePath) const;  // a new workbook from a template
    ExcelWorkbook Open(const QString& path) const;         // a user's file: macros off, links not updated
    [[nodiscard]] int Count() const;
    [[nodiscard]] ExcelWorkbook Item(int index) const;

private:
    friend class ExcelApplication;
    explicit ExcelWorkbooks(std::shared_ptr<ExcelState> state) : m_state(std::move(state)) {}
    static ExcelWorkbook Adopt(const std::shared_ptr<ExcelState>& state, DocumentId book);
    std::shared_ptr<ExcelState> m_state;
};

// One "Excel.Application": its own workbooks, on the shared office. When the last handle to it (or to
// any of its objects) goes, its workbooks that were not shown to the user are closed unsaved.
class ExcelApplication {
public:
    [[nodiscard]] static ExcelApplication Create(); // on MakeOfficeBackend()
    explicit ExcelApplication(std::shared_ptr<OfficeBackend> backend);

    [[nodiscard]] ExcelWorkbooks Workbooks() const;
    [[nodiscard]] ExcelWorkbook WorkBooks(int index) const { return Workbooks().Item(index); }
    [[nodiscard]] ExcelWorksheet ActiveSheet() const; // first sheet of the last workbook added or opened
    // Members of the active sheet, as Excel offers them on the application object.
    [[nodiscard]] ExcelRange Cells(int row, int column) const { return ActiveSheet().Cells(row, column); }
    [[nodiscard]] ExcelRange Range(const QString& address) const { return ActiveSheet().Range(address); }
    [[nodiscard]] ExcelRange Columns(const QString& letters) const { return ActiveSheet().Columns(letters); }
    [[nodiscard]] ExcelRange Columns(int column) const { return ActiveSheet().Columns(column); }
    [[nodiscard]] ExcelRange Rows(const QString& numbers) const { return ActiveSheet().Rows(numbers); }
    [[nodiscard]] ExcelRange Selection() const; // the range last selected
    [[nodiscard]] bool Visible() const;
    // True stores every workbook (a new file each, in UserDocumentsFolder()) and opens it with the
    // desktop's default handler; nothing is saved otherwise.
    void SetVisible(bool visible) const;
    [[nodiscard]] bool DisplayAlerts() const;
    void SetDisplayAlerts(bool display) const; // the headless office asks nothing: remembered only
    void Quit() const;                         // closes the workbooks without saving
    [[nodiscard]] QString ShownFile(const ExcelWorkbook& book) const;

private:
    std::shared_ptr<ExcelState> m_state;
};

// "AA" -> 27; 0 for anything that is not column letters.
[[nodiscard]] int ExcelColumnIndex(const QString& letters);

} // namespace ortelan
