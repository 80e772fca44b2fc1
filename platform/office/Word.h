#pragma once
// The Word-shaped object model: the members the program calls on "Word.Application", kept with Word's
// names, 1-based indexes and units (points, $00BBGGRR colours), on any OfficeBackend.
//
// Word-shaped text: a story's paragraphs are separated by '\r'; a cell's text ends with "\r\a" (the
// end-of-cell mark, one character position), the body's with '\r'; every inline picture is one
// kPictureChar. Ranges keep their positions: a range made before an edit of its story may point
// elsewhere afterwards, except the whole-story ranges (Cell.Range, Document.Range()), which follow.
// Every member throws OfficeError on failure. Objects are cheap handles; copies share state.
#include "OfficeBackend.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace ortelan {

struct WordState;
class WordDocument;
class WordRange;

class WordFont {
public:
    [[nodiscard]] int Color() const; // of the range's first character
    void SetColor(int wordColor) const;

private:
    friend class WordRange;
    explicit WordFont(std::shared_ptr<const WordRange> range) : m_range(std::move(range)) {}
    std::shared_ptr<const WordRange> m_range;
};

// A picture set as a character; an embedded object (a formula, a sheet) counts as one too and reads as
// the picture the document shows for it.
class WordInlineShape {
public:
    [[nodiscard]] WordRange Range() const;
    [[nodiscard]] QImage Picture() const;      // the picture's pixels, no clipboard involved
    [[nodiscard]] QByteArray PictureBytes() const; // PNG

private:
    friend class WordInlineShapes;
    WordInlineShape(std::shared_ptr<WordState> state, WordStory story, int position);
    std::shared_ptr<WordState> m_state;
    WordStory m_story;
    int m_position = 0;
};

class WordInlineShapes {
public:
    [[nodiscard]] int Count() const;
    [[nodiscard]] WordInlineShape Item(int index) const;

private:
    friend class WordRange;
    explicit WordInlineShapes(std::shared_ptr<const WordRange> range) : m_range(std::move(range)) {}
    std::shared_ptr<const WordRange> m_range;
};

class WordCharacters {
public:
    [[nodiscard]] int Count() const;
    [[nodiscard]] WordRange Item(int index) const;

private:
    friend class WordRange;
    explicit WordCharacters(std::shared_ptr<const WordRange> range) : m_range(std::move(range)) {}
    std::shared_ptr<const WordRange> m_range;
};

class WordParagraph {
public:
    [[nodiscard]] WordRange Range() const;

private:
    friend class WordParagraphs;
    explicit WordParagraph(std::shared_ptr<const WordRange> range) : m_range(std::move(range)) {}
    std::shared_ptr<const WordRange> m_range;
};

class WordParagraphs {
public:
    [[nodiscard]] int Count() const;
    [[nodiscard]] WordParagraph Item(int index) const;
    // A new empty paragraph after the range (at the end of its cell or of the document); returns it.
    WordParagraph Add() const;

private:
    friend class WordRange;
    explicit WordParagraphs(std::shared_ptr<const WordRange> range) : m_range(std::move(range)) {}
    std::shared_ptr<const WordRange> m_range;
};

class WordRange {
public:
    [[nodiscard]] QString Text() const;
    // Replaces the range's characters (a story's final mark stays); the range then covers the new text.
    void SetText(const QString& text);
    [[nodiscard]] int Start() const;
    [[nodiscard]] int End() const;
    [[nodiscard]] WordCharacters Characters() const;
    [[nodiscard]] WordParagraphs Paragraphs() const;
    [[nodiscard]] WordInlineShapes InlineShapes() const;
    [[nodiscard]] WordFont Font() const;
    // Word's Paste of a picture: the range is replaced by one inline picture, sized from the image's
    // resolution (96 dpi when it has none). The range then covers the picture.
    void PastePicture(const QImage& picture);

    [[nodiscard]] const WordStory& Story() const { return m_story; }

private:
    friend class WordDocument;
    friend class WordCell;
    friend class WordCharacters;
    friend class WordParagraphs;
    friend class WordParagraph;
    friend class WordInlineShapes;
    friend class WordInlineShape;
    friend class WordFont;
    friend class WordSelection;
    friend class WordTables;
    friend class WordBookmarks;
    WordRange(std::shared_ptr<WordState> state, WordStory story, int start, int end, bool whole);
    [[nodiscard]] QString Content() const;   // the story's content, from the application's cache
    [[nodiscard]] int StoryEnd() const;      // content length + 1 (the final mark)
    [[nodiscard]] std::pair<int, int> Bounds() const;
    [[nodiscard]] std::shared_ptr<const WordRange> Shared() const { return std::make_shared<const WordRange>(*this); }

    std::shared_ptr<WordState> m_state;
    WordStory m_story;
    int m_start = 0;
    int m_end = 0;
    bool m_whole = false;
};

class WordCell {
public:
    [[nodiscard]] WordRange Range() const;
    // Word's Cell.Merge(MergeTo): this cell and mergeTo, cells of one row, and those between them become
    // one cell holding their texts as paragraphs. The row then has fewer cells.
    void Merge(const WordCell& mergeTo) const;

private:
    friend class WordTable;
    WordCell(std::shared_ptr<WordState> state, WordStory story) : m_state(std::move(state)), m_story(story) {}
    std::shared_ptr<WordState> m_state;
    WordStory m_story;
};

class WordRows {
public:
    [[nodiscard]] int Count() const;
    void Add() const; // one row at the end

private:
    friend class WordTable;
    WordRows(std::shared_ptr<WordState> state, DocumentId doc, int table) : m_state(std::move(state)), m_doc(doc), m_table(table) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
    int m_table;
};

class WordColumn {
public:
    [[nodiscard]] double Width() const; // points
    void SetWidth(double points) const;

private:
    friend class WordColumns;
    WordColumn(std::shared_ptr<WordState> state, DocumentId doc, int table, int column)
        : m_state(std::move(state)), m_doc(doc), m_table(table), m_column(column) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
    int m_table;
    int m_column;
};

class WordColumns {
public:
    [[nodiscard]] int Count() const; // the cells of the widest row
    [[nodiscard]] WordColumn Item(int index) const;

private:
    friend class WordTable;
    WordColumns(std::shared_ptr<WordState> state, DocumentId doc, int table) : m_state(std::move(state)), m_doc(doc), m_table(table) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
    int m_table;
};

// Word's model of a table: each row has the cells it has (a merged cell is one), so rows may differ in
// length; Cell(row, column) fails for a cell that its row does not have, and for that cell alone.
// Column widths exist only while every row has the same cells (Word refuses them otherwise too).
class WordTable {
public:
    [[nodiscard]] WordRows Rows() const;
    [[nodiscard]] WordColumns Columns() const;
    [[nodiscard]] WordCell Cell(int row, int column) const;
    // Every cell's Word-shaped text (ending in "\r\a"), row by row, in one office call; each row as
    // long as its cells.
    [[nodiscard]] QList<QStringList> CellTexts() const;

private:
    friend class WordTables;
    WordTable(std::shared_ptr<WordState> state, DocumentId doc, int table) : m_state(std::move(state)), m_doc(doc), m_table(table) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
    int m_table;
};

class WordTables {
public:
    [[nodiscard]] int Count() const;
    [[nodiscard]] WordTable Item(int index) const; // in document order
    // Word's Tables.Add(range, rows, columns, DefaultTableBehavior, AutoFitBehavior): the table takes
    // the place of a range of the body. Behaviour 1 and auto-fit 0 (fixed widths) are what is built.
    WordTable Add(const WordRange& range, int rows, int columns, int defaultTableBehavior = 1,
                  int autoFitBehavior = 0) const;

private:
    friend class WordDocument;
    WordTables(std::shared_ptr<WordState> state, DocumentId doc) : m_state(std::move(state)), m_doc(doc) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
};

class WordFormField {
public:
    [[nodiscard]] QString Result() const;
    void SetResult(const QString& text) const;

private:
    friend class WordFormFields;
    WordFormField(std::shared_ptr<WordState> state, DocumentId doc, QString name)
        : m_state(std::move(state)), m_doc(doc), m_name(std::move(name)) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
    QString m_name;
};

// Form fields are reached through the bookmark of the same name that Word keeps for each of them.
// Names are found without regard to case, as Word finds them.
class WordFormFields {
public:
    [[nodiscard]] WordFormField Item(const QString& name) const;
    [[nodiscard]] bool Shaded() const;
    void SetShaded(bool shaded) const; // field shading is a view setting here: remembered only

private:
    friend class WordDocument;
    WordFormFields(std::shared_ptr<WordState> state, DocumentId doc) : m_state(std::move(state)), m_doc(doc) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
};

class WordBookmarks {
public:
    [[nodiscard]] bool Exists(const QString& name) const;
    void Add(const QString& name, const WordRange& range) const;

private:
    friend class WordDocument;
    WordBookmarks(std::shared_ptr<WordState> state, DocumentId doc) : m_state(std::move(state)), m_doc(doc) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
};

class WordWrapFormat {
public:
    [[nodiscard]] int Type() const; // Word's wdWrapType: 0 square, 3 top and bottom, 4 behind...
    void SetType(int type) const;

private:
    friend class WordShape;
    WordWrapFormat(std::shared_ptr<WordState> state, DocumentId doc, int shape) : m_state(std::move(state)), m_doc(doc), m_shape(shape) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
    int m_shape;
};

// A picture of the document. Every picture counts, inline ones included.
class WordShape {
public:
    [[nodiscard]] double Width() const; // points
    [[nodiscard]] double Height() const; // points
    // The height follows in proportion (Word's pictures keep their aspect ratio).
    void SetWidth(double points) const;
    [[nodiscard]] WordWrapFormat WrapFormat() const;
    // msoBringInFrontOfText (4) and msoSendBehindText (5) are honoured; the others keep the order.
    void ZOrder(int command) const;
    [[nodiscard]] bool BehindText() const;

private:
    friend class WordShapes;
    WordShape(std::shared_ptr<WordState> state, DocumentId doc, int shape) : m_state(std::move(state)), m_doc(doc), m_shape(shape) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
    int m_shape;
};

class WordShapes {
public:
    [[nodiscard]] int Count() const;
    [[nodiscard]] WordShape Item(int index) const;

private:
    friend class WordDocument;
    WordShapes(std::shared_ptr<WordState> state, DocumentId doc) : m_state(std::move(state)), m_doc(doc) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
};

enum class WordSaveChanges { DoNotSave = 0, Save = -1 };

class WordDocument {
public:
    [[nodiscard]] WordTables Tables() const;
    [[nodiscard]] WordRange Range() const;                  // the whole body
    [[nodiscard]] WordRange Range(int start, int end) const; // body positions
    [[nodiscard]] WordParagraphs Paragraphs() const;
    [[nodiscard]] WordBookmarks Bookmarks() const;
    [[nodiscard]] WordFormFields FormFields() const;
    [[nodiscard]] WordShapes Shapes() const;
    void Save() const; // in place, in the format it was loaded in
    void SaveAs(const QString& path) const; // format from the extension: .doc, .docx, .odt
    void Close(WordSaveChanges save = WordSaveChanges::DoNotSave) const;
    // A document handed to the user (WordApplication::SetVisible): read again from their file as it is
    // saved now; everything read of it before goes. Other documents stay as they are.
    void Reload() const;
    // The name the document is handed to the user under (SetVisible): what it holds, e.g. the test's
    // name; see UserDocumentFileName.
    void SetUserFileName(const QString& name) const;
    [[nodiscard]] DocumentId Id() const { return m_doc; }

private:
    friend class WordDocuments;
    friend class WordApplication;
    WordDocument(std::shared_ptr<WordState> state, DocumentId doc) : m_state(std::move(state)), m_doc(doc) {}
    std::shared_ptr<WordState> m_state;
    DocumentId m_doc;
};

class WordDocuments {
public:
    // A file the user chose: macros off, links not updated. It becomes the active document.
    WordDocument Open(const QString& path) const;
    WordDocument Add() const;                            // a new empty document
    WordDocument Add(const QString& templatePath) const; // a new document from a template
    [[nodiscard]] int Count() const;
    [[nodiscard]] WordDocument Item(int index) const;

private:
    friend class WordApplication;
    explicit WordDocuments(std::shared_ptr<WordState> state) : m_state(std::move(state)) {}
    static WordDocument Adopt(const std::shared_ptr<WordState>& state, DocumentId id);
    std::shared_ptr<WordState> m_state;
};

// Typing at the selection, which starts at the beginning of a new document.
class WordSelection {
public:
    void TypeText(const QString& text) const;
    void TypeParagraph() const;
    void EndKey(int unit = 6) const; // only wdStory (6): to the end of the document

private:
    friend class WordApplication;
    explicit WordSelection(std::shared_ptr<WordState> state) : m_state(std::move(state)) {}
    std::shared_ptr<WordState> m_state;
};

// One "Word.Application": its own documents, on the shared office. When the last handle to it (or to
// any of its objects) goes, its documents that were not shown to the user are closed unsaved.
class WordApplication {
public:
    [[nodiscard]] static WordApplication Create(); // on MakeOfficeBackend()
    explicit WordApplication(std::shared_ptr<OfficeBackend> backend);

    [[nodiscard]] WordDocuments Documents() const;
    [[nodiscard]] WordDocument ActiveDocument() const; // throws when no document is open
    [[nodiscard]] WordSelection Selection() const;
    [[nodiscard]] bool Visible() const;
    // True stores every document of this application (a new file each, in UserDocumentsFolder()) and
    // opens it with the desktop's default handler; the user's own office then has it. Nothing is saved
    // otherwise.
    void SetVisible(bool visible) const;
    // Closes the documents of this application without saving.
    void Quit() const;
    // The file a document was handed over in (SetVisible), empty before that.
    [[nodiscard]] QString ShownFile(const WordDocument& doc) const;

private:
    std::shared_ptr<WordState> m_state;
};

} // namespace ortelan
