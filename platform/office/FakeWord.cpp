// The fake office's Word side: stories, tables, pictures, bookmarks and shapes.
#include "FakeOfficeModel.h"

#include <algorithm>
#include <cmath>

namespace ortelan {


// For a cell, this is that cell's text. For the body, it is every run plus each table's text with
// its marks, matching Locate's positions.
QString FakeOffice::StoryText(const WordStory& s)
{
    return Doc(s.Document, DocumentKind::Text).Content(s);
}

void FakeOffice::ReplaceText(const WordStory& s, int start, int end, const QString& text)
{
    Document& doc = Doc(s.Document, DocumentKind::Text);
    auto [story, at] = doc.Locate(s, start, end);
    // New characters take the colour of the character at start, or of the one before it when start
    // is the end of the story. For example, inserting at 2 in "ab" uses b's colour. In an empty
    // story they get the automatic colour.
    const int format = at < static_cast<int>(story->size()) ? at : at - 1;
    const int color = format >= 0 && format < static_cast<int>(story->size()) ? (*story)[format].Color : kWordAutomaticColor;
    // Locate has already checked that the range lies inside this story, so the erase stays in
    // bounds.
    story->erase(story->begin() + at, story->begin() + at + (end - start));
    Story inserted;
    for (QChar c : text)
        inserted.push_back(Char(c, color));
    story->insert(story->begin() + at, inserted.begin(), inserted.end());
    // Bookmarks are shifted by story positions start and end, not by the offset inside the run.
    doc.Edited(s, start, end, text.size());
}

// The range becomes one kPictureChar. Shape numbers come from a counter shared by all documents,
// and Pictures sorts by them to give the drawing order.
void FakeOffice::InsertPicture(const WordStory& s, int start, int end, const QByteArray& image, double widthPoints,
                               double heightPoints)
{
    Document& doc = Doc(s.Document, DocumentKind::Text);
    auto [story, at] = doc.Locate(s, start, end);
    story->erase(story->begin() + at, story->begin() + at + (end - start));
    Char picture{QChar(kPictureChar)};
    picture.Picture = image;
    picture.Width = widthPoints;
    picture.Height = heightPoints;
    picture.Shape = m_nextShape++;
    story->insert(story->begin() + at, picture);
    doc.Edited(s, start, end, 1);
}

void FakeOffice::InsertObject(const WordStory& s, int start, int end, const QByteArray& shownPicture,
                              double widthPoints, double heightPoints)
{
    InsertPicture(s, start, end, shownPicture, widthPoints, heightPoints);
    // The picture is found again at start and flagged as an object. This second Doc call means
    // InsertObject counts as two calls toward CrashAtCall.
    auto [story, at] = Doc(s.Document, DocumentKind::Text).Locate(s, start, start);
    (*story)[at].Object = true;
}

QByteArray FakeOffice::PictureAt(const WordStory& s, int position)
{
    Document& doc = Doc(s.Document, DocumentKind::Text);
    auto [story, at] = doc.Locate(s, position, position);
    // A position at the end of the run holds no character, so it throws here too.
    if (at >= static_cast<int>(story->size()) || (*story)[at].Ch != QChar(kPictureChar))
        throw OfficeError("В этом месте текста нет рисунка.");
    return (*story)[at].Picture;
}

void FakeOffice::SetFontColor(const WordStory& s, int start, int end, int wordColor)
{
    Document& doc = Doc(s.Document, DocumentKind::Text);
    auto [story, at] = doc.Locate(s, start, end);
    // The length does not change, so bookmarks need no update.
    for (int i = at; i < at + (end - start); ++i)
        (*story)[i].Color = wordColor;
}

int FakeOffice::FontColor(const WordStory& s, int position)
{
    Document& doc = Doc(s.Document, DocumentKind::Text);
    auto [story, at] = doc.Locate(s, position, position);
    if (at >= static_cast<int>(story->size()))
        throw OfficeError("Позиция вне текста.");
    return (*story)[at].Color;
}

int FakeOffice::TableCount(DocumentId id)
{
    return static_cast<int>(Doc(id, DocumentKind::Text).Tables().size());
}

int FakeOffice::TableRows(DocumentId id, int table)
{
    return static_cast<int>(Doc(id, DocumentKind::Text).TableAt(table).Cells.size());
}

int FakeOffice::TableColumns(DocumentId id, int table)
{
    // Uses the widest row, because merged rows hold fewer cells. Rows of 3 and 2 cells give 3.
    size_t widest = 0;
    for (const auto& row : Doc(id, DocumentKind::Text).TableAt(table).Cells)
        widest = std::max(widest, row.size());
    return static_cast<int>(widest);
}

void FakeOffice::AddTableRow(DocumentId id, int table)
{
    Table& t = Doc(id, DocumentKind::Text).TableAt(table);
    // The new row gets as many empty cells as the last row, or as many as the grid has columns
    // when the table has no rows. After a merged last row, the new row is short as well.
    t.Cells.emplace_back(t.Cells.empty() ? t.Widths.size() : t.Cells.back().size());
}

namespace {
// Column widths apply only when every row has the grid's count of cells.
void RequireUniform(const Table& t)
{
    if (!t.Uniform())
        throw OfficeError("В таблице есть объединённые ячейки: у её столбцов нет общей ширины.");
}
} // namespace

double FakeOffice::ColumnWidth(DocumentId id, int table, int column)
{
    Table& t = Doc(id, DocumentKind::Text).TableAt(table);
    RequireUniform(t);
    if (column < 1 || column > static_cast<int>(t.Widths.size()))
        throw OfficeError(QString("В таблице нет столбца %1.").arg(column));
    return t.Widths[column - 1];
}

void FakeOffice::SetColumnWidth(DocumentId id, int table, int column, double points)
{
    Table& t = Doc(id, DocumentKind::Text).TableAt(table);
    RequireUniform(t);
    if (column < 1 || column > static_cast<int>(t.Widths.size()))
        throw OfficeError(QString("В таблице нет столбца %1.").arg(column));
    t.Widths[column - 1] = points;
}

void FakeOffice::MergeCells(DocumentId id, int table, int row, int firstColumn, int lastColumn)
{
    Document& doc = Doc(id, DocumentKind::Text);
    // These two lookups check the table, the row and both columns before anything changes.
    doc.CellAt(WordStory{id, table, row, firstColumn});
    doc.CellAt(WordStory{id, table, row, lastColumn});
    auto& cells = doc.TableAt(table).Cells[row - 1];
    // Word keeps each non-empty cell's text as paragraphs of the merged cell.
    Story merged;
    // The texts of the non-empty cells are joined with "\r". For example, "a", "" and "b" merged
    // from 1 to 3 become "a\rb".
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const Story& cell = cells[c - 1];
        if (cell.empty())
            continue;
        if (!merged.empty())
            merged.push_back(Char('\r'));
        merged.insert(merged.end(), cell.begin(), cell.end());
    }
    cells[firstColumn - 1] = std::move(merged);
    // Removes columns firstColumn+1 through lastColumn, so the row shrinks by lastColumn −
    // firstColumn cells.
    cells.erase(cells.begin() + firstColumn, cells.begin() + lastColumn);
    // Bookmarks of the cells that went are gone; those of later cells move left.
    for (auto it = doc.Bookmarks.begin(); it != doc.Bookmarks.end();) {
        WordStory& where = it->second.Where;
        if (where.Table == table && where.Row == row && where.Column > firstColumn && where.Column <= lastColumn) {
            it = doc.Bookmarks.erase(it);
            continue;
        }
        if (where.Table == table && where.Row == row && where.Column > lastColumn)
            where.Column -= lastColumn - firstColumn;
        ++it;
    }
}

int FakeOffice::AddTable(DocumentId id, int start, int end, int rows, int columns)
{
    // The counts are checked before Doc, so a call refused here does not count toward CrashAtCall.
    if (rows < 1 || columns < 1)
        throw OfficeError("В таблице должны быть строки и столбцы.");
    Document& doc = Doc(id, DocumentKind::Text);
    const WordStory body{id, 0, 0, 0};
    // Clearing the range goes through ReplaceText, which also moves bookmarks and counts one more
    // call.
    if (end > start)
        ReplaceText(body, start, end, QString());
    const int before = doc.Content(body).size();
    auto [story, at] = doc.Locate(body, start, start);
    size_t index = 0;
    // Body positions always resolve to a run, so this search stops at the block that holds the
    // run.
    while (&doc.Body[index].Run != story)
        ++index;
    Story first(story->begin(), story->begin() + at);
    Story rest(story->begin() + at, story->end());
    // The table always follows a paragraph mark, which Locate later excludes from edits.
    if (!first.empty() && first.back().Ch != '\r')
        first.push_back(Char('\r')); // the paragraph is split where the table goes
    auto table = std::make_shared<Table>();
    table->Cells.assign(rows, std::vector<Story>(columns));
    // The grid shares the total width equally. Three columns get about 160.63 points each.
    table->Widths.assign(columns, 481.9 / columns);
    doc.Body[index].Run = std::move(first);
    doc.Body.insert(doc.Body.begin() + index + 1, {Block{{}, table}, Block{std::move(rest), nullptr}});
    // Bookmarks after start move by the growth in body text. A 2×2 table adds twelve marked
    // characters, plus one "\r" if the run needed a paragraph mark.
    doc.Edited(body, start, start, doc.Content(body).size() - before);
    const auto tables = doc.Tables();
    // The result is the new table's 1-based index among all tables in the body.
    return static_cast<int>(std::find(tables.begin(), tables.end(), table) - tables.begin()) + 1;
}

QStringList FakeOffice::RowTexts(DocumentId id, int table, int row)
{
    const Table& t = Doc(id, DocumentKind::Text).TableAt(table);
    if (row < 1 || row > static_cast<int>(t.Cells.size()))
        throw OfficeError(QString("В таблице нет строки %1.").arg(row));
    QStringList texts;
    // Each cell's text comes without its cell mark.
    for (const Story& cell : t.Cells[row - 1])
        texts.append(TextOf(cell));
    return texts;
}

QList<QStringList> FakeOffice::TableTexts(DocumentId id, int table)
{
    QList<QStringList> texts;
    for (const auto& row : Doc(id, DocumentKind::Text).TableAt(table).Cells) {
        QStringList line;
        for (const Story& cell : row)
            line.append(TextOf(cell));
        texts.append(line);
    }
    return texts;
}

bool FakeOffice::BookmarkExists(DocumentId id, const QString& name)
{
    Document& doc = Doc(id, DocumentKind::Text);
    return doc.FindBookmark(name) != doc.Bookmarks.end();
}

void FakeOffice::AddBookmark(const WordStory& s, int start, int end, const QString& name)
{
    Document& doc = Doc(s.Document, DocumentKind::Text);
    // Called only to check the range: it throws if the range crosses a table or runs past the
    // text.
    doc.Locate(s, start, end);
    // One name, in any case, is one bookmark: a new one takes the place of the old.
    auto old = doc.FindBookmark(name);
    if (old != doc.Bookmarks.end())
        doc.Bookmarks.erase(old);
    // A new bookmark replaces an old one whose name matches ignoring case, and the new spelling
    // becomes the key.
    doc.Bookmarks[name] = Bookmark{s, start, end};
}

QString FakeOffice::BookmarkText(DocumentId id, const QString& name)
{
    Document& doc = Doc(id, DocumentKind::Text);
    auto it = doc.FindBookmark(name);
    if (it == doc.Bookmarks.end())
        throw OfficeError(QString("В документе нет поля «%1».").arg(name));
    // In the body, Start and End count table marks as Content does.
    return doc.Content(it->second.Where).mid(it->second.Start, it->second.End - it->second.Start);
}

void FakeOffice::SetBookmarkText(DocumentId id, const QString& name, const QString& text)
{
    Document& doc = Doc(id, DocumentKind::Text);
    auto it = doc.FindBookmark(name);
    if (it == doc.Bookmarks.end())
        throw OfficeError(QString("В документе нет поля «%1».").arg(name));
    // The name and range are copied first because ReplaceText's Edited changes the stored
    // bookmark. The bookmark is then reset to cover exactly the new text. A bookmark at 5..8 set
    // to "hello" becomes 5..10.
    const QString stored = it->first;
    const Bookmark b = it->second;
    ReplaceText(b.Where, b.Start, b.End, text);
    doc.Bookmarks[stored] = Bookmark{b.Where, b.Start, b.Start + static_cast<int>(text.size())};
}

int FakeOffice::ShapeCount(DocumentId id)
{
    // Every kPictureChar in runs and cells is counted, embedded objects included.
    return static_cast<int>(Doc(id, DocumentKind::Text).Pictures().size());
}

namespace {
Char& ShapeOf(std::vector<Char*> pictures, int shape)
{
    // Shapes are numbered from 1 in drawing order.
    if (shape < 1 || shape > static_cast<int>(pictures.size()))
        throw OfficeError(QString("В документе нет фигуры %1.").arg(shape));
    return *pictures[shape - 1];
}
} // namespace

double FakeOffice::ShapeWidth(DocumentId id, int shape)
{
    // Rounded to one decimal, so 100.26 reads as 100.3.
    return std::round(ShapeOf(Doc(id, DocumentKind::Text).Pictures(), shape).Width * 10.0) / 10.0;
}

double FakeOffice::ShapeHeight(DocumentId id, int shape)
{
    return std::round(ShapeOf(Doc(id, DocumentKind::Text).Pictures(), shape).Height * 10.0) / 10.0;
}

void FakeOffice::SetShapeWidth(DocumentId id, int shape, double points)
{
    Char& picture = ShapeOf(Doc(id, DocumentKind::Text).Pictures(), shape);
    // The aspect ratio is kept: 200×100 set to width 100 gives height 50. With a width of 0, the
    // height is left as it is.
    if (picture.Width > 0)
        picture.Height *= points / picture.Width;
    picture.Width = points;
}

ShapeWrap FakeOffice::ShapeWrapType(DocumentId id, int shape)
{
    const Char& c = ShapeOf(Doc(id, DocumentKind::Text).Pictures(), shape);
    // Behind, InFront and Through are all reported as Behind or InFront, chosen by the Behind
    // flag. Inline is reported as Square.
    if (c.Wrap == ShapeWrap::Behind || c.Wrap == ShapeWrap::InFront || c.Wrap == ShapeWrap::Through)
        return c.Behind ? ShapeWrap::Behind : ShapeWrap::InFront;
    return c.Wrap == ShapeWrap::Inline ? ShapeWrap::Square : c.Wrap;
}

void FakeOffice::SetShapeWrapType(DocumentId id, int shape, ShapeWrap wrap)
{
    Char& c = ShapeOf(Doc(id, DocumentKind::Text).Pictures(), shape);
    c.Wrap = wrap;
    // Only the floating kinds set the Behind flag. Other kinds leave it as it was.
    if (wrap == ShapeWrap::Behind || wrap == ShapeWrap::InFront || wrap == ShapeWrap::Through)
        c.Behind = wrap == ShapeWrap::Behind;
}

bool FakeOffice::ShapeBehindText(DocumentId id, int shape)
{
    return ShapeOf(Doc(id, DocumentKind::Text).Pictures(), shape).Behind;
}

void FakeOffice::SetShapeBehindText(DocumentId id, int shape, bool behind)
{
    // Only the flag changes. For a floating wrap, ShapeWrapType then reports Behind or InFront to
    // match.
    ShapeOf(Doc(id, DocumentKind::Text).Pictures(), shape).Behind = behind;
}

} // namespace ortelan
