#pragma once
// The flat interface under the Word- and Excel-shaped object models (Word.h, Excel.h). Two backends
// implement it: LibreOffice through UNO (UnoOffice.h) and an in-memory fake (FakeOffice.h). Everything
// Word- or Excel-shaped (1-based indexes, paragraphs, characters, addresses, units) is done once, above
// this interface, so both backends keep to one simple contract:
//
// * A story is the text of the document body or of one table cell. Its content is Word's text without
//   the story's final mark: paragraphs are separated by '\r', an inline picture is one kPictureChar.
//   In the body a table stands as its own Word text (each cell's text + "\r\a", each row + "\r\a"), and
//   the paragraph before a table keeps its '\r'. Positions are 0-based offsets into that content.
// * Sheet ranges are 1-based and inclusive.
// * Every failure is an OfficeError with a message that can be shown to the user.
// * A table row holds the cells it has: a merged cell is one cell, so rows may differ in length.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace ortelan {

// What an office failure says about the office and the document.
enum class OfficeFailure {
    Call,    // one call failed; the office goes on and so may the work
    Stopped, // the office stopped (it died, was stopped when it hung, or could not be started): every
             // document it had open is lost, nothing further of the work can succeed, and the whole
             // action may be tried again on a new office
    BadFile, // the office read a file and found in it no document of the kind asked for
};

// A failure of the office or of an office call; what() is UTF-8 text fit for a message box: a short
// Russian sentence on what failed. The office's own text, when there was one, is kept apart in Detail()
// (and written to "sys_err.log" where the failure was caught); it never reaches the message.
class OfficeError : public std::runtime_error {
public:
    explicit OfficeError(const QString& message, OfficeFailure failure = OfficeFailure::Call);
    OfficeError(const QString& message, const QString& detail, OfficeFailure failure = OfficeFailure::Call);
    [[nodiscard]] QString Message() const { return QString::fromUtf8(what()); }
    [[nodiscard]] QString Detail() const { return m_detail; }
    [[nodiscard]] OfficeFailure Failure() const { return m_failure; }

private:
    QString m_detail;
    OfficeFailure m_failure = OfficeFailure::Call;
};

// Whether E is an office failure of that kind.
[[nodiscard]] bool IsOfficeFailure(const std::exception& E, OfficeFailure Failure);

// The sentence for an office that died under the work.
[[nodiscard]] QString OfficeDiedMessage();

// The document was stored for the user but the desktop has no program to open it with: not a failure of
// the document, which the user finds at Path().
class DocumentNotOpened : public OfficeError {
public:
    explicit DocumentNotOpened(const QString& path);
    [[nodiscard]] QString Path() const { return m_path; }

private:
    QString m_path;
};

// A document stored for the user that no desktop program opened is there all the same: the user is told,
// as information, where it is rather than that it failed. What names the document ("Отчёт", "Документ").
void TellDocumentNotOpened(const DocumentNotOpened& e, const QString& what);

// The character that stands for an inline picture in Word-shaped text.
inline constexpr char16_t kPictureChar = 0x0001;
// Word's end-of-cell mark follows a cell's last '\r'.
inline constexpr char16_t kCellEndChar = 0x0007;

// A value as a sheet cell keeps it: numbers and booleans as a double (true is 1), everything else as
// text (a text beginning with '=' stays text); an empty text or no value is an empty cell (invalid).
[[nodiscard]] QVariant SheetCellValue(const QVariant& value);

using DocumentId = int;

// Which text a Word range lies in: the body (Table == 0) or cell (Row, Column) of table Table, all 1-based.
struct WordStory {
    DocumentId Document = 0;
    int Table = 0;
    int Row = 0;
    int Column = 0;
    friend bool operator==(const WordStory&, const WordStory&) = default;
};

// A block of sheet cells, 1-based and inclusive; whole rows or whole columns when flagged.
struct SheetRange {
    DocumentId Book = 0;
    int Sheet = 1;
    int Top = 1;
    int Left = 1;
    int Bottom = 1;
    int Right = 1;
    bool WholeRows = false;
    bool WholeColumns = false;
};

enum class DocumentKind { Text, Sheet };

// Where a document comes from when it is opened.
enum class OpenAs {
    UserFile, // a file the user chose: opened in place, no macros, no link updates
    Template, // a new untitled document made from the file, which stays untouched
};

enum class ShapeWrap { Square = 0, Tight = 1, Through = 2, TopBottom = 3, Behind = 4, InFront = 5, Inline = 7 };

// Word-shaped colour: $00BBGGRR, and Word's "automatic".
inline constexpr int kWordAutomaticColor = -16777216;

class OfficeBackend {
public:
    virtual ~OfficeBackend() = default;

    // ---- documents of both kinds
    virtual DocumentId NewDocument(DocumentKind kind) = 0;
    // The file is read as the format its extension names (OfficeFormatFor); a file that does not load as
    // that format is refused (FileNotOfFormat), whatever else it might be read as.
    virtual DocumentId OpenDocument(DocumentKind kind, const QString& path, OpenAs how) = 0;
    // Stores the document where it was loaded from (a template's copy has no place: error).
    virtual void Save(DocumentId doc) = 0;
    // Stores a copy in the format named by the file's extension (.doc .docx .odt .xls .xlsx .ods).
    virtual void SaveAs(DocumentId doc, const QString& path) = 0;
    // Closes without storing anything. Unknown ids are ignored.
    virtual void Close(DocumentId doc) = 0;
    // Stores the document into a new file in UserDocumentsFolder(), named by UserDocumentFileName(fileName,
    // ...) and never over an existing file, and hands it to the desktop's default handler
    // (SetDocumentOpener). From then on the document is read from that file as the user saves it: the
    // next read loads it, and so does Reload. A document stored but not opened raises DocumentNotOpened.
    virtual QString ShowToUser(DocumentId doc, const QString& fileName) = 0;
    // A document handed to the user: their file is read again now, as it is saved at this moment, on a
    // new office when ours died meanwhile; what was loaded of it before goes. The file is read without
    // taking a lock of ours beside it, and whatever lock the user's own office keeps there is left alone.
    // Any other document stays as it is.
    virtual void Reload(DocumentId doc) = 0;

    // ---- Word: stories
    virtual QString StoryText(const WordStory& story) = 0;
    // Replaces [start, end) with text; '\r' in text starts a new paragraph.
    virtual void ReplaceText(const WordStory& story, int start, int end, const QString& text) = 0;
    // Replaces [start, end) with one inline picture (encoded image bytes, e.g. PNG).
    virtual void InsertPicture(const WordStory& story, int start, int end, const QByteArray& image,
                               double widthPoints, double heightPoints) = 0;
    // The picture at a kPictureChar position, as PNG bytes; for an embedded object (a formula, a sheet)
    // the picture the document shows for it.
    virtual QByteArray PictureAt(const WordStory& story, int position) = 0;
    virtual void SetFontColor(const WordStory& story, int start, int end, int wordColor) = 0;
    virtual int FontColor(const WordStory& story, int position) = 0;

    // ---- Word: tables (1-based, in document order)
    virtual int TableCount(DocumentId doc) = 0;
    virtual int TableRows(DocumentId doc, int table) = 0;
    // The cell count of the widest row.
    virtual int TableColumns(DocumentId doc, int table) = 0;
    // A row at the end shaped like the last one (merged cells stay merged).
    virtual void AddTableRow(DocumentId doc, int table) = 0;
    // Column widths exist only while every row has the same cells; otherwise these throw, as in Word.
    virtual double ColumnWidth(DocumentId doc, int table, int column) = 0;
    virtual void SetColumnWidth(DocumentId doc, int table, int column, double points) = 0;
    // Cells first..last of a row become one cell, holding their texts as paragraphs.
    virtual void MergeCells(DocumentId doc, int table, int row, int firstColumn, int lastColumn) = 0;
    // Inserts a table in place of body [start, end); returns its 1-based index.
    virtual int AddTable(DocumentId doc, int start, int end, int rows, int columns) = 0;
    // Every cell's story content of a table, row by row, in one call; each row as long as its cells.
    virtual QList<QStringList> TableTexts(DocumentId doc, int table) = 0;
    // The same for one row.
    virtual QStringList RowTexts(DocumentId doc, int table, int row) = 0;

    // ---- Word: bookmarks and form fields (a form field is reached through its bookmark). Names are
    // matched without regard to case, as Word matches them.
    virtual bool BookmarkExists(DocumentId doc, const QString& name) = 0;
    virtual void AddBookmark(const WordStory& story, int start, int end, const QString& name) = 0;
    virtual QString BookmarkText(DocumentId doc, const QString& name) = 0;
    virtual void SetBookmarkText(DocumentId doc, const QString& name, const QString& text) = 0;

    // ---- Word: shapes (every picture of the document, in drawing order)
    virtual int ShapeCount(DocumentId doc) = 0;
    virtual double ShapeWidth(DocumentId doc, int shape) = 0;
    virtual double ShapeHeight(DocumentId doc, int shape) = 0;
    // The height follows in proportion: a picture keeps its aspect, as Word's pictures do.
    virtual void SetShapeWidth(DocumentId doc, int shape, double points) = 0;
    virtual ShapeWrap ShapeWrapType(DocumentId doc, int shape) = 0;
    virtual void SetShapeWrapType(DocumentId doc, int shape, ShapeWrap wrap) = 0;
    virtual bool ShapeBehindText(DocumentId doc, int shape) = 0;
    virtual void SetShapeBehindText(DocumentId doc, int shape, bool behind) = 0;

    // ---- Excel: sheets and cells
    // A new book's sheets are named as a Russian office names them ("Лист1"), and its pages carry no
    // header or footer.
    virtual int SheetCount(DocumentId book) = 0;
    virtual QString SheetName(DocumentId book, int sheet) = 0;
    // The texts the sheet's printed pages show in their header (left, centre, right), then in their
    // footer; empty texts where the page style has no header or footer.
    virtual QStringList PageHeaderFooter(DocumentId book, int sheet) = 0;
    // Values row by row: QString for texts, double for numbers, null for empty cells.
    virtual QList<QVariantList> Values(const SheetRange& range) = 0;
    // Writes a block from its top-left cell; texts are always stored as texts, never as formulas.
    virtual void SetValues(const SheetRange& range, const QList<QVariantList>& values) = 0;
    // The text a cell shows.
    virtual QString DisplayText(const SheetRange& cell) = 0;
    virtual void InsertCells(const SheetRange& range) = 0; // rows/columns, or cells shifted down
    virtual void DeleteCells(const SheetRange& range) = 0; // rows/columns, or cells shifted up
    // Contents and formats; row heights too when the source spans whole rows (or an .xls sheet's 256
    // columns), column widths when it spans whole columns.
    virtual void CopyCells(const SheetRange& source, const SheetRange& destination) = 0;
    virtual void Merge(const SheetRange& range, bool merge) = 0;
    virtual bool IsMerged(const SheetRange& range) = 0;
    virtual double ColumnWidth(const SheetRange& range) = 0;  // Excel's units: characters of '0'
    virtual void SetColumnWidth(const SheetRange& range, double width) = 0;
    virtual double RowHeight(const SheetRange& range) = 0;    // points
    virtual void SetRowHeight(const SheetRange& range, double points) = 0;
    virtual void AutoFit(const SheetRange& range) = 0;
    // Excel's constants: -4131 left, -4108 centre, -4152 right, 1 general; -4160 top, -4107 bottom.
    virtual int HorizontalAlignment(const SheetRange& range) = 0;
    virtual void SetHorizontalAlignment(const SheetRange& range, int value) = 0;
    virtual int VerticalAlignment(const SheetRange& range) = 0;
    virtual void SetVerticalAlignment(const SheetRange& range, int value) = 0;
    virtual bool WrapText(const SheetRange& range) = 0;
    virtual void SetWrapText(const SheetRange& range, bool wrap) = 0;
    virtual int Orientation(const SheetRange& range) = 0; // degrees, -90 .. 90
    virtual void SetOrientation(const SheetRange& range, int degrees) = 0;
};

// The backend that a new Word or Excel application object uses. By default the process-wide LibreOffice
// session; tests set a fake. Passing nullptr restores the default.
using OfficeBackendFactory = std::function<std::shared_ptr<OfficeBackend>()>;
void SetOfficeBackendFactory(OfficeBackendFactory factory);
[[nodiscard]] std::shared_ptr<OfficeBackend> MakeOfficeBackend();

// How a stored document is handed to the user: QDesktopServices::openUrl by default. Tests replace it
// so that nothing is launched. Passing nullptr restores the default.
using DocumentOpener = std::function<bool(const QUrl&)>;
void SetDocumentOpener(DocumentOpener opener);
bool OpenDocumentForUser(const QUrl& url);

// The office's format (LibreOffice's filter name) that a file's extension names for a document of the
// kind: "MS Word 97" for ".doc", "MS Excel 97" for ".xls" and so on; empty when it names none.
[[nodiscard]] QString OfficeFormatFor(const QString& path, DocumentKind kind);
// The error for a file that does not load as the format its extension names (or names none).
[[nodiscard]] OfficeError FileNotOfFormat(const QString& path, DocumentKind kind);

// The file name a document handed to the user is stored under: name (what the document holds, e.g.
// "Ведомость успеваемости ЮР-26") with the characters a file name cannot hold replaced, cut to a length
// every file system takes, and ending in an extension of the document's kind: name's own, else that of
// the file the document was made from (sourcePath, may be empty), else .docx or .xlsx. An empty name
// falls back to sourcePath's name, then to "Документ" or "Книга".
[[nodiscard]] QString UserDocumentFileName(const QString& name, DocumentKind kind, const QString& sourcePath);

// Where documents handed to the user are stored: a folder of the program's own ("Ortelan") in the
// user's documents folder, so that a plain Save by the user keeps their work. Tests move it; an
// empty path puts the default back.
[[nodiscard]] QString UserDocumentsFolder();
void SetUserDocumentsFolder(const QString& folder);
// Why documents cannot be stored in UserDocumentsFolder(), naming the folder and the reason ("Нет прав на
// запись в папку «…»."); empty when they can. The folder is made when missing and a file is written there
// and removed: its rights alone do not tell (a read-only disk, an administrator's rule). The system's own
// words go to "sys_err.log".
[[nodiscard]] QString UserDocumentsFolderFailure();
// A file name in UserDocumentsFolder() (created when missing) that no file has yet: "name.ext", then
// "name (2).ext" and so on; taken, when given, names paths that count as existing too.
[[nodiscard]] QString NewUserDocumentPath(const QString& fileName,
                                          const std::function<bool(const QString&)>& taken = {});

} // namespace ortelan
