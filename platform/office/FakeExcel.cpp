// The fake office's Excel side: cells, rows and columns, merges and formats.
#include "FakeOfficeModel.h"

#include <algorithm>
#include <cmath>

namespace ortelan {

namespace {

SheetRange Spelled(const SheetRange& r)
{
    // Whole rows are widened to every column and whole columns to every row. For example, whole
    // rows 4 to 4 become 4..4 by 1..kMaxColumns. The result must lie on the sheet with its corners
    // in order, or it throws.
    SheetRange s = r;
    if (r.WholeRows) {
        s.Left = 1;
        s.Right = kMaxColumns;
    }
    if (r.WholeColumns) {
        s.Top = 1;
        s.Bottom = kMaxRows;
    }
    if (s.Left < 1 || s.Top < 1 || s.Right > kMaxColumns || s.Bottom > kMaxRows || s.Left > s.Right || s.Top > s.Bottom)
        throw OfficeError("Диапазон ячеек выходит за пределы листа.");
    return s;
}

bool Inside(const SheetRange& r, int row, int column)
{
    // Bounds are inclusive on both axes.
    return row >= r.Top && row <= r.Bottom && column >= r.Left && column <= r.Right;
}

// Cells of the range that exist, plus every cell when the range is a small block.
std::vector<std::pair<int, int>> CellsOf(Sheet& sheet, const SheetRange& r)
{
    // For a block, every position is listed, including cells not stored yet; the setters index
    // sheet.Cells with these, which creates those cells. For whole lines, only stored cells are
    // listed, so no loop runs over a sheet-sized area.
    std::vector<std::pair<int, int>> cells;
    if (!r.WholeRows && !r.WholeColumns) {
        for (int row = r.Top; row <= r.Bottom; ++row)
            for (int column = r.Left; column <= r.Right; ++column)
                cells.emplace_back(row, column);
        return cells;
    }
    const SheetRange s = Spelled(r);
    for (const auto& [at, cell] : sheet.Cells)
        if (Inside(s, at.first, at.second))
            cells.push_back(at);
    return cells;
}

QString Shown(const QVariant& value)
{
    // Doubles use 'g' with 15 significant digits, so 3.0 shows as "3" and 0.1 as "0.1"; other
    // types use toString.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// Moves rows (or columns) at and after `from` by `delta`; with delta < 0 the -delta lines at `from` go.
void Shift(Sheet& sheet, bool rows, int from, int delta)
{
    // The map is rebuilt rather than edited in place so moved keys cannot land on entries not yet
    // visited. For example, with rows, from 5 and delta -2, rows 5 and 6 are dropped and row 7
    // becomes row 5; with delta +3, row 5 becomes row 8.
    std::map<std::pair<int, int>, Cell> cells;
    for (auto& [at, cell] : sheet.Cells) {
        int line = rows ? at.first : at.second;
        if (line >= from) {
            if (delta < 0 && line < from - delta)
                continue;
            line += delta;
        }
        cells[rows ? std::make_pair(line, at.second) : std::make_pair(at.first, line)] = cell;
    }
    sheet.Cells = std::move(cells);
    // Stored heights or widths move by the same rule as the cells.
    auto& sizes = rows ? sheet.Heights : sheet.Widths;
    std::map<int, double> moved;
    for (auto& [line, size] : sizes) {
        if (line >= from && delta < 0 && line < from - delta)
            continue;
        moved[line >= from ? line + delta : line] = size;
    }
    sizes = std::move(moved);
    std::vector<SheetRange> merged;
    for (SheetRange m : sheet.Merged) {
        int& first = rows ? m.Top : m.Left;
        int& last = rows ? m.Bottom : m.Right;
        // A merge lying wholly inside the deleted lines is dropped. Otherwise its last line is
        // clamped to its first: merged rows 4..6 with rows 5 and 6 deleted become 4..4.
        if (delta < 0 && first >= from && last < from - delta)
            continue;
        if (first >= from)
            first += delta;
        if (last >= from)
            last = std::max(first, last + delta);
        merged.push_back(m);
    }
    sheet.Merged = std::move(merged);
}

} // namespace


int FakeOffice::SheetCount(DocumentId book)
{
    return static_cast<int>(Doc(book, DocumentKind::Sheet).Sheets.size());
}

QString FakeOffice::SheetName(DocumentId book, int sheet)
{
    return Doc(book, DocumentKind::Sheet).SheetAt(sheet).Name;
}

QStringList FakeOffice::PageHeaderFooter(DocumentId book, int sheet)
{
    (void)Doc(book, DocumentKind::Sheet).SheetAt(sheet);
    // Six empty strings: this fake stores no headers or footers, so PageSetup is always empty
    // here.
    return QStringList(6);
}

QList<QVariantList> FakeOffice::Values(const SheetRange& range)
{
    // Counted once per call, whatever the range's size.
    ++m_cellReads;
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    const SheetRange r = Spelled(range);
    QList<QVariantList> values;
    for (int row = r.Top; row <= r.Bottom; ++row) {
        QVariantList line;
        for (int column = r.Left; column <= r.Right; ++column) {
            auto it = sheet.Cells.find({row, column});
            // Cells never stored read as a null QVariant.
            line.append(it == sheet.Cells.end() ? QVariant() : it->second.Value);
        }
        values.append(line);
    }
    return values;
}

void FakeOffice::SetValues(const SheetRange& range, const QList<QVariantList>& values)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    // The written area comes from the block, not from the range's bottom and right. The width is
    // the longest row, and shorter rows are padded with null. For example, rows of 3 and 1 values
    // written at B2 cover B2:D3, and C3 and D3 get null.
    int width = 0;
    for (const auto& row : values)
        width = std::max(width, int(row.size()));
    // Checked before anything is written, so a block that runs off the sheet changes no cell.
    Spelled(SheetRange{range.Book, range.Sheet, range.Top, range.Left, range.Top + int(values.size()) - 1,
                       range.Left + width - 1});
    for (int r = 0; r < values.size(); ++r)
        for (int c = 0; c < width; ++c)
            sheet.Cells[{range.Top + r, range.Left + c}].Value = SheetCellValue(c < values[r].size() ? values[r][c] : QVariant());
}

QString FakeOffice::DisplayText(const SheetRange& cell)
{
    ++m_cellReads;
    Sheet& sheet = Doc(cell.Book, DocumentKind::Sheet).SheetAt(cell.Sheet);
    auto it = sheet.Cells.find({cell.Top, cell.Left});
    // A cell never stored shows an empty string.
    return it == sheet.Cells.end() ? QString() : Shown(it->second.Value);
}

void FakeOffice::InsertCells(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    const SheetRange r = Spelled(range);
    if (range.WholeRows) {
        const int count = r.Bottom - r.Top + 1;
        // Rows are shifted first, so row Top-1, the row above, is still in place to copy from.
        Shift(sheet, true, r.Top, count);
        // New rows take the formats of the row above, as Calc and Excel do.
        if (r.Top > 1) {
            std::vector<std::pair<std::pair<int, int>, Cell>> formats;
            for (const auto& [at, cell] : sheet.Cells)
                if (at.first == r.Top - 1)
                    formats.push_back({at, cell});
            for (int i = 0; i < count; ++i)
                for (auto [at, cell] : formats) {
                    // Only formats are copied into each new row; values are cleared.
                    cell.Value = QVariant();
                    sheet.Cells[{r.Top + i, at.second}] = cell;
                }
        }
    } else if (range.WholeColumns) {
        Shift(sheet, false, r.Left, r.Right - r.Left + 1);
    } else {
        // For a block, only cells in the range's columns at or below Top move, down by the range's
        // height. Nothing moves sideways, and heights and merges stay as they are.
        std::map<std::pair<int, int>, Cell> cells;
        const int count = r.Bottom - r.Top + 1;
        for (auto& [at, cell] : sheet.Cells) {
            const bool moves = at.second >= r.Left && at.second <= r.Right && at.first >= r.Top;
            cells[{moves ? at.first + count : at.first, at.second}] = cell;
        }
        sheet.Cells = std::move(cells);
    }
}

void FakeOffice::DeleteCells(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    const SheetRange r = Spelled(range);
    if (range.WholeRows) {
        Shift(sheet, true, r.Top, -(r.Bottom - r.Top + 1));
    } else if (range.WholeColumns) {
        Shift(sheet, false, r.Left, -(r.Right - r.Left + 1));
    } else {
        // For a block, cells inside the range are removed, and cells below it in the same columns
        // move up by its height.
        std::map<std::pair<int, int>, Cell> cells;
        const int count = r.Bottom - r.Top + 1;
        for (auto& [at, cell] : sheet.Cells) {
            const bool inColumns = at.second >= r.Left && at.second <= r.Right;
            if (inColumns && at.first >= r.Top && at.first <= r.Bottom)
                continue;
            cells[{inColumns && at.first > r.Bottom ? at.first - count : at.first, at.second}] = cell;
        }
        sheet.Cells = std::move(cells);
    }
}

void FakeOffice::CopyCells(const SheetRange& source, const SheetRange& destination)
{
    if (source.Book != destination.Book)
        throw OfficeError("Копировать ячейки можно только в пределах одной книги.");
    Document& doc = Doc(source.Book, DocumentKind::Sheet);
    const Sheet from = doc.SheetAt(source.Sheet); // a copy: source and destination may overlap
    Sheet& to = doc.SheetAt(destination.Sheet);
    const SheetRange s = Spelled(source);
    const SheetRange d0 = Spelled(destination);
    // The offset takes the destination's top-left, while the size comes from the source. For
    // example, source A1:B2 and destination D5 give dRow 4 and dColumn 3, so the copy lands on
    // D5:E6.
    const int dRow = d0.Top - s.Top;
    const int dColumn = d0.Left - s.Left;
    const SheetRange d{destination.Book, destination.Sheet, s.Top + dRow, s.Left + dColumn, s.Bottom + dRow, s.Right + dColumn};
    Spelled(d);
    // The target area is emptied first, so source cells that were never stored end up empty at the
    // destination.
    for (auto it = to.Cells.begin(); it != to.Cells.end();)
        it = Inside(d, it->first.first, it->first.second) ? to.Cells.erase(it) : std::next(it);
    for (const auto& [at, cell] : from.Cells)
        if (Inside(s, at.first, at.second))
            to.Cells[{at.first + dRow, at.second + dColumn}] = cell;
    // Only merges lying wholly inside the source are copied, and they are appended; merges already
    // at the destination are kept.
    for (const SheetRange& m : from.Merged)
        if (Inside(s, m.Top, m.Left) && Inside(s, m.Bottom, m.Right))
            to.Merged.push_back(SheetRange{destination.Book, destination.Sheet, m.Top + dRow, m.Left + dColumn,
                                           m.Bottom + dRow, m.Right + dColumn});
    // When a source row has no stored height, the destination row's height is erased, so it goes
    // back to the default.
    if (source.WholeRows || (source.Left == 1 && source.Right >= kXlsColumns)) {
        for (int row = s.Top; row <= s.Bottom; ++row) {
            auto it = from.Heights.find(row);
            if (it == from.Heights.end())
                to.Heights.erase(row + dRow);
            else
                to.Heights[row + dRow] = it->second;
        }
    }
    if (source.WholeColumns) {
        for (int column = s.Left; column <= s.Right; ++column) {
            auto it = from.Widths.find(column);
            if (it == from.Widths.end())
                to.Widths.erase(column + dColumn);
            else
                to.Widths[column + dColumn] = it->second;
        }
    }
}

void FakeOffice::Merge(const SheetRange& range, bool merge)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    const SheetRange r = Spelled(range);
    // Every merge that overlaps the range on both axes is removed, so unmerging clears any merge
    // the range touches. A single cell is never stored as a merge.
    std::erase_if(sheet.Merged, [&](const SheetRange& m) {
        return m.Top <= r.Bottom && r.Top <= m.Bottom && m.Left <= r.Right && r.Left <= m.Right;
    });
    if (merge && (r.Top != r.Bottom || r.Left != r.Right))
        sheet.Merged.push_back(r);
}

bool FakeOffice::IsMerged(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    const SheetRange r = Spelled(range);
    // True when any merge's top-left cell lies inside the range.
    return std::any_of(sheet.Merged.begin(), sheet.Merged.end(), [&](const SheetRange& m) { return Inside(r, m.Top, m.Left); });
}

double FakeOffice::ColumnWidth(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    // Only the first column is read; columns without a stored width report kDefaultWidth.
    auto it = sheet.Widths.find(Spelled(range).Left);
    return it == sheet.Widths.end() ? kDefaultWidth : it->second;
}

void FakeOffice::SetColumnWidth(const SheetRange& range, double width)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    const SheetRange r = Spelled(range);
    for (int column = r.Left; column <= r.Right; ++column)
        sheet.Widths[column] = std::round(width * 100.0) / 100.0;
}

double FakeOffice::RowHeight(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    auto it = sheet.Heights.find(Spelled(range).Top);
    return it == sheet.Heights.end() ? kDefaultHeight : it->second;
}

void FakeOffice::SetRowHeight(const SheetRange& range, double points)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    const SheetRange r = Spelled(range);
    // A range of more than 100001 rows throws before any height is written.
    if (r.Bottom - r.Top > 100000)
        throw OfficeError("Слишком много строк.");
    for (int row = r.Top; row <= r.Bottom; ++row)
        sheet.Heights[row] = std::round(points * 4.0) / 4.0;
}

void FakeOffice::AutoFit(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    const SheetRange r = Spelled(range);
    // For whole rows, stored heights are erased, which restores the default; the loop stops after
    // 100001 rows.
    if (range.WholeRows) {
        for (int row = r.Top; row <= r.Bottom && row <= r.Top + 100000; ++row)
            sheet.Heights.erase(row);
        return;
    }
    // A column's width becomes its longest shown text plus one, so "12345" gives 6.0. Columns with
    // no text lose their stored width, and the loop stops after 16385 columns.
    std::map<int, int> longest;
    for (const auto& [at, cell] : sheet.Cells)
        if (at.second >= r.Left && at.second <= r.Right)
            longest[at.second] = std::max(longest[at.second], int(Shown(cell.Value).size()));
    for (int column = r.Left; column <= std::min(r.Right, r.Left + 16384); ++column) {
        auto it = longest.find(column);
        if (it == longest.end() || it->second == 0)
            sheet.Widths.erase(column);
        else
            sheet.Widths[column] = it->second + 1.0;
    }
}

int FakeOffice::HorizontalAlignment(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    auto it = sheet.Cells.find({Spelled(range).Top, Spelled(range).Left});
    // A cell never stored reports 1.
    return it == sheet.Cells.end() ? 1 : it->second.Hori;
}

void FakeOffice::SetHorizontalAlignment(const SheetRange& range, int value)
{
    // Values outside this list throw before any cell changes.
    static const std::vector<int> known{1, -4131, -4108, -4152, -4130, 5};
    if (std::find(known.begin(), known.end(), value) == known.end())
        throw OfficeError(QString("Неизвестное выравнивание по горизонтали: %1.").arg(value));
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    for (const auto& at : CellsOf(sheet, range))
        sheet.Cells[at].Hori = value;
}

int FakeOffice::VerticalAlignment(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    auto it = sheet.Cells.find({Spelled(range).Top, Spelled(range).Left});
    // A cell never stored reports -4107.
    return it == sheet.Cells.end() ? -4107 : it->second.Vert;
}

void FakeOffice::SetVerticalAlignment(const SheetRange& range, int value)
{
    // Values outside this list throw before any cell changes.
    static const std::vector<int> known{-4160, -4108, -4107, -4130};
    if (std::find(known.begin(), known.end(), value) == known.end())
        throw OfficeError(QString("Неизвестное выравнивание по вертикали: %1.").arg(value));
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    for (const auto& at : CellsOf(sheet, range))
        sheet.Cells[at].Vert = value;
}

bool FakeOffice::WrapText(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    auto it = sheet.Cells.find({Spelled(range).Top, Spelled(range).Left});
    // A cell never stored reports false.
    return it != sheet.Cells.end() && it->second.Wrap;
}

void FakeOffice::SetWrapText(const SheetRange& range, bool wrap)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    for (const auto& at : CellsOf(sheet, range))
        sheet.Cells[at].Wrap = wrap;
}

int FakeOffice::Orientation(const SheetRange& range)
{
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    auto it = sheet.Cells.find({Spelled(range).Top, Spelled(range).Left});
    // A cell never stored reports 0 degrees.
    return it == sheet.Cells.end() ? 0 : it->second.Orientation;
}

void FakeOffice::SetOrientation(const SheetRange& range, int degrees)
{
    // The angle is checked before any cell is touched.
    if (degrees < -90 || degrees > 90)
        throw OfficeError(QString("Угол поворота текста должен быть от -90 до 90, а не %1.").arg(degrees));
    Sheet& sheet = Doc(range.Book, DocumentKind::Sheet).SheetAt(range.Sheet);
    for (const auto& at : CellsOf(sheet, range))
        sheet.Cells[at].Orientation = degrees;
}

} // namespace ortelan
