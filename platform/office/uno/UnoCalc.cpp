// Excel-shaped sheets on Calc. Excel's units and constants are converted here: widths in characters of
// '0' (about 200.6 hundredths of a millimetre each for the default font), heights in points.
#include "uno/UnoBackend.h"
#include "uno/UnoSession.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/CellDeleteMode.hpp>
#include <com/sun/star/sheet/CellInsertMode.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XHeaderFooterContent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellVertJustify2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <algorithm>
#include <cmath>

namespace ortelan::uno_detail {

namespace {

using css::beans::XPropertySet;
using css::uno::Any;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Hundredths of a millimetre per character width. For example, 8.43 characters is stored as
// lround(1691.058) = 1691, and reading 1691 back gives round(842.97) / 100 = 8.43.
constexpr double kHmmPerChar = 200.6;
// An inch is 72 points and 2540 hundredths of a millimetre, so one point is about 35.278. For
// example, 15 points is stored as 529.
constexpr double kHmmPerPoint = 2540.0 / 72.0;
// In CopyCells, a source that starts at column 1 and reaches at least this column is treated like
// whole rows, so its row heights are copied too.
constexpr int kXlsColumns = 256;

// Resolves the book and its 1-based sheet. Only r.Book and r.Sheet are read. A document that is
// not a spreadsheet, or a sheet outside 1..count, throws OfficeError. It is called only inside
// Session().Run, because it touches UNO objects.
Reference<css::sheet::XSpreadsheet> SheetOf(UnoSession& s, const SheetRange& r)
{
    Reference<css::sheet::XSpreadsheetDocument> book(s.Document(r.Book).Component, UNO_QUERY);
    if (!book.is())
        throw OfficeError("Документ не является книгой.");
    Reference<css::container::XIndexAccess> sheets(book->getSheets(), UNO_QUERY_THROW);
    if (r.Sheet < 1 || r.Sheet > sheets->getCount())
        throw OfficeError(QString("В книге нет листа %1.").arg(r.Sheet));
    return Reference<css::sheet::XSpreadsheet>(sheets->getByIndex(r.Sheet - 1), UNO_QUERY_THROW);
}

// A sheet of a book as a range: enough for SheetOf.
SheetRange WholeSheet(DocumentId book, int sheet)
{
    SheetRange r;
    r.Book = book;
    r.Sheet = sheet;
    return r;
}

// Full grid size of one sheet, in rows and columns. It is used to spell out whole rows or columns
// and to bound-check addresses.
struct Bounds {
    int MaxRows = 0;
    int MaxColumns = 0;
};

// The counts come from the sheet's row and column collections, so they give the whole grid, not
// the used area.
Bounds BoundsOf(const Reference<css::sheet::XSpreadsheet>& sheet)
{
    Reference<css::table::XColumnRowRange> rc(sheet, UNO_QUERY_THROW);
    return {rc->getRows()->getCount(), rc->getColumns()->getCount()};
}

// The range with whole rows and columns spelled out, 0-based, checked against the sheet.
css::table::CellRangeAddress AddressOf(const Reference<css::sheet::XSpreadsheet>& sheet, const SheetRange& r)
{
    // The bounds are needed both to expand whole rows or columns and to reject addresses past the
    // sheet's edge.
    const Bounds b = BoundsOf(sheet);
    css::table::CellRangeAddress a;
    // WholeRows spans every column and ignores Left and Right. For example, WholeRows with Top=3
    // and Bottom=5 gives rows 2..4 and columns 0..MaxColumns-1.
    a.StartColumn = r.WholeRows ? 0 : r.Left - 1;
    a.EndColumn = r.WholeRows ? b.MaxColumns - 1 : r.Right - 1;
    a.StartRow = r.WholeColumns ? 0 : r.Top - 1;
    a.EndRow = r.WholeColumns ? b.MaxRows - 1 : r.Bottom - 1;
    // Rejects reversed ranges and anything outside the grid. For example, Left=0 gives StartColumn
    // -1 and throws, and Top=5 with Bottom=3 throws too.
    if (a.StartColumn < 0 || a.StartRow < 0 || a.EndColumn >= b.MaxColumns || a.EndRow >= b.MaxRows
        || a.StartColumn > a.EndColumn || a.StartRow > a.EndRow)
        throw OfficeError("Диапазон ячеек выходит за пределы листа.");
    Reference<css::sheet::XCellRangeAddressable> addressable(sheet, UNO_QUERY_THROW);
    // The sheet index comes from the sheet object itself, so the address is complete for
    // insertCells, removeRange and copyRange.
    a.Sheet = addressable->getRangeAddress().Sheet;
    return a;
}

// Checked cell range for r. PropsOf, ColumnsOf and RowsOf all build on it, so each of them throws
// for bad books, sheets or bounds.
Reference<css::table::XCellRange> RangeOf(UnoSession& s, const SheetRange& r)
{
    auto sheet = SheetOf(s, r);
    const auto a = AddressOf(sheet, r);
    return sheet->getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn, a.EndRow);
}

// Properties set through this object apply to every cell of the range at once.
Reference<XPropertySet> PropsOf(UnoSession& s, const SheetRange& r)
{
    return Reference<XPropertySet>(RangeOf(s, r), UNO_QUERY_THROW);
}

// Properties set here apply to every column the range touches. For a whole-rows range, that is
// every column of the sheet.
Reference<XPropertySet> ColumnsOf(UnoSession& s, const SheetRange& r)
{
    Reference<css::table::XColumnRowRange> rc(RangeOf(s, r), UNO_QUERY_THROW);
    return Reference<XPropertySet>(rc->getColumns(), UNO_QUERY_THROW);
}

// Properties set here apply to every row the range touches.
Reference<XPropertySet> RowsOf(UnoSession& s, const SheetRange& r)
{
    Reference<css::table::XColumnRowRange> rc(RangeOf(s, r), UNO_QUERY_THROW);
    return Reference<XPropertySet>(rc->getRows(), UNO_QUERY_THROW);
}

// A number stays a double, and non-empty text becomes a QString. Empty text and any other type
// give a null QVariant.
QVariant FromAny(const Any& value)
{
    double number = 0;
    if (value >>= number)
        return number;
    ::rtl::OUString text;
    if ((value >>= text) && !text.isEmpty())
        return FromOU(text);
    return {};
}

Any ToAny(const QVariant& value)
{
    // Texts stay texts: a value beginning with '=' is never taken for a formula.
    const QVariant cell = SheetCellValue(value);
    // Only a double from SheetCellValue is written as a number. Anything else goes in as its
    // toString text.
    if (cell.typeId() == QMetaType::Double)
        return Any(cell.toDouble());
    return Any(ToOU(cell.toString()));
}

// The page styles of a book, by name.
Reference<css::container::XNameAccess> PageStylesOf(const Reference<css::lang::XComponent>& book)
{
    // Throws if the component has no style families, or if the family lookup fails.
    Reference<css::style::XStyleFamiliesSupplier> families(book, UNO_QUERY_THROW);
    return Reference<css::container::XNameAccess>(families->getStyleFamilies()->getByName("PageStyles"),
                                                  UNO_QUERY_THROW);
}

// The left, centre and right texts of a header or footer that is on; three empty texts when it is off.
QStringList HeaderFooterTexts(const Reference<XPropertySet>& style, const char* isOn, const char* content)
{
    // Starts with three empty entries, so a switched-off part still yields exactly three texts.
    QStringList texts(3);
    bool on = false;
    // If the property cannot be read as bool, on stays false and the part counts as off.
    style->getPropertyValue(::rtl::OUString::createFromAscii(isOn)) >>= on;
    if (!on)
        return texts;
    Reference<css::sheet::XHeaderFooterContent> parts(
        style->getPropertyValue(::rtl::OUString::createFromAscii(content)), UNO_QUERY_THROW);
    texts[0] = FromOU(parts->getLeftText()->getString());
    texts[1] = FromOU(parts->getCenterText()->getString());
    texts[2] = FromOU(parts->getRightText()->getString());
    return texts;
}

} // namespace

// Renames every sheet by its 1-based position, then switches header and footer off in every page
// style of the book.
void PrepareNewBook(const Reference<css::lang::XComponent>& book)
{
    Reference<css::sheet::XSpreadsheetDocument> doc(book, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> sheets(doc->getSheets(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i)
        Reference<css::container::XNamed>(sheets->getByIndex(i), UNO_QUERY_THROW)
            ->setName(ToOU(QString("Лист%1").arg(i + 1)));
    const Reference<css::container::XNameAccess> styles = PageStylesOf(book);
    const css::uno::Sequence<::rtl::OUString> names = styles->getElementNames();
    for (const ::rtl::OUString& name : names) {
        Reference<XPropertySet> style(styles->getByName(name), UNO_QUERY_THROW);
        style->setPropertyValue("HeaderIsOn", Any(false));
        style->setPropertyValue("FooterIsOn", Any(false));
    }
}

// Checks the document kind itself instead of calling SheetOf, because no sheet number is involved.
// A non-spreadsheet gives the same error text.
int UnoOffice::SheetCount(DocumentId book)
{
    auto& s = Session();
    return s.Run([&] {
        Reference<css::sheet::XSpreadsheetDocument> doc(s.Document(book).Component, UNO_QUERY);
        if (!doc.is())
            throw OfficeError("Документ не является книгой.");
        return int(Reference<css::container::XIndexAccess>(doc->getSheets(), UNO_QUERY_THROW)->getCount());
    });
}

QString UnoOffice::SheetName(DocumentId book, int sheet)
{
    auto& s = Session();
    return s.Run([&] {
        Reference<css::container::XNamed> named(SheetOf(s, WholeSheet(book, sheet)), UNO_QUERY_THROW);
        return FromOU(named->getName());
    });
}

// Finds the sheet's page style by name, then reads only the right-page header and footer contents.
// The result is six texts, header first.
QStringList UnoOffice::PageHeaderFooter(DocumentId book, int sheet)
{
    auto& s = Session();
    return s.Run([&] {
        ::rtl::OUString styleName;
        Reference<XPropertySet> props(SheetOf(s, WholeSheet(book, sheet)), UNO_QUERY_THROW);
        props->getPropertyValue("PageStyle") >>= styleName;
        Reference<XPropertySet> style(PageStylesOf(s.Document(book).Component)->getByName(styleName), UNO_QUERY_THROW);
        return HeaderFooterTexts(style, "HeaderIsOn", "RightPageHeaderContent")
               + HeaderFooterTexts(style, "FooterIsOn", "RightPageFooterContent");
    });
}

// Row-major: one list per range row, each as long as the range is wide. For example, A1:B2 gives
// two lists of two, with each cell converted by FromAny.
QList<QVariantList> UnoOffice::Values(const SheetRange& range)
{
    auto& s = Session();
    return s.Run([&] {
        Reference<css::sheet::XCellRangeData> data(RangeOf(s, range), UNO_QUERY_THROW);
        const auto rows = data->getDataArray();
        QList<QVariantList> values;
        for (const auto& row : rows) {
            QVariantList out;
            for (const Any& cell : row)
                out.append(FromAny(cell));
            values.append(out);
        }
        return values;
    });
}

void UnoOffice::SetValues(const SheetRange& range, const QList<QVariantList>& values)
{
    // Empty input returns without touching the office.
    if (values.isEmpty())
        return;
    // The longest row sets the width. Shorter rows are padded with null QVariants, which ToAny
    // writes as text.
    int width = 0;
    for (const auto& row : values)
        width = std::max(width, int(row.size()));
    // If every row is empty, nothing is written.
    if (width == 0)
        return;
    // The target keeps only Book, Sheet, Top and Left; its size comes from the data. For example,
    // Top=2, Left=3 with 3 rows and a longest row of 4 covers rows 2..4 and columns 3..6.
    SheetRange target = range;
    target.WholeRows = target.WholeColumns = false;
    target.Bottom = target.Top + values.size() - 1;
    target.Right = target.Left + width - 1;
    auto& s = Session();
    s.Run([&] {
        css::uno::Sequence<css::uno::Sequence<Any>> rows(values.size());
        auto* outRows = rows.getArray();
        for (int r = 0; r < values.size(); ++r) {
            css::uno::Sequence<Any> row(width);
            auto* out = row.getArray();
            for (int c = 0; c < width; ++c)
                out[c] = ToAny(c < values[r].size() ? values[r][c] : QVariant());
            outRows[r] = row;
        }
        // setDataArray stores strings as text input, never as formulas.
        Reference<css::sheet::XCellRangeData> data(RangeOf(s, target), UNO_QUERY_THROW);
        data->setDataArray(rows);
    });
}

// Reads only the top-left cell of the range, as the cell's text rather than its value.
QString UnoOffice::DisplayText(const SheetRange& cell)
{
    auto& s = Session();
    return s.Run([&] {
        auto range = RangeOf(s, cell);
        Reference<css::text::XText> text(range->getCellByPosition(0, 0), UNO_QUERY_THROW);
        return FromOU(text->getString());
    });
}

// WholeRows is tested before WholeColumns. For example, Top=3 and Bottom=4 calls insertByIndex(2,
// 2), inserting two rows before row 3. A plain range shifts cells down.
void UnoOffice::InsertCells(const SheetRange& range)
{
    auto& s = Session();
    s.Run([&] {
        auto sheet = SheetOf(s, range);
        Reference<css::table::XColumnRowRange> rc(sheet, UNO_QUERY_THROW);
        if (range.WholeRows) {
            rc->getRows()->insertByIndex(range.Top - 1, range.Bottom - range.Top + 1);
        } else if (range.WholeColumns) {
            rc->getColumns()->insertByIndex(range.Left - 1, range.Right - range.Left + 1);
        } else {
            Reference<css::sheet::XCellRangeMovement> move(sheet, UNO_QUERY_THROW);
            move->insertCells(AddressOf(sheet, range), css::sheet::CellInsertMode_DOWN);
        }
    });
}

// Mirrors InsertCells: whole rows are removed first, then whole columns. A plain range shifts the
// cells below it up.
void UnoOffice::DeleteCells(const SheetRange& range)
{
    auto& s = Session();
    s.Run([&] {
        auto sheet = SheetOf(s, range);
        Reference<css::table::XColumnRowRange> rc(sheet, UNO_QUERY_THROW);
        if (range.WholeRows) {
            rc->getRows()->removeByIndex(range.Top - 1, range.Bottom - range.Top + 1);
        } else if (range.WholeColumns) {
            rc->getColumns()->removeByIndex(range.Left - 1, range.Right - range.Left + 1);
        } else {
            Reference<css::sheet::XCellRangeMovement> move(sheet, UNO_QUERY_THROW);
            move->removeRange(AddressOf(sheet, range), css::sheet::CellDeleteMode_UP);
        }
    });
}

void UnoOffice::CopyCells(const SheetRange& source, const SheetRange& destination)
{
    // Checked before entering Run, so a cross-book copy fails without touching the office.
    if (source.Book != destination.Book)
        throw OfficeError("Копировать ячейки можно только в пределах одной книги.");
    auto& s = Session();
    // Source and destination may be on different sheets. Only the destination's top-left corner
    // anchors the copy, though both addresses are bound-checked.
    s.Run([&] {
        auto from = SheetOf(s, source);
        auto to = SheetOf(s, destination);
        const auto src = AddressOf(from, source);
        const auto dst = AddressOf(to, destination);
        css::table::CellAddress at;
        at.Sheet = dst.Sheet;
        at.Column = dst.StartColumn;
        at.Row = dst.StartRow;
        Reference<css::sheet::XCellRangeMovement> move(to, UNO_QUERY_THROW);
        move->copyRange(at, src);
        // copyRange leaves row heights and column widths behind; whole rows carry their heights.
        if (source.WholeRows || (source.Left == 1 && source.Right >= kXlsColumns)) {
            Reference<css::table::XColumnRowRange> fromRc(from, UNO_QUERY_THROW);
            Reference<css::table::XColumnRowRange> toRc(to, UNO_QUERY_THROW);
            auto fromRows = fromRc->getRows();
            auto toRows = toRc->getRows();
            // Copies one height per source row to the destination row at the same offset from the
            // anchor.
            for (int i = 0; i <= src.EndRow - src.StartRow; ++i) {
                Reference<XPropertySet> a(fromRows->getByIndex(src.StartRow + i), UNO_QUERY_THROW);
                Reference<XPropertySet> b(toRows->getByIndex(dst.StartRow + i), UNO_QUERY_THROW);
                b->setPropertyValue("Height", a->getPropertyValue("Height"));
            }
        }
        // Whole columns carry their widths the same way, one column at a time.
        if (source.WholeColumns) {
            Reference<css::table::XColumnRowRange> fromRc(from, UNO_QUERY_THROW);
            Reference<css::table::XColumnRowRange> toRc(to, UNO_QUERY_THROW);
            for (int i = 0; i <= src.EndColumn - src.StartColumn; ++i) {
                Reference<XPropertySet> a(fromRc->getColumns()->getByIndex(src.StartColumn + i), UNO_QUERY_THROW);
                Reference<XPropertySet> b(toRc->getColumns()->getByIndex(dst.StartColumn + i), UNO_QUERY_THROW);
                b->setPropertyValue("Width", a->getPropertyValue("Width"));
            }
        }
    });
}

void UnoOffice::Merge(const SheetRange& range, bool merge)
{
    auto& s = Session();
    // merge true merges the range into one cell, and false splits it.
    s.Run([&] { Reference<css::util::XMergeable>(RangeOf(s, range), UNO_QUERY_THROW)->merge(merge); });
}

bool UnoOffice::IsMerged(const SheetRange& range)
{
    auto& s = Session();
    return s.Run([&] { return bool(Reference<css::util::XMergeable>(RangeOf(s, range), UNO_QUERY_THROW)->getIsMerged()); });
}

double UnoOffice::ColumnWidth(const SheetRange& range)
{
    auto& s = Session();
    return s.Run([&] {
        Reference<css::table::XColumnRowRange> rc(RangeOf(s, range), UNO_QUERY_THROW);
        Reference<XPropertySet> first(rc->getColumns()->getByIndex(0), UNO_QUERY_THROW);
        sal_Int32 width = 0;
        first->getPropertyValue("Width") >>= width;
        // Reads the first column only. It converts hundredths of a millimetre to characters,
        // rounded to two decimals.
        return std::round(width / kHmmPerChar * 100.0) / 100.0;
    });
}

void UnoOffice::SetColumnWidth(const SheetRange& range, double width)
{
    auto& s = Session();
    // Every column the range touches gets the same width, rounded to whole hundredths of a
    // millimetre.
    s.Run([&] { ColumnsOf(s, range)->setPropertyValue("Width", Any(sal_Int32(std::lround(width * kHmmPerChar)))); });
}

double UnoOffice::RowHeight(const SheetRange& range)
{
    auto& s = Session();
    return s.Run([&] {
        Reference<css::table::XColumnRowRange> rc(RangeOf(s, range), UNO_QUERY_THROW);
        Reference<XPropertySet> first(rc->getRows()->getByIndex(0), UNO_QUERY_THROW);
        sal_Int32 height = 0;
        first->getPropertyValue("Height") >>= height;
        // For example, 529 becomes 529 / 35.278 = 14.995, then round(59.98) / 4 = 15.
        return std::round(height / kHmmPerPoint * 4.0) / 4.0; // Excel keeps heights in quarter points
    });
}

void UnoOffice::SetRowHeight(const SheetRange& range, double points)
{
    auto& s = Session();
    // Setting an explicit height applies to every row the range touches.
    s.Run([&] { RowsOf(s, range)->setPropertyValue("Height", Any(sal_Int32(std::lround(points * kHmmPerPoint)))); });
}

void UnoOffice::AutoFit(const SheetRange& range)
{
    auto& s = Session();
    s.Run([&] {
        // A whole-rows range fits row heights. Any other range, whole columns included, fits the
        // widths of the columns it touches.
        if (range.WholeRows)
            RowsOf(s, range)->setPropertyValue("OptimalHeight", Any(true));
        else
            ColumnsOf(s, range)->setPropertyValue("OptimalWidth", Any(true));
    });
}

int UnoOffice::HorizontalAlignment(const SheetRange& range)
{
    auto& s = Session();
    return s.Run([&] {
        // STANDARD is the default if the property cannot be read as CellHoriJustify.
        css::table::CellHoriJustify value = css::table::CellHoriJustify_STANDARD;
        PropsOf(s, range)->getPropertyValue("HoriJustify") >>= value;
        switch (value) {
        case css::table::CellHoriJustify_LEFT:
            return -4131;
        case css::table::CellHoriJustify_CENTER:
            return -4108;
        case css::table::CellHoriJustify_RIGHT:
            return -4152;
        case css::table::CellHoriJustify_BLOCK:
            return -4130;
        case css::table::CellHoriJustify_REPEAT:
            return 5;
        // STANDARD and any justification not listed give 1. That is the same value the setter maps
        // back to STANDARD.
        default:
            return 1;
        }
    });
}

void UnoOffice::SetHorizontalAlignment(const SheetRange& range, int value)
{
    // Mapping is validated before Run, so an unknown value throws without touching the office.
    css::table::CellHoriJustify justify;
    switch (value) {
    case 1: justify = css::table::CellHoriJustify_STANDARD; break;
    case -4131: justify = css::table::CellHoriJustify_LEFT; break;
    case -4108: justify = css::table::CellHoriJustify_CENTER; break;
    case -4152: justify = css::table::CellHoriJustify_RIGHT; break;
    case -4130: justify = css::table::CellHoriJustify_BLOCK; break;
    case 5: justify = css::table::CellHoriJustify_REPEAT; break;
    default: throw OfficeError(QString("Неизвестное выравнивание по горизонтали: %1.").arg(value));
    }
    auto& s = Session();
    s.Run([&] { PropsOf(s, range)->setPropertyValue("HoriJustify", Any(justify)); });
}

int UnoOffice::VerticalAlignment(const SheetRange& range)
{
    auto& s = Session();
    return s.Run([&] {
        // Read as a plain int, because VertJustify holds CellVertJustify2 constants rather than an
        // enum.
        sal_Int32 value = 0;
        PropsOf(s, range)->getPropertyValue("VertJustify") >>= value;
        switch (value) {
        case css::table::CellVertJustify2::TOP:
            return -4160;
        case css::table::CellVertJustify2::CENTER:
            return -4108;
        case css::table::CellVertJustify2::BLOCK:
            return -4130;
        default:
            // STANDARD, BOTTOM and any unlisted value all read back as -4107.
            return -4107; // standard is bottom, as in Excel
        }
    });
}

void UnoOffice::SetVerticalAlignment(const SheetRange& range, int value)
{
    // Mapping is checked before Run, so an unknown value throws without touching the office.
    sal_Int32 justify = 0;
    switch (value) {
    case -4160: justify = css::table::CellVertJustify2::TOP; break;
    case -4108: justify = css::table::CellVertJustify2::CENTER; break;
    case -4107: justify = css::table::CellVertJustify2::BOTTOM; break;
    case -4130: justify = css::table::CellVertJustify2::BLOCK; break;
    default: throw OfficeError(QString("Неизвестное выравнивание по вертикали: %1.").arg(value));
    }
    auto& s = Session();
    s.Run([&] { PropsOf(s, range)->setPropertyValue("VertJustify", Any(justify)); });
}

bool UnoOffice::WrapText(const SheetRange& range)
{
    auto& s = Session();
    return s.Run([&] {
        bool wrap = false;
        // If the property cannot be read as bool, the result is false.
        PropsOf(s, range)->getPropertyValue("IsTextWrapped") >>= wrap;
        return wrap;
    });
}

void UnoOffice::SetWrapText(const SheetRange& range, bool wrap)
{
    auto& s = Session();
    s.Run([&] { PropsOf(s, range)->setPropertyValue("IsTextWrapped", Any(wrap)); });
}

int UnoOffice::Orientation(const SheetRange& range)
{
    auto& s = Session();
    return s.Run([&] {
        sal_Int32 angle = 0;
        PropsOf(s, range)->getPropertyValue("RotateAngle") >>= angle;
        // RotateAngle is in hundredths of a degree, and integer division drops any remainder. For
        // example, 27000 gives 270, returned as -90, and 4500 gives 45.
        int degrees = angle / 100;
        return degrees > 180 ? degrees - 360 : degrees;
    });
}

void UnoOffice::SetOrientation(const SheetRange& range, int degrees)
{
    // Checked before Run, so an out-of-range angle throws without touching the office.
    if (degrees < -90 || degrees > 90)
        throw OfficeError(QString("Угол поворота текста должен быть от -90 до 90, а не %1.").arg(degrees));
    auto& s = Session();
    // Negative angles wrap into 0..359 before scaling. For example, -90 becomes 270 and 27000,
    // which Orientation reads back as -90.
    s.Run([&] { PropsOf(s, range)->setPropertyValue("RotateAngle", Any(sal_Int32(((degrees + 360) % 360) * 100))); });
}

} // namespace ortelan::uno_detail
