/*
 * Implements the Word-shaped object model on an OfficeBackend. Every handle shares one WordState
 * per application, which keeps the documents, the active one, the selection position, the
 * visibility and a cache of story texts keyed by (document, table, row, column), where table 0 is
 * the body. Reads go through WordState::Content, which fills the cache on demand and reads a whole
 * table in one call the first time one of its cells is asked for. Writes go through Replace or
 * Picture, which patch the cached text after the backend call, or through Changed, TableReshaped
 * and TableAdded when the new shape cannot be predicted. Cached content holds no final mark:
 * positions run up to content length + 1, and each write clamps them to the content length first.
 */
#include "Word.h"

#include <QBuffer>

#include <exception>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace ortelan {

// What one application object keeps: its documents, the selection, and the stories read so far.
// Only this application changes its documents, so a story read once stays valid until one of our own
// writes to that document; a document handed to the user is read from their file, and what was read of
// it goes when it is read again (Reload).
struct WordState {
    // Documents enter through WordDocuments::Adopt and leave through Forget, which drops
    // everything kept for them.
    WordState() = default;
    // Copying is deleted because the destructor closes documents; a copy's destructor would close
    // the same documents a second time.
    WordState(const WordState&) = delete;
    WordState& operator=(const WordState&) = delete;
    // The last handle is gone: documents nobody can reach any more are closed. Those handed to the
    // user are theirs already.
    ~WordState()
    {
        // Documents listed in Shown are skipped, and a failed Close is swallowed, so the loop
        // visits every document.
        for (DocumentId doc : Documents) {
            if (Shown.contains(doc))
                continue;
            try {
                Backend->Close(doc);
            } catch (...) {
                // Never from a destructor; a stopped office has closed it anyway.
            }
        }
    }

    // Shared with other applications; each WordState only closes its own document ids through it.
    std::shared_ptr<OfficeBackend> Backend;
    std::vector<DocumentId> Documents;
    DocumentId Active = 0;
    int SelectionAt = 0; // body position in the active document
    bool Visible = false;
    // Document to the file it was handed over in. Presence means the user has it: the destructor
    // skips it and SetVisible does not hand it over again.
    std::map<DocumentId, QString> Shown;
    std::map<DocumentId, QString> UserFileNames;
    // Only remembered here, never sent to the office; a missing entry reads as shaded.
    std::map<DocumentId, bool> Shaded;
    // Keys are (document, table, row, column). The body is (doc, 0, 0, 0), and a cell has 1-based
    // row and column. Each value is the story's text without its final mark.
    std::map<std::tuple<DocumentId, int, int, int>, QString> Stories;
    // An entry means the whole read was tried, whether or not it worked, so a table that fails
    // whole is not tried whole again until its entry is erased.
    std::set<std::pair<DocumentId, int>> Looked; // tables whose whole read was tried

    QString Content(const WordStory& story)
    {
        const auto key = std::make_tuple(story.Document, story.Table, story.Row, story.Column);
        auto it = Stories.find(key);
        if (it != Stories.end())
            return it->second;
        std::exception_ptr wholeFailed;
        // insert(...).second is true only on the first look, so the whole-table read happens at
        // most once per table until TableReshaped, TableAdded or Changed(doc) erases the entry.
        if (story.Table != 0 && Looked.insert({story.Document, story.Table}).second) {
            // The first look into a table reads all of its cells in one call: callers walk its cells and
            // their characters one at a time. Rows hold the cells they have (a merged cell is one).
            try {
                // A 2x3 table fills keys (doc,t,1,1) to (doc,t,2,3). If row 2 has only two cells
                // after a merge, no (doc,t,2,3) is stored, and a request for it falls through to
                // StoryText below.
                const QList<QStringList> texts = Backend->TableTexts(story.Document, story.Table);
                for (int r = 0; r < texts.size(); ++r)
                    for (int c = 0; c < texts[r].size(); ++c)
                        Stories[std::make_tuple(story.Document, story.Table, r + 1, c + 1)] = texts[r][c];
            } catch (const OfficeError&) {
                // A table that cannot be read whole is read cell by cell below: a cell that fails then
                // fails alone.
                wholeFailed = std::current_exception();
            }
            // The key can still be missing here: the row lacks that cell, or the whole read
            // failed.
            it = Stories.find(key);
            if (it != Stories.end())
                return it->second;
        }
        // Anything not read yet (a body, a cell written since, a cell the whole read did not give) is
        // asked for alone; the office says when there is no such cell.
        try {
            // The right operand of = is evaluated first, so when StoryText throws, operator[] is
            // never reached and no empty entry is left in Stories.
            return Stories[key] = Backend->StoryText(story);
        } catch (const OfficeError&) {
            if (wholeFailed)
                std::rethrow_exception(wholeFailed); // the first failure says more (a dead office, say)
            throw;
        }
    }

    bool TableLooked(DocumentId doc, int table) const { return Looked.contains({doc, table}); }

    // Everything read of one table (and of the body, which shows it) goes: its cells changed shape.
    void TableReshaped(DocumentId doc, int table)
    {
        // Drops the body and every cell of this table, whatever its row and column, then clears
        // Looked so the next cell read reads the table whole again.
        for (auto it = Stories.begin(); it != Stories.end();) {
            const int t = std::get<1>(it->first);
            const bool stale = std::get<0>(it->first) == doc && (t == 0 || t == table);
            it = stale ? Stories.erase(it) : std::next(it);
        }
        Looked.erase({doc, table});
    }

    // A write into one story changes it and the body (which shows every table's text), nothing else.
    void Changed(const WordStory& story)
    {
        // For a body story both erases hit the same key.
        Stories.erase(std::make_tuple(story.Document, story.Table, story.Row, story.Column));
        Stories.erase(std::make_tuple(story.Document, 0, 0, 0));
    }

    // Our own writes are applied to the stories read so far, so a table filled cell by cell is not read
    // back after every write. A failed write drops what it may have changed.
    void Replace(const WordStory& story, int start, int end, const QString& text)
    {
        // A failed write may have changed the office text partly, so the cached story and body are
        // dropped rather than patched.
        try {
            Backend->ReplaceText(story, start, end, text);
        } catch (...) {
            Changed(story);
            throw;
        }
        // Only after the backend call succeeded is the cached text patched, so the cache follows
        // the office.
        Edited(story, start, end, text);
    }

    void Picture(const WordStory& story, int start, int end, const QByteArray& png, double width, double height)
    {
        try {
            Backend->InsertPicture(story, start, end, png, width, height);
        } catch (...) {
            Changed(story);
            throw;
        }
        // A picture occupies one character position, so the cache records it as one kPictureChar
        // in place of [start, end).
        Edited(story, start, end, QString(QChar(kPictureChar)));
    }

    // Splices the new text into the cached story: with "abc", start 1, end 2 and text "XY", the
    // result is "a" + "XY" + "c" = "aXYc". A story not cached is left alone and read fresh next
    // time.
    void Edited(const WordStory& story, int start, int end, const QString& text)
    {
        auto it = Stories.find(std::make_tuple(story.Document, story.Table, story.Row, story.Column));
        if (it != Stories.end())
            it->second = it->second.left(start) + text + it->second.mid(end);
        // A cell edit also changes the body's text, which is dropped rather than patched because
        // the cell's offset inside the body is not known here.
        if (story.Table != 0)
            Stories.erase(std::make_tuple(story.Document, 0, 0, 0));
    }

    // A new table at `index`: later tables move up one, so what was read of them goes; the new one is empty.
    void TableAdded(DocumentId doc, int index, int rows, int columns)
    {
        // With tables 1, 2 and 3 cached and a new table at index 2, the body and old tables 2 and
        // 3 are dropped (they are now 3 and 4), and table 1 stays.
        for (auto it = Stories.begin(); it != Stories.end();) {
            const bool stale = std::get<0>(it->first) == doc && (std::get<1>(it->first) == 0 || std::get<1>(it->first) >= index);
            it = stale ? Stories.erase(it) : std::next(it);
        }
        for (auto it = Looked.begin(); it != Looked.end();)
            it = it->first == doc && it->second >= index ? Looked.erase(it) : std::next(it);
        // The new table is marked as looked and pre-filled with rows x columns empty cells, so
        // filling it does not start with a whole-table read.
        Looked.insert({doc, index});
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c)
                Stories[std::make_tuple(doc, index, r, c)] = QString();
    }

    // A document handed over or changed in a way we cannot follow: everything of it is read again.
    void Changed(DocumentId doc)
    {
        // Drops every story of the document, body and cells, and its Looked entries, so each next
        // read goes to the office.
        for (auto it = Stories.begin(); it != Stories.end();)
            it = std::get<0>(it->first) == doc ? Stories.erase(it) : std::next(it);
        for (auto it = Looked.begin(); it != Looked.end();)
            it = it->first == doc ? Looked.erase(it) : std::next(it);
    }

    QString ShowToUser(DocumentId doc)
    {
        auto name = UserFileNames.find(doc);
        // With no name set, an empty name is passed on.
        return Backend->ShowToUser(doc, name == UserFileNames.end() ? QString() : name->second);
    }

    void Forget(DocumentId doc)
    {
        // Dropping the cache first leaves no entries keyed by a closed id that a later id could
        // meet.
        Changed(doc);
        std::erase(Documents, doc);
        Shown.erase(doc);
        UserFileNames.erase(doc);
        Shaded.erase(doc);
        // The active document falls back to the most recently adopted one still open, or 0 when
        // none is left. SelectionAt is kept, and TypeText clamps it.
        if (Active == doc)
            Active = Documents.empty() ? 0 : Documents.back();
    }

    // Row and column 0 with table 0 are the body's key in Stories.
    WordStory Body(DocumentId doc) const { return WordStory{doc, 0, 0, 0}; }
};

namespace {

QString FinalMark(const WordStory& story)
{
    // This is what Text appends when a range reaches past the cached content, because the content
    // itself holds no final mark.
    return story.Table == 0 ? QString("\r") : QString("\r") + QChar(kCellEndChar);
}

// Paragraph spans [start, end) of a story of the given content length: each ends after its '\r' (a cell
// mark right after it belongs to it); the last one ends after the final mark.
std::vector<std::pair<int, int>> ParagraphSpans(const QString& content)
{
    std::vector<std::pair<int, int>> spans;
    int start = 0;
    for (int i = 0; i < content.size(); ++i) {
        if (content[i] != '\r')
            continue;
        // With content "ab\rc" the spans are (0,3) and (3,5): the last one runs to size + 1,
        // taking in the final mark.
        int end = i + 1;
        if (end < content.size() && content[end] == QChar(kCellEndChar))
            ++end;
        spans.emplace_back(start, end);
        start = end;
        // Setting i to end - 1 makes ++i resume after a cell mark that was taken into the span.
        // With content ending in '\r', such as "ab\r", a last span (3,4) of the final mark alone
        // follows.
        i = end - 1;
    }
    spans.emplace_back(start, content.size() + 1);
    return spans;
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Throws OfficeError for a null image or a failed PNG encoding.
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw OfficeError("Рисунок пуст или не может быть записан.");
    return bytes;
}

double PointsOf(int pixels, int dotsPerMeter)
{
    // 3780 dots per metre gives 96.012 dpi, so 96 pixels become about 72 points. Zero or negative
    // means no resolution, and 96 dpi is used.
    const double dpi = dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0;
    return pixels * 72.0 / dpi;
}

} // namespace

// ---- WordRange

WordRange::WordRange(std::shared_ptr<WordState> state, WordStory story, int start, int end, bool whole)
    : m_state(std::move(state)), m_story(story), m_start(start), m_end(end), m_whole(whole)
{
}

QString WordRange::Content() const
{
    return m_state->Content(m_story);
}

int WordRange::StoryEnd() const
{
    // The + 1 is the final mark, which the cached content lacks, so the last valid range end is
    // one past the content.
    return Content().size() + 1;
}

std::pair<int, int> WordRange::Bounds() const
{
    // A whole range is recomputed on each call, so it follows edits of its story; other ranges
    // keep their stored positions.
    if (m_whole)
        return {0, StoryEnd()};
    return {m_start, m_end};
}

int WordRange::Start() const
{
    return Bounds().first;
}

int WordRange::End() const
{
    return Bounds().second;
}

QString WordRange::Text() const
{
    const QString content = Content();
    const auto [start, end] = Bounds();
    const int length = content.size();
    // With body "abc" and range (1,4), the length is 3, so mid(1, 2) gives "bc" and, since 4 > 3,
    // "\r" is added: "bc\r".
    QString text = content.mid(start, std::max(0, std::min(end, length) - start));
    if (end > length)
        text += FinalMark(m_story);
    return text;
}

void WordRange::SetText(const QString& text)
{
    const int length = Content().size();
    const auto [start, end] = Bounds();
    // Clamping to the content length keeps the final mark out of the write. With "abc" and range
    // (2,4), positions 2 to 3 are replaced.
    m_state->Replace(m_story, std::min(start, length), std::min(end, length), text);
    if (!m_whole) {
        m_start = std::min(start, length);
        // The range now covers the new text; a whole range keeps m_whole and needs no update.
        m_end = m_start + text.size();
    }
}

void WordRange::PastePicture(const QImage& picture)
{
    const int length = Content().size();
    const auto [start, end] = Bounds();
    m_state->Picture(m_story, std::min(start, length), std::min(end, length), Png(picture),
                     PointsOf(picture.width(), picture.dotsPerMeterX()), PointsOf(picture.height(), picture.dotsPerMeterY()));
    if (!m_whole) {
        m_start = std::min(start, length);
        // The range now covers the single picture character.
        m_end = m_start + 1;
    }
}

WordCharacters WordRange::Characters() const
{
    // Shared copies this range, so the collection works on the positions the range has now; a
    // whole range still follows edits because m_whole is copied too.
    return WordCharacters(Shared());
}

WordParagraphs WordRange::Paragraphs() const
{
    return WordParagraphs(Shared());
}

WordInlineShapes WordRange::InlineShapes() const
{
    return WordInlineShapes(Shared());
}

WordFont WordRange::Font() const
{
    return WordFont(Shared());
}

// ---- characters, paragraphs, inline shapes, font

int WordCharacters::Count() const
{
    const auto [start, end] = m_range->Bounds();
    // The final mark counts when the range reaches StoryEnd: a whole body "abc" has 4 characters.
    return std::max(0, end - start);
}

WordRange WordCharacters::Item(int index) const
{
    const auto [start, end] = m_range->Bounds();
    // Character i (1-based) covers [start + i - 1, start + i); an index past the range's end
    // throws.
    if (index < 1 || start + index > end)
        throw OfficeError(QString("Нет символа с номером %1.").arg(index));
    return WordRange(m_range->m_state, m_range->m_story, start + index - 1, start + index, false);
}

namespace {
// The paragraphs that [start, end) touches; a collapsed range is in the paragraph it stands in.
std::vector<std::pair<int, int>> SpansIn(const QString& content, int start, int end)
{
    std::vector<std::pair<int, int>> inside;
    for (const auto& span : ParagraphSpans(content))
        if (span.first < std::max(end, start + 1) && start < span.second)
            inside.push_back(span);
    return inside;
}
} // namespace

int WordParagraphs::Count() const
{
    const auto [start, end] = m_range->Bounds();
    return static_cast<int>(SpansIn(m_range->Content(), start, end).size());
}

WordParagraph WordParagraphs::Item(int index) const
{
    const auto [start, end] = m_range->Bounds();
    const auto spans = SpansIn(m_range->Content(), start, end);
    if (index < 1 || index > static_cast<int>(spans.size()))
        throw OfficeError(QString("Нет абзаца с номером %1.").arg(index));
    const auto span = spans[index - 1];
    // The paragraph's range has fixed positions, so it can point elsewhere after a later edit of
    // the story.
    return WordParagraph(std::shared_ptr<const WordRange>(new WordRange(m_range->m_state, m_range->m_story, span.first, span.second, false)));
}

WordParagraph WordParagraphs::Add() const
{
    // Word adds the new paragraph after the range: at the end of a cell or of the document.
    const QString content = m_range->Content();
    // Clamped so the '\r' goes before the final mark. Example: whole body "ab" has bounds (0,3),
    // so at = 2.
    const int at = std::min(m_range->Bounds().second, int(content.size()));
    m_range->m_state->Replace(m_range->m_story, at, at, "\r");
    const QString after = m_range->Content();
    // Continuing that example, "ab\r" gives spans (0,3) and (3,4); the span starting at at + 1 = 3
    // is the new empty paragraph returned.
    for (const auto& span : ParagraphSpans(after))
        if (span.first == at + 1)
            return WordParagraph(std::shared_ptr<const WordRange>(new WordRange(m_range->m_state, m_range->m_story, span.first, span.second, false)));
    // No span starts at at + 1, so the last paragraph is returned.
    const auto spans = ParagraphSpans(after);
    return WordParagraph(std::shared_ptr<const WordRange>(new WordRange(m_range->m_state, m_range->m_story, spans.back().first,
                                                     spans.back().second, false)));
}

WordRange WordParagraph::Range() const
{
    return *m_range;
}

int WordInlineShapes::Count() const
{
    const QString content = m_range->Content();
    const auto [start, end] = m_range->Bounds();
    int count = 0;
    // The loop stops at the content length, so the final mark is never counted.
    for (int i = start; i < std::min(end, int(content.size())); ++i)
        count += content[i] == QChar(kPictureChar) ? 1 : 0;
    return count;
}

WordInlineShape WordInlineShapes::Item(int index) const
{
    const QString content = m_range->Content();
    const auto [start, end] = m_range->Bounds();
    int seen = 0;
    // An index below 1 never matches because seen is at least 1 once incremented, so it reaches
    // the throw.
    for (int i = start; i < std::min(end, int(content.size())); ++i)
        if (content[i] == QChar(kPictureChar) && ++seen == index)
            return WordInlineShape(m_range->m_state, m_range->m_story, i);
    throw OfficeError(QString("Нет рисунка с номером %1.").arg(index));
}

WordInlineShape::WordInlineShape(std::shared_ptr<WordState> state, WordStory story, int position)
    : m_state(std::move(state)), m_story(story), m_position(position)
{
}

WordRange WordInlineShape::Range() const
{
    // Position is the one taken from the cached content when the shape was found.
    return WordRange(m_state, m_story, m_position, m_position + 1, false);
}

QByteArray WordInlineShape::PictureBytes() const
{
    return m_state->Backend->PictureAt(m_story, m_position);
}

QImage WordInlineShape::Picture() const
{
    // QImage::fromData detects the format from the bytes; undecodable data gives a null image.
    QImage image = QImage::fromData(PictureBytes());
    if (image.isNull())
        throw OfficeError("Рисунок не удалось прочитать.");
    return image;
}

int WordFont::Color() const
{
    const int start = m_range->Bounds().first;
    const int length = m_range->Content().size();
    // An empty story returns kWordAutomaticColor without asking the office.
    if (length == 0)
        return kWordAutomaticColor;
    // The start is clamped to the last real character: with content "abc" and start 3 (the final
    // mark), position 2 is asked for.
    return m_range->m_state->Backend->FontColor(m_range->m_story, std::min(start, length - 1));
}

void WordFont::SetColor(int wordColor) const
{
    const int length = m_range->Content().size();
    const auto [start, end] = m_range->Bounds();
    // Colour does not change the text, so the cached story stays as it is.
    m_range->m_state->Backend->SetFontColor(m_range->m_story, std::min(start, length), std::min(end, length), wordColor);
}

// ---- tables

WordRange WordCell::Range() const
{
    m_state->Content(m_story); // checks that the cell exists
    // A whole range, so the cell's range follows later edits of the cell.
    return WordRange(m_state, m_story, 0, 0, true);
}

void WordCell::Merge(const WordCell& mergeTo) const
{
    const WordStory& to = mergeTo.m_story;
    // Both cells must be in the same document, table and row; otherwise OfficeError is thrown.
    if (to.Document != m_story.Document || to.Table != m_story.Table || to.Row != m_story.Row)
        throw OfficeError("Объединить можно только ячейки одной строки таблицы.");
    // The order does not matter: columns 3 and 1 merge columns 1 to 3. Merging a cell with itself
    // does nothing.
    const int first = std::min(m_story.Column, to.Column);
    const int last = std::max(m_story.Column, to.Column);
    if (first == last)
        return;
    try {
        m_state->Backend->MergeCells(m_story.Document, m_story.Table, m_story.Row, first, last);
    } catch (...) {
        // The table is invalidated on failure as well as on success, since a failed merge may have
        // changed some cells.
        m_state->TableReshaped(m_story.Document, m_story.Table);
        throw;
    }
    m_state->TableReshaped(m_story.Document, m_story.Table);
}

int WordRows::Count() const
{
    return m_state->Backend->TableRows(m_doc, m_table);
}

void WordRows::Add() const
{
    // The body is dropped before the call, so even a failed add leaves no stale body text.
    m_state->Stories.erase(std::make_tuple(m_doc, 0, 0, 0));
    m_state->Backend->AddTableRow(m_doc, m_table);
    // Without a whole read of this table, nothing of it needs updating; the next cell read reads
    // it whole.
    if (!m_state->TableLooked(m_doc, m_table))
        return;
    // The new row is shaped like the last one: read what it holds, so a table filled row by row is not
    // read whole again after every new row.
    const int row = m_state->Backend->TableRows(m_doc, m_table);
    const QStringList texts = m_state->Backend->RowTexts(m_doc, m_table, row);
    for (int c = 0; c < texts.size(); ++c)
        m_state->Stories[std::make_tuple(m_doc, m_table, row, c + 1)] = texts[c];
}

double WordColumn::Width() const
{
    return m_state->Backend->ColumnWidth(m_doc, m_table, m_column);
}

void WordColumn::SetWidth(double points) const
{
    m_state->Backend->SetColumnWidth(m_doc, m_table, m_column, points);
}

int WordColumns::Count() const
{
    return m_state->Backend->TableColumns(m_doc, m_table);
}

WordColumn WordColumns::Item(int index) const
{
    // Count asks the office on each call.
    if (index < 1 || index > Count())
        throw OfficeError(QString("В таблице нет столбца %1.").arg(index));
    return WordColumn(m_state, m_doc, m_table, index);
}

WordRows WordTable::Rows() const
{
    return WordRows(m_state, m_doc, m_table);
}

WordColumns WordTable::Columns() const
{
    return WordColumns(m_state, m_doc, m_table);
}

WordCell WordTable::Cell(int row, int column) const
{
    const WordStory story{m_doc, m_table, row, column};
    // Rows and columns below 1 throw here, before the office is asked.
    if (row < 1 || column < 1)
        throw OfficeError(QString("В таблице нет ячейки (%1, %2).").arg(row).arg(column));
    m_state->Content(story); // as in Word, a cell that the row does not have fails here
    return WordCell(m_state, story);
}

QList<QStringList> WordTable::CellTexts() const
{
    // Goes straight to the office and leaves the cache as it is, so each call is one office call.
    QList<QStringList> texts = m_state->Backend->TableTexts(m_doc, m_table);
    const QString mark = QString("\r") + QChar(kCellEndChar);
    for (QStringList& row : texts)
        for (QString& text : row)
            text += mark;
    return texts;
}

int WordTables::Count() const
{
    return m_state->Backend->TableCount(m_doc);
}

WordTable WordTables::Item(int index) const
{
    const int count = Count();
    if (index < 1 || index > count)
        throw OfficeError(QString("В документе нет таблицы %1.").arg(index));
    return WordTable(m_state, m_doc, index);
}

WordTable WordTables::Add(const WordRange& range, int rows, int columns, int, int) const
{
    // Only a range of this document's body is accepted; a cell range or a range of another
    // document throws.
    if (range.Story().Table != 0 || range.Story().Document != m_doc)
        throw OfficeError("Таблицу можно вставить только в текст документа.");
    const int length = range.Content().size();
    const auto [start, end] = range.Bounds();
    int index = 0;
    try {
        // The two trailing int parameters are unused: the backend builds the table from rows and
        // columns only.
        index = m_state->Backend->AddTable(m_doc, std::min(start, length), std::min(end, length), rows, columns);
    } catch (...) {
        // Whether the office changed the document before failing is not known, so everything read
        // of it goes.
        m_state->Changed(m_doc);
        throw;
    }
    // The backend's index is where the table landed, and the cache shifts later tables from there.
    m_state->TableAdded(m_doc, index, rows, columns);
    return WordTable(m_state, m_doc, index);
}

// ---- bookmarks, form fields, shapes

bool WordBookmarks::Exists(const QString& name) const
{
    return m_state->Backend->BookmarkExists(m_doc, name);
}

void WordBookmarks::Add(const QString& name, const WordRange& range) const
{
    const int length = range.Content().size();
    const auto [start, end] = range.Bounds();
    // A bookmark does not change the text, so the cache is untouched.
    m_state->Backend->AddBookmark(range.Story(), std::min(start, length), std::min(end, length), name);
}

QString WordFormField::Result() const
{
    // Read from the office on each call, not from the cache.
    return m_state->Backend->BookmarkText(m_doc, m_name);
}

void WordFormField::SetResult(const QString& text) const
{
    // The field may lie in the body or in a cell, and which story holds it is not known here, so
    // the whole document's cache is dropped first.
    m_state->Changed(m_doc);
    m_state->Backend->SetBookmarkText(m_doc, m_name, text);
}

WordFormField WordFormFields::Item(const QString& name) const
{
    if (!m_state->Backend->BookmarkExists(m_doc, name))
        throw OfficeError(QString("В документе нет поля «%1».").arg(name));
    return WordFormField(m_state, m_doc, name);
}

bool WordFormFields::Shaded() const
{
    auto it = m_state->Shaded.find(m_doc);
    // A document with no SetShaded call reads as shaded.
    return it == m_state->Shaded.end() || it->second;
}

void WordFormFields::SetShaded(bool shaded) const
{
    m_state->Shaded[m_doc] = shaded;
}

int WordWrapFormat::Type() const
{
    return static_cast<int>(m_state->Backend->ShapeWrapType(m_doc, m_shape));
}

void WordWrapFormat::SetType(int type) const
{
    // Accepts 0 to 5 and 7; anything else throws before the office is asked.
    if (type < 0 || type > 7 || type == 6)
        throw OfficeError(QString("Неизвестный вид обтекания: %1.").arg(type));
    m_state->Backend->SetShapeWrapType(m_doc, m_shape, static_cast<ShapeWrap>(type));
}

double WordShape::Width() const
{
    return m_state->Backend->ShapeWidth(m_doc, m_shape);
}

double WordShape::Height() const
{
    return m_state->Backend->ShapeHeight(m_doc, m_shape);
}

void WordShape::SetWidth(double points) const
{
    m_state->Backend->SetShapeWidth(m_doc, m_shape, points);
}

WordWrapFormat WordShape::WrapFormat() const
{
    return WordWrapFormat(m_state, m_doc, m_shape);
}

void WordShape::ZOrder(int command) const
{
    // Other commands are ignored without error.
    if (command == 4 || command == 5) // msoBringInFrontOfText, msoSendBehindText
        m_state->Backend->SetShapeBehindText(m_doc, m_shape, command == 5);
}

bool WordShape::BehindText() const
{
    return m_state->Backend->ShapeBehindText(m_doc, m_shape);
}

int WordShapes::Count() const
{
    return m_state->Backend->ShapeCount(m_doc);
}

WordShape WordShapes::Item(int index) const
{
    if (index < 1 || index > Count())
        throw OfficeError(QString("В документе нет фигуры %1.").arg(index));
    return WordShape(m_state, m_doc, index);
}

// ---- documents

WordTables WordDocument::Tables() const
{
    return WordTables(m_state, m_doc);
}

WordRange WordDocument::Range() const
{
    return WordRange(m_state, m_state->Body(m_doc), 0, 0, true);
}

WordRange WordDocument::Range(int start, int end) const
{
    // The last valid end is content length + 1. With body "abc", last is 4: (0,4) is allowed and
    // (2,5) throws.
    const int last = WordRange(m_state, m_state->Body(m_doc), 0, 0, true).StoryEnd();
    if (start < 0 || end < start || end > last)
        throw OfficeError(QString("Диапазон %1..%2 вне документа.").arg(start).arg(end));
    return WordRange(m_state, m_state->Body(m_doc), start, end, false);
}

WordParagraphs WordDocument::Paragraphs() const
{
    return Range().Paragraphs();
}

WordBookmarks WordDocument::Bookmarks() const
{
    return WordBookmarks(m_state, m_doc);
}

WordFormFields WordDocument::FormFields() const
{
    return WordFormFields(m_state, m_doc);
}

WordShapes WordDocument::Shapes() const
{
    return WordShapes(m_state, m_doc);
}

void WordDocument::Save() const
{
    // Saving does not change the text, so the cache is kept.
    m_state->Backend->Save(m_doc);
}

void WordDocument::SaveAs(const QString& path) const
{
    m_state->Backend->SaveAs(m_doc, path);
}

void WordDocument::SetUserFileName(const QString& name) const
{
    // Used only by ShowToUser, so it takes effect at the next hand-over.
    m_state->UserFileNames[m_doc] = name;
}

void WordDocument::Reload() const
{
    // The cache is dropped before the reload, so after a failed reload nothing stale remains
    // either.
    m_state->Changed(m_doc);
    m_state->Backend->Reload(m_doc);
}

void WordDocument::Close(WordSaveChanges save) const
{
    // If Save throws, Close is not reached and the document stays in the list.
    if (save == WordSaveChanges::Save)
        m_state->Backend->Save(m_doc);
    m_state->Backend->Close(m_doc);
    // Forget runs only after Close succeeded; a failed Close keeps the document known to this
    // application.
    m_state->Forget(m_doc);
}

WordDocument WordDocuments::Adopt(const std::shared_ptr<WordState>& state, DocumentId id)
{
    // The new document becomes active, with the selection at its start.
    state->Documents.push_back(id);
    state->Active = id;
    state->SelectionAt = 0;
    if (state->Visible) {
        // Word is already shown: the new document goes to the user at once.
        state->Shown[id] = state->ShowToUser(id);
    }
    return WordDocument(state, id);
}

WordDocument WordDocuments::Open(const QString& path) const
{
    // Opened as the user's file, so a later Save writes to that path.
    return Adopt(m_state, m_state->Backend->OpenDocument(DocumentKind::Text, path, OpenAs::UserFile));
}

WordDocument WordDocuments::Add() const
{
    return Adopt(m_state, m_state->Backend->NewDocument(DocumentKind::Text));
}

WordDocument WordDocuments::Add(const QString& templatePath) const
{
    return Adopt(m_state, m_state->Backend->OpenDocument(DocumentKind::Text, templatePath, OpenAs::Template));
}

int WordDocuments::Count() const
{
    return static_cast<int>(m_state->Documents.size());
}

WordDocument WordDocuments::Item(int index) const
{
    if (index < 1 || index > Count())
        throw OfficeError(QString("Нет документа с номером %1.").arg(index));
    // Indexes follow the order of adoption, 1-based.
    return WordDocument(m_state, m_state->Documents[index - 1]);
}

// ---- selection and application

void WordSelection::TypeText(const QString& text) const
{
    if (m_state->Active == 0)
        throw OfficeError("Нет открытого документа.");
    const WordStory body = m_state->Body(m_state->Active);
    // The selection is clamped to the body length: at 10 with a body of 6 it types at 6, and after
    // "xy" the selection is 8.
    const int at = std::min(m_state->SelectionAt, int(m_state->Content(body).size()));
    m_state->Replace(body, at, at, text);
    m_state->SelectionAt = at + text.size();
}

void WordSelection::TypeParagraph() const
{
    TypeText("\r");
}

void WordSelection::EndKey(int unit) const
{
    // Only unit 6 is accepted; any other unit throws.
    if (unit != 6)
        throw OfficeError(QString("EndKey: единица %1 не поддерживается.").arg(unit));
    if (m_state->Active == 0)
        throw OfficeError("Нет открытого документа.");
    // The end is the content length, before the final mark, so the next TypeText types before it.
    m_state->SelectionAt = m_state->Content(m_state->Body(m_state->Active)).size();
}

WordApplication WordApplication::Create()
{
    return WordApplication(MakeOfficeBackend());
}

WordApplication::WordApplication(std::shared_ptr<OfficeBackend> backend)
    : m_state(std::make_shared<WordState>())
{
    // The state is created here, so every object made from this application shares it.
    m_state->Backend = std::move(backend);
}

WordDocuments WordApplication::Documents() const
{
    return WordDocuments(m_state);
}

WordDocument WordApplication::ActiveDocument() const
{
    if (m_state->Active == 0)
        throw OfficeError("Нет открытого документа.");
    return WordDocument(m_state, m_state->Active);
}

WordSelection WordApplication::Selection() const
{
    return WordSelection(m_state);
}

bool WordApplication::Visible() const
{
    return m_state->Visible;
}

void WordApplication::SetVisible(bool visible) const
{
    // False only clears the flag; documents already handed over stay with the user.
    m_state->Visible = visible;
    if (!visible)
        return;
    for (DocumentId doc : m_state->Documents) {
        // Already shown documents are skipped, so calling this twice hands nothing over the second
        // time.
        if (!m_state->Shown.contains(doc)) {
            // The cache of the document is dropped before the hand-over, because the user's copy
            // is read again from their file.
            m_state->Changed(doc);
            m_state->Shown[doc] = m_state->ShowToUser(doc);
        }
    }
}

void WordApplication::Quit() const
{
    // Iterates a copy because Forget removes entries from Documents.
    const auto documents = m_state->Documents;
    for (DocumentId doc : documents) {
        try {
            // Only OfficeError is swallowed; any other exception stops the loop, with the
            // remaining documents still open.
            m_state->Backend->Close(doc);
        } catch (const OfficeError&) {
            // A dead office has closed it already.
        }
        m_state->Forget(doc);
    }
    // With Visible false, documents added later are not handed over until SetVisible(true).
    m_state->Visible = false;
}

QString WordApplication::ShownFile(const WordDocument& doc) const
{
    auto it = m_state->Shown.find(doc.Id());
    // Empty for a document not handed over.
    return it == m_state->Shown.end() ? QString() : it->second;
}

} // namespace ortelan
