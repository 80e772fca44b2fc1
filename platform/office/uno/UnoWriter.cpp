// Word-shaped text on Writer. Writer's own strings drop inline pictures and have no cell marks, so a
// story's Word text is rebuilt here from paragraphs and their text portions; cursors are then placed by
// the same counting (one step per character, per inline picture and per paragraph end).
#include "uno/UnoBackend.h"
#include "uno/UnoSession.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier2.hpp>
#include <com/sun/star/embed/Aspects.hpp>
#include <com/sun/star/embed/VisualRepresentation.hpp>
#include <com/sun/star/embed/XVisualObject.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/io/SequenceInputStream.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/TableColumnSeparator.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <QFile>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ortelan::uno_detail {

namespace {

using css::beans::XPropertySet;
using css::container::XEnumerationAccess;
using css::text::XText;
using css::text::XTextContent;
using css::text::XTextCursor;
using css::text::XTextTable;
using css::uno::Any;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

constexpr double kHmmPerPoint = 2540.0 / 72.0;

int ToRgb(int wordColor)
{
    return ((wordColor & 0xFF) << 16) | (wordColor & 0xFF00) | ((wordColor >> 16) & 0xFF);
}

Reference<XText> BodyText(const Reference<css::lang::XComponent>& doc)
{
    Reference<css::text::XTextDocument> text(doc, UNO_QUERY);
    if (!text.is())
        throw OfficeError("Документ не является текстовым.");
    return text->getText();
}

// Tables of the body in document order (getTextTables() promises no order).
std::vector<Reference<XTextTable>> Tables(LiveDocument& doc)
{
    if (doc.TablesKnown)
        return doc.Tables;
    std::vector<Reference<XTextTable>> tables;
    Reference<XEnumerationAccess> access(BodyText(doc.Component), UNO_QUERY_THROW);
    auto items = access->createEnumeration();
    while (items->hasMoreElements()) {
        Reference<XTextTable> table(items->nextElement(), UNO_QUERY);
        if (table.is())
            tables.push_back(table);
    }
    doc.Tables = tables;
    doc.TablesKnown = true;
    return tables;
}

Reference<XTextTable> TableAt(LiveDocument& doc, int index)
{
    const auto& tables = Tables(doc);
    if (index < 1 || index > static_cast<int>(tables.size()))
        throw OfficeError(QString("В документе нет таблицы %1.").arg(index));
    return tables[index - 1];
}

// Writer names a cell by its column letters (A..Z, a..z, then AA...: 52 to a place) and its row number
// from 1; a cell split inside another adds ".<line>.<box>" parts. -1 when the name is none of these.
std::tuple<int, int, QString> CellPosition(const QString& name)
{
    int i = 0;
    int column = 0;
    while (i < name.size() && name[i].isLetter() && name[i].unicode() < 128) {
        const char16_t ch = name[i].unicode();
        const int digit = ch >= 'a' ? ch - 'a' + 26 : ch - 'A';
        column = column * 52 + digit + 1;
        ++i;
    }
    int row = 0;
    const int digits = i;
    while (i < name.size() && name[i].isDigit()) {
        row = row * 10 + name[i].digitValue();
        ++i;
    }
    if (column == 0 || i == digits)
        return {-1, -1, QString()};
    return {row, column - 1, name.mid(i)};
}

// The one walk over a table's cells, as Word counts them: row by row, each row holding the cells it has.
// A merged cell is one cell; a cell covered by one merged from the row above is none. Asking Writer for
// rows x columns counted from the first row fails on such tables, which users make all the time.
// With onlyRow, the walk gives that row alone (as the grid's only row).
CellGrid WalkCells(const Reference<XTextTable>& table, int onlyRow = 0)
{
    struct Named {
        int Row;
        int Column;
        QString Rest;
        ::rtl::OUString Name;
    };
    std::vector<Named> cells;
    const css::uno::Sequence<::rtl::OUString> names = table->getCellNames();
    for (sal_Int32 i = 0; i < names.getLength(); ++i) {
        const auto [row, column, rest] = CellPosition(FromOU(names[i]));
        if (row >= 1 && (onlyRow == 0 || row == onlyRow))
            cells.push_back({onlyRow == 0 ? row : 1, column, rest, names[i]});
    }
    std::sort(cells.begin(), cells.end(), [](const Named& a, const Named& b) {
        return std::tie(a.Row, a.Column, a.Rest) < std::tie(b.Row, b.Column, b.Rest);
    });
    CellGrid grid;
    int hasRowSpan = -1; // every cell has the same properties: asked once
    for (const Named& named : cells) {
        Reference<css::table::XCell> cell = table->getCellByName(named.Name);
        Reference<XText> text(cell, UNO_QUERY);
        if (!text.is())
            continue;
        Reference<XPropertySet> props(cell, UNO_QUERY);
        if (props.is() && hasRowSpan < 0)
            hasRowSpan = props->getPropertySetInfo()->hasPropertyByName("RowSpan") ? 1 : 0;
        if (props.is() && hasRowSpan == 1) {
            sal_Int32 span = 1;
            props->getPropertyValue("RowSpan") >>= span;
            if (span < 1)
                continue; // covered by the cell above
        }
        if (static_cast<int>(grid.size()) < named.Row)
            grid.resize(named.Row);
        grid[named.Row - 1].push_back(GridCell{named.Name, text});
    }
    return grid;
}

const CellGrid& GridOf(LiveDocument& doc, int table)
{
    auto it = doc.Grids.find(table);
    if (it != doc.Grids.end())
        return it->second;
    return doc.Grids[table] = WalkCells(TableAt(doc, table));
}

const GridCell& CellAt(LiveDocument& doc, int table, int row, int column)
{
    const CellGrid& grid = GridOf(doc, table);
    if (row < 1 || column < 1 || row > static_cast<int>(grid.size()) || column > static_cast<int>(grid[row - 1].size()))
        throw OfficeError(QString("В таблице нет ячейки (%1, %2).").arg(row).arg(column));
    return grid[row - 1][column - 1];
}

int WidestRow(const CellGrid& grid)
{
    size_t widest = 0;
    for (const auto& row : grid)
        widest = std::max(widest, row.size());
    return static_cast<int>(widest);
}

// Walks one paragraph in order: the characters of each text portion, and each picture set as a
// character. A visitor that returns false ends the walk.
template <class OnText, class OnPicture>
void WalkParagraph(const css::uno::BaseReference& paragraph, OnText onText, OnPicture onPicture)
{
    Reference<XEnumerationAccess> access(paragraph, UNO_QUERY_THROW);
    auto portions = access->createEnumeration();
    while (portions->hasMoreElements()) {
        Reference<XPropertySet> portion(portions->nextElement(), UNO_QUERY);
        if (!portion.is())
            continue;
        ::rtl::OUString type;
        portion->getPropertyValue("TextPortionType") >>= type;
        if (type == "Text" || type == "TextField") {
            if (!onText(Reference<css::text::XTextRange>(portion, UNO_QUERY_THROW)->getString()))
                return;
        } else if (type == "Frame") {
            Reference<css::container::XContentEnumerationAccess> contents(portion, UNO_QUERY);
            if (!contents.is())
                continue;
            auto frames = contents->createContentEnumeration("com.sun.star.text.TextContent");
            while (frames->hasMoreElements()) {
                Reference<XPropertySet> frame(frames->nextElement(), UNO_QUERY);
                css::text::TextContentAnchorType anchor{};
                if (frame.is() && (frame->getPropertyValue("AnchorType") >>= anchor)
                    && anchor == css::text::TextContentAnchorType_AS_CHARACTER && !onPicture(frame))
                    return;
            }
        }
    }
}

// The Word text of one paragraph: its characters, with one kPictureChar per picture set as a character.
QString ParagraphText(const Reference<XTextContent>& paragraph)
{
    QString text;
    WalkParagraph(
        paragraph, [&](const ::rtl::OUString& s) { text += FromOU(s); return true; },
        [&](const Reference<XPropertySet>&) { text += QChar(kPictureChar); return true; });
    return text;
}

QString StoryContentOf(const Reference<XText>& text, bool body);

QString TableWordText(const Reference<XTextTable>& table)
{
    QString text;
    const QString mark = QString("\r") + QChar(kCellEndChar);
    for (const auto& row : WalkCells(table)) {
        for (const GridCell& cell : row)
            text += StoryContentOf(cell.Text, false) + mark;
        text += mark;
    }
    return text;
}

// One paragraph or table of a story, with its place in the story's content.
struct Element {
    Reference<XTextContent> Paragraph;
    Reference<XTextTable> Table;
    int Start = 0;
    int Length = 0;
};

struct StoryModel {
    Reference<XText> Text;
    std::vector<Element> Elements;
    QString Content;
};

StoryModel BuildModel(const Reference<XText>& text, bool body)
{
    StoryModel model;
    model.Text = text;
    std::vector<std::pair<Element, QString>> parts;
    Reference<XEnumerationAccess> access(text, UNO_QUERY_THROW);
    auto items = access->createEnumeration();
    while (items->hasMoreElements()) {
        Any item = items->nextElement();
        Element e;
        e.Table.set(item, UNO_QUERY);
        QString part;
        if (e.Table.is()) {
            if (!body)
                continue; // tables inside cells are not part of the Word-shaped text
            part = TableWordText(e.Table);
        } else {
            e.Paragraph.set(item, UNO_QUERY);
            if (!e.Paragraph.is())
                continue;
            part = ParagraphText(e.Paragraph);
        }
        parts.emplace_back(e, part);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        Element e = parts[i].first;
        e.Start = model.Content.size();
        e.Length = parts[i].second.size();
        model.Content += parts[i].second;
        if (e.Paragraph.is() && i + 1 < parts.size())
            model.Content += '\r';
        model.Elements.push_back(e);
    }
    return model;
}

QString StoryContentOf(const Reference<XText>& text, bool body)
{
    return BuildModel(text, body).Content;
}

Reference<XText> StoryOf(UnoSession& s, const WordStory& story)
{
    LiveDocument& doc = s.Document(story.Document);
    if (story.Table == 0)
        return BodyText(doc.Component);
    return CellAt(doc, story.Table, story.Row, story.Column).Text;
}

// The public headers have no implicit up-cast between references.
Reference<css::text::XTextRange> AsRange(const Reference<XTextCursor>& cursor)
{
    return Reference<css::text::XTextRange>(cursor.get());
}

void GoRight(const Reference<XTextCursor>& cursor, int count, bool expand)
{
    while (count > 0) {
        const int step = std::min(count, 30000);
        cursor->goRight(static_cast<sal_Int16>(step), expand);
        count -= step;
    }
}

// A cursor over [start, end) of the story; the range may cross paragraphs but not a table.
Reference<XTextCursor> Select(const StoryModel& model, int start, int end)
{
    const int length = model.Content.size();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    const Element* first = nullptr;
    for (const Element& e : model.Elements) {
        if (e.Table.is() && e.Start < end && start < e.Start + e.Length)
            throw OfficeError("Диапазон пересекает таблицу: так его изменить нельзя.");
        if (!first && e.Paragraph.is() && start >= e.Start && start <= e.Start + e.Length)
            first = &e;
    }
    if (!first)
        throw OfficeError("Позиция лежит внутри таблицы.");
    Reference<css::text::XTextRange> paragraph(first->Paragraph, UNO_QUERY_THROW);
    Reference<XTextCursor> cursor = model.Text->createTextCursorByRange(paragraph->getStart());
    GoRight(cursor, start - first->Start, false);
    GoRight(cursor, end - start, true);
    return cursor;
}

struct Selection {
    Reference<XText> Text;
    Reference<XTextCursor> Cursor;
};

// [start, end) of a story. A cell holds no table of ours, so its cursor is placed by counting alone;
// the body needs its model to step around tables.
Selection SelectIn(UnoSession& s, const WordStory& story, int start, int end)
{
    Reference<XText> text = StoryOf(s, story);
    if (story.Table == 0)
        return {text, Select(BuildModel(text, true), start, end)};
    Reference<XTextCursor> cursor = text->createTextCursor(); // at the start of the cell
    GoRight(cursor, start, false);
    GoRight(cursor, end - start, true);
    return {text, cursor};
}

// Text at a collapsed cursor; '\r' becomes a paragraph break.
void InsertAt(const Reference<XText>& text, const Reference<XTextCursor>& cursor, const QString& value)
{
    const QStringList pieces = value.split('\r');
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            text->insertControlCharacter(AsRange(cursor), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        if (!pieces[i].isEmpty())
            text->insertString(AsRange(cursor), ToOU(pieces[i]), false);
    }
}

Reference<XPropertySet> PictureObjectAt(const StoryModel& model, int position)
{
    for (const Element& e : model.Elements) {
        if (!e.Paragraph.is() || position < e.Start || position >= e.Start + e.Length)
            continue;
        int at = e.Start;
        Reference<XPropertySet> found;
        WalkParagraph(
            e.Paragraph,
            [&](const ::rtl::OUString& s) { at += s.getLength(); return at <= position; },
            [&](const Reference<XPropertySet>& frame) {
                if (at == position) {
                    found = frame;
                    return false;
                }
                ++at;
                return at <= position;
            });
        if (found.is())
            return found;
    }
    throw OfficeError("В этом месте текста нет рисунка.");
}

// Column widths in 1/100 mm, from the table's width and its relative separators.
std::vector<double> ColumnWidths(const Reference<XTextTable>& table)
{
    Reference<XPropertySet> props(table, UNO_QUERY_THROW);
    sal_Int32 width = 0;
    sal_Int16 sum = 0;
    css::uno::Sequence<css::text::TableColumnSeparator> separators;
    props->getPropertyValue("Width") >>= width;
    props->getPropertyValue("TableColumnRelativeSum") >>= sum;
    props->getPropertyValue("TableColumnSeparators") >>= separators;
    const int columns = table->getColumns()->getCount();
    std::vector<double> widths;
    int previous = 0;
    for (int i = 0; i < columns; ++i) {
        const int next = i < separators.getLength() ? separators[i].Position : sum;
        widths.push_back(sum > 0 ? double(next - previous) * width / sum : 0.0);
        previous = next;
    }
    return widths;
}

Reference<css::container::XIndexAccess> Shapes(UnoSession& s, DocumentId doc)
{
    Reference<css::drawing::XDrawPageSupplier> supplier(s.Document(doc).Component, UNO_QUERY_THROW);
    // Writer's one draw page; the interface is marked deprecated but has no replacement for text documents.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return Reference<css::container::XIndexAccess>(supplier->getDrawPage(), UNO_QUERY_THROW);
#pragma GCC diagnostic pop
}

Reference<XPropertySet> ShapeAt(UnoSession& s, DocumentId doc, int shape)
{
    auto shapes = Shapes(s, doc);
    if (shape < 1 || shape > shapes->getCount())
        throw OfficeError(QString("В документе нет фигуры %1.").arg(shape));
    return Reference<XPropertySet>(shapes->getByIndex(shape - 1), UNO_QUERY_THROW);
}

// A Word form field comes in as a field mark, not a bookmark: its result is the text between the
// mark's separator and its end.
struct FormField {
    Reference<XText> Text;
    Reference<css::text::XTextRange> Separator;
    Reference<css::text::XTextRange> End;
};

// Word finds fields and bookmarks without regard to case.
bool SameName(const ::rtl::OUString& a, const QString& b)
{
    return FromOU(a).compare(b, Qt::CaseInsensitive) == 0;
}

bool FindFormFieldIn(const Reference<XText>& text, const QString& name, FormField& field)
{
    Reference<XEnumerationAccess> access(text, UNO_QUERY_THROW);
    auto items = access->createEnumeration();
    bool inside = false;
    while (items->hasMoreElements()) {
        Any item = items->nextElement();
        Reference<XTextTable> table(item, UNO_QUERY);
        if (table.is()) {
            for (const auto& row : WalkCells(table))
                for (const GridCell& cell : row)
                    if (FindFormFieldIn(cell.Text, name, field))
                        return true;
            continue;
        }
        Reference<XEnumerationAccess> paragraph(item, UNO_QUERY);
        if (!paragraph.is())
            continue;
        auto portions = paragraph->createEnumeration();
        while (portions->hasMoreElements()) {
            Reference<XPropertySet> portion(portions->nextElement(), UNO_QUERY);
            if (!portion.is())
                continue;
            ::rtl::OUString type;
            portion->getPropertyValue("TextPortionType") >>= type;
            if (type == "TextFieldStart") {
                Reference<css::container::XNamed> mark;
                portion->getPropertyValue("Bookmark") >>= mark;
                inside = mark.is() && SameName(mark->getName(), name);
                field.Separator.clear();
            } else if (inside && type == "TextFieldSeparator") {
                field.Separator.set(portion, UNO_QUERY);
            } else if (inside && type == "TextFieldEnd") {
                if (!field.Separator.is())
                    return false; // a check box or the like: no text result
                field.End.set(portion, UNO_QUERY);
                field.Text = text;
                return true;
            }
        }
    }
    return false;
}

// The text range of a form field's result, or of a bookmark; empty when neither has that name.
Reference<XTextCursor> NamedRange(UnoSession& s, DocumentId doc, const QString& name)
{
    const auto& component = s.Document(doc).Component;
    Reference<css::text::XBookmarksSupplier> supplier(component, UNO_QUERY_THROW);
    auto bookmarks = supplier->getBookmarks();
    FormField field;
    if (FindFormFieldIn(BodyText(component), name, field)) {
        Reference<XTextCursor> cursor = field.Text->createTextCursorByRange(field.Separator->getEnd());
        cursor->gotoRange(field.End->getStart(), true);
        return cursor;
    }
    ::rtl::OUString found = ToOU(name);
    if (!bookmarks->hasByName(found)) {
        found.clear();
        const auto names = bookmarks->getElementNames();
        for (sal_Int32 i = 0; i < names.getLength() && found.isEmpty(); ++i)
            if (SameName(names[i], name))
                found = names[i];
    }
    if (!found.isEmpty()) {
        Reference<XTextContent> bookmark(bookmarks->getByName(found), UNO_QUERY_THROW);
        Reference<css::text::XTextRange> anchor = bookmark->getAnchor();
        return anchor->getText()->createTextCursorByRange(anchor);
    }
    return {};
}

// What an embedded object shows: the picture the document keeps for it, or else one drawn by its own
// program.
Reference<css::graphic::XGraphic> ObjectPicture(UnoSession& s, const Reference<XPropertySet>& frame)
{
    Reference<css::embed::XVisualObject> visual;
    try {
        Reference<css::document::XEmbeddedObjectSupplier2> object(frame, UNO_QUERY);
        if (object.is()) {
            Reference<css::graphic::XGraphic> kept = object->getReplacementGraphic();
            if (kept.is())
                return kept;
        }
        frame->getPropertyValue("EmbeddedObject") >>= visual;
        if (!visual.is())
            return {};
        const css::embed::VisualRepresentation shown
            = visual->getPreferredVisualRepresentation(css::embed::Aspects::MSOLE_CONTENT);
        css::uno::Sequence<sal_Int8> bytes;
        if (!(shown.Data >>= bytes) || bytes.getLength() == 0)
            return {};
        auto stream = css::io::SequenceInputStream::createStreamFromSequence(s.Context(), bytes);
        auto provider = css::graphic::GraphicProvider::create(s.Context());
        return provider->queryGraphic(MakeSeq<css::beans::PropertyValue>({Prop("InputStream", Any(stream))}));
    } catch (const css::lang::DisposedException&) {
        throw;
    } catch (const css::uno::Exception&) {
        return {}; // its program is not installed, or it cannot draw itself
    }
}

} // namespace

QString UnoOffice::StoryText(const WordStory& story)
{
    auto& s = Session();
    return s.Run([&] { return BuildModel(StoryOf(s, story), story.Table == 0).Content; });
}

void UnoOffice::ReplaceText(const WordStory& story, int start, int end, const QString& text)
{
    auto& s = Session();
    s.Run([&] {
        const Selection selection = SelectIn(s, story, start, end);
        if (end > start)
            selection.Cursor->setString(::rtl::OUString());
        InsertAt(selection.Text, selection.Cursor, text);
    });
}

void UnoOffice::InsertPicture(const WordStory& story, int start, int end, const QByteArray& image, double widthPoints,
                              double heightPoints)
{
    auto& s = Session();
    s.Run([&] {
        const css::uno::Sequence<sal_Int8> bytes(reinterpret_cast<const sal_Int8*>(image.constData()), image.size());
        auto stream = css::io::SequenceInputStream::createStreamFromSequence(s.Context(), bytes);
        auto provider = css::graphic::GraphicProvider::create(s.Context());
        auto graphic = provider->queryGraphic(MakeSeq<css::beans::PropertyValue>({Prop("InputStream", Any(stream))}));
        if (!graphic.is())
            throw OfficeError("Рисунок не распознан.");
        Reference<css::lang::XMultiServiceFactory> factory(s.Document(story.Document).Component, UNO_QUERY_THROW);
        Reference<XPropertySet> picture(factory->createInstance("com.sun.star.text.TextGraphicObject"), UNO_QUERY_THROW);
        picture->setPropertyValue("Graphic", Any(graphic));
        picture->setPropertyValue("AnchorType", Any(css::text::TextContentAnchorType_AS_CHARACTER));
        // Without a size the picture becomes a 0.57 cm square.
        picture->setPropertyValue("Width", Any(sal_Int32(std::lround(widthPoints * kHmmPerPoint))));
        picture->setPropertyValue("Height", Any(sal_Int32(std::lround(heightPoints * kHmmPerPoint))));
        const Selection selection = SelectIn(s, story, start, end);
        selection.Cursor->setString(::rtl::OUString());
        selection.Text->insertTextContent(AsRange(selection.Cursor), Reference<XTextContent>(picture, UNO_QUERY_THROW), false);
    });
}

QByteArray UnoOffice::PictureAt(const WordStory& story, int position)
{
    auto& s = Session();
    return s.Run([&] {
        const StoryModel model = BuildModel(StoryOf(s, story), story.Table == 0);
        Reference<XPropertySet> picture = PictureObjectAt(model, position);
        // A picture has its graphic; an embedded object (a formula, a sheet) has the picture the
        // document shows for it.
        // An object's frame lists "Graphic" but refuses it.
        Reference<css::graphic::XGraphic> graphic;
        try {
            picture->getPropertyValue("Graphic") >>= graphic;
        } catch (const css::lang::DisposedException&) {
            throw; // the office is gone
        } catch (const css::uno::Exception&) {
            // not a picture
        }
        if (!graphic.is())
            graphic = ObjectPicture(s, picture);
        if (!graphic.is())
            throw OfficeError("В этом месте текста объект без изображения: его нельзя взять как рисунок.");
        const QString path = s.TempFolder() + "/picture-" + QUuid::createUuid().toString(QUuid::Id128) + ".png";
        auto provider = css::graphic::GraphicProvider::create(s.Context());
        provider->storeGraphic(graphic, MakeSeq<css::beans::PropertyValue>(
                                            {Prop("URL", Any(ToOU(QUrl::fromLocalFile(path).toString()))),
                                             Prop("MimeType", Any(::rtl::OUString("image/png")))}));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw OfficeError("Рисунок не удалось прочитать.");
        QByteArray bytes = file.readAll();
        file.close();
        file.remove();
        return bytes;
    });
}

void UnoOffice::SetFontColor(const WordStory& story, int start, int end, int wordColor)
{
    auto& s = Session();
    s.Run([&] {
        Reference<XPropertySet> range(SelectIn(s, story, start, end).Cursor, UNO_QUERY_THROW);
        range->setPropertyValue("CharColor", Any(sal_Int32(wordColor == kWordAutomaticColor ? -1 : ToRgb(wordColor))));
    });
}

int UnoOffice::FontColor(const WordStory& story, int position)
{
    auto& s = Session();
    return s.Run([&] {
        Reference<XPropertySet> range(SelectIn(s, story, position, position + 1).Cursor, UNO_QUERY_THROW);
        sal_Int32 rgb = -1;
        range->getPropertyValue("CharColor") >>= rgb;
        return rgb == -1 ? kWordAutomaticColor : ToRgb(rgb);
    });
}

int UnoOffice::TableCount(DocumentId doc)
{
    auto& s = Session();
    return s.Run([&] { return static_cast<int>(Tables(s.Document(doc)).size()); });
}

int UnoOffice::TableRows(DocumentId doc, int table)
{
    auto& s = Session();
    return s.Run([&] { return int(TableAt(s.Document(doc), table)->getRows()->getCount()); });
}

int UnoOffice::TableColumns(DocumentId doc, int table)
{
    auto& s = Session();
    return s.Run([&] { return WidestRow(GridOf(s.Document(doc), table)); });
}

void UnoOffice::AddTableRow(DocumentId doc, int table)
{
    auto& s = Session();
    s.Run([&] {
        LiveDocument& live = s.Document(doc);
        auto textTable = TableAt(live, table);
        auto rows = textTable->getRows();
        const int count = rows->getCount();
        rows->insertByIndex(count, 1);
        // A table filled row by row is not walked whole again after every new row.
        auto known = live.Grids.find(table);
        if (known == live.Grids.end())
            return;
        const CellGrid added = WalkCells(textTable, count + 1);
        if (static_cast<int>(known->second.size()) != count || added.size() != 1)
            live.Grids.erase(known);
        else
            known->second.push_back(added.front());
    });
}

namespace {
// Writer's column separators are those of the table's grid; with merged cells Word has no column widths
// either.
Reference<XTextTable> UniformTable(LiveDocument& doc, int table)
{
    auto textTable = TableAt(doc, table);
    const int columns = textTable->getColumns()->getCount();
    for (const auto& row : GridOf(doc, table))
        if (static_cast<int>(row.size()) != columns)
            throw OfficeError("В таблице есть объединённые ячейки: у её столбцов нет общей ширины.");
    return textTable;
}
} // namespace

double UnoOffice::ColumnWidth(DocumentId doc, int table, int column)
{
    auto& s = Session();
    return s.Run([&] {
        const auto widths = ColumnWidths(UniformTable(s.Document(doc), table));
        if (column < 1 || column > static_cast<int>(widths.size()))
            throw OfficeError(QString("В таблице нет столбца %1.").arg(column));
        return std::round(widths[column - 1] / kHmmPerPoint * 10.0) / 10.0;
    });
}

void UnoOffice::SetColumnWidth(DocumentId doc, int table, int column, double points)
{
    auto& s = Session();
    s.Run([&] {
        auto textTable = UniformTable(s.Document(doc), table);
        auto widths = ColumnWidths(textTable);
        if (column < 1 || column > static_cast<int>(widths.size()))
            throw OfficeError(QString("В таблице нет столбца %1.").arg(column));
        widths[column - 1] = points * kHmmPerPoint;
        double total = 0;
        for (double w : widths)
            total += w;
        Reference<XPropertySet> props(textTable, UNO_QUERY_THROW);
        // Fixed widths: the table keeps its own width instead of filling the page.
        props->setPropertyValue("HoriOrient", Any(sal_Int16(css::text::HoriOrientation::LEFT)));
        props->setPropertyValue("Width", Any(sal_Int32(std::lround(total))));
        sal_Int16 sum = 0;
        props->getPropertyValue("TableColumnRelativeSum") >>= sum;
        css::uno::Sequence<css::text::TableColumnSeparator> separators;
        props->getPropertyValue("TableColumnSeparators") >>= separators;
        double at = 0;
        for (sal_Int32 i = 0; i < separators.getLength(); ++i) {
            at += widths[i];
            separators[i].Position = static_cast<sal_Int16>(std::lround(at / total * sum));
        }
        props->setPropertyValue("TableColumnSeparators", Any(separators));
    });
}

int UnoOffice::AddTable(DocumentId doc, int start, int end, int rows, int columns)
{
    if (rows < 1 || columns < 1)
        throw OfficeError("В таблице должны быть строки и столбцы.");
    auto& s = Session();
    return s.Run([&] {
        LiveDocument& live = s.Document(doc);
        const auto& component = live.Component;
        Reference<XText> body = BodyText(component);
        if (end > start) {
            Reference<XTextCursor> cursor = Select(BuildModel(body, true), start, end);
            cursor->setString(::rtl::OUString());
        }
        Reference<XTextCursor> cursor = Select(BuildModel(body, true), start, start);
        Reference<css::lang::XMultiServiceFactory> factory(component, UNO_QUERY_THROW);
        Reference<XTextTable> table(factory->createInstance("com.sun.star.text.TextTable"), UNO_QUERY_THROW);
        table->initialize(rows, columns);
        // A unique name finds it again among the tables in document order.
        const ::rtl::OUString name = ToOU("ortelan" + QUuid::createUuid().toString(QUuid::Id128).left(16));
        Reference<css::container::XNamed>(table, UNO_QUERY_THROW)->setName(name);
        body->insertTextContent(AsRange(cursor), Reference<XTextContent>(table, UNO_QUERY_THROW), false);
        live.ForgetTables();
        const auto tables = Tables(live);
        for (size_t i = 0; i < tables.size(); ++i)
            if (Reference<css::container::XNamed>(tables[i], UNO_QUERY_THROW)->getName() == name)
                return static_cast<int>(i) + 1;
        throw OfficeError("Таблица не вставлена.");
    });
}

void UnoOffice::MergeCells(DocumentId doc, int table, int row, int firstColumn, int lastColumn)
{
    auto& s = Session();
    s.Run([&] {
        LiveDocument& live = s.Document(doc);
        const ::rtl::OUString first = CellAt(live, table, row, firstColumn).Name;
        const ::rtl::OUString last = CellAt(live, table, row, lastColumn).Name;
        Reference<css::text::XTextTableCursor> cursor = TableAt(live, table)->createCursorByCellName(first);
        cursor->gotoCellByName(last, true);
        live.Grids.erase(table);
        if (!cursor->mergeRange())
            throw OfficeError("Ячейки таблицы не объединились.");
    });
}

QList<QStringList> UnoOffice::TableTexts(DocumentId doc, int table)
{
    auto& s = Session();
    return s.Run([&] {
        QList<QStringList> texts;
        for (const auto& row : GridOf(s.Document(doc), table)) {
            QStringList line;
            for (const GridCell& cell : row)
                line.append(StoryContentOf(cell.Text, false));
            texts.append(line);
        }
        return texts;
    });
}

QStringList UnoOffice::RowTexts(DocumentId doc, int table, int row)
{
    auto& s = Session();
    return s.Run([&] {
        const CellGrid& grid = GridOf(s.Document(doc), table);
        if (row < 1 || row > static_cast<int>(grid.size()))
            throw OfficeError(QString("В таблице нет строки %1.").arg(row));
        QStringList line;
        for (const GridCell& cell : grid[row - 1])
            line.append(StoryContentOf(cell.Text, false));
        return line;
    });
}

bool UnoOffice::BookmarkExists(DocumentId doc, const QString& name)
{
    auto& s = Session();
    return s.Run([&] { return NamedRange(s, doc, name).is(); });
}

void UnoOffice::AddBookmark(const WordStory& story, int start, int end, const QString& name)
{
    auto& s = Session();
    s.Run([&] {
        Reference<css::lang::XMultiServiceFactory> factory(s.Document(story.Document).Component, UNO_QUERY_THROW);
        Reference<XTextContent> bookmark(factory->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
        Reference<css::container::XNamed>(bookmark, UNO_QUERY_THROW)->setName(ToOU(name));
        const Selection selection = SelectIn(s, story, start, end);
        selection.Text->insertTextContent(AsRange(selection.Cursor), bookmark, true);
    });
}

QString UnoOffice::BookmarkText(DocumentId doc, const QString& name)
{
    auto& s = Session();
    return s.Run([&] {
        auto range = NamedRange(s, doc, name);
        if (!range.is())
            throw OfficeError(QString("В документе нет поля «%1».").arg(name));
        return FromOU(range->getString());
    });
}

void UnoOffice::SetBookmarkText(DocumentId doc, const QString& name, const QString& text)
{
    auto& s = Session();
    s.Run([&] {
        auto range = NamedRange(s, doc, name);
        if (!range.is())
            throw OfficeError(QString("В документе нет поля «%1».").arg(name));
        // Writer keeps a bookmark, and a form field's marks, around the new text.
        range->setString(ToOU(text));
    });
}

int UnoOffice::ShapeCount(DocumentId doc)
{
    auto& s = Session();
    return s.Run([&] { return int(Shapes(s, doc)->getCount()); });
}

double UnoOffice::ShapeWidth(DocumentId doc, int shape)
{
    auto& s = Session();
    return s.Run([&] {
        sal_Int32 width = 0;
        ShapeAt(s, doc, shape)->getPropertyValue("Width") >>= width;
        return std::round(width / kHmmPerPoint * 10.0) / 10.0;
    });
}

double UnoOffice::ShapeHeight(DocumentId doc, int shape)
{
    auto& s = Session();
    return s.Run([&] {
        sal_Int32 height = 0;
        ShapeAt(s, doc, shape)->getPropertyValue("Height") >>= height;
        return std::round(height / kHmmPerPoint * 10.0) / 10.0;
    });
}

void UnoOffice::SetShapeWidth(DocumentId doc, int shape, double points)
{
    auto& s = Session();
    s.Run([&] {
        auto props = ShapeAt(s, doc, shape);
        sal_Int32 width = 0;
        sal_Int32 height = 0;
        props->getPropertyValue("Width") >>= width;
        props->getPropertyValue("Height") >>= height;
        const sal_Int32 newWidth = sal_Int32(std::lround(points * kHmmPerPoint));
        // Word's pictures keep their aspect: the height scales with the width.
        const sal_Int32 newHeight = width > 0 ? sal_Int32(std::lround(double(height) * newWidth / width)) : height;
        props->setPropertyValue("Width", Any(newWidth));
        props->setPropertyValue("Height", Any(newHeight));
    });
}

ShapeWrap UnoOffice::ShapeWrapType(DocumentId doc, int shape)
{
    auto& s = Session();
    return s.Run([&] {
        auto props = ShapeAt(s, doc, shape);
        css::text::WrapTextMode mode{};
        props->getPropertyValue("TextWrap") >>= mode;
        bool opaque = true;
        props->getPropertyValue("Opaque") >>= opaque;
        switch (mode) {
        case css::text::WrapTextMode_NONE:
            return ShapeWrap::TopBottom;
        case css::text::WrapTextMode_DYNAMIC:
            return ShapeWrap::Tight;
        case css::text::WrapTextMode_THROUGH:
            return opaque ? ShapeWrap::InFront : ShapeWrap::Behind;
        default:
            return ShapeWrap::Square;
        }
    });
}

void UnoOffice::SetShapeWrapType(DocumentId doc, int shape, ShapeWrap wrap)
{
    auto& s = Session();
    s.Run([&] {
        auto props = ShapeAt(s, doc, shape);
        switch (wrap) {
        case ShapeWrap::Inline:
            props->setPropertyValue("AnchorType", Any(css::text::TextContentAnchorType_AS_CHARACTER));
            return;
        case ShapeWrap::TopBottom:
            props->setPropertyValue("TextWrap", Any(css::text::WrapTextMode_NONE));
            return;
        case ShapeWrap::Tight:
            props->setPropertyValue("TextWrap", Any(css::text::WrapTextMode_DYNAMIC));
            return;
        case ShapeWrap::Behind:
        case ShapeWrap::InFront:
        case ShapeWrap::Through:
            props->setPropertyValue("TextWrap", Any(css::text::WrapTextMode_THROUGH));
            props->setPropertyValue("Opaque", Any(wrap != ShapeWrap::Behind));
            return;
        case ShapeWrap::Square:
            props->setPropertyValue("TextWrap", Any(css::text::WrapTextMode_PARALLEL));
            return;
        }
    });
}

bool UnoOffice::ShapeBehindText(DocumentId doc, int shape)
{
    auto& s = Session();
    return s.Run([&] {
        bool opaque = true;
        ShapeAt(s, doc, shape)->getPropertyValue("Opaque") >>= opaque;
        return !opaque;
    });
}

void UnoOffice::SetShapeBehindText(DocumentId doc, int shape, bool behind)
{
    auto& s = Session();
    s.Run([&] { ShapeAt(s, doc, shape)->setPropertyValue("Opaque", Any(!behind)); });
}

} // namespace ortelan::uno_detail
