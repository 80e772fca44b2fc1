#pragma once
// An in-memory office behind the same interface as LibreOffice, for unit tests of code that drives
// Word and Excel. It keeps the contract of OfficeBackend (the same contract tests run against both);
// differences that tests must know:
// * Files live in the fake's own memory, by absolute path: SaveAs then Open of the same path
//   round-trips, but a file on disk cannot be opened and nothing is written to disk.
// * ShowToUser hands the opener a path in UserDocumentsFolder() (no file is written there), named as
//   the caller asked, with " (2)" when the fake or the disk has that name already; ShownFiles lists them.
//   The user edits such a file as they would: opened by path in another application, saved. The handed
//   document is read from the fake's file from then on, as LibreOffice reads the user's file.
// * Documents as users make them can be built: merged cells (WordCell::Merge), embedded objects
// (InsertObject); bookmark names are found ignoring case, as in Word and in LibreOffice.
// * A file opens only as the format its extension names, as LibreOffice is asked to open it: one stored
//   under another format's extension, or put in as raw bytes (PutDamagedFile), is refused.
// * Formats of whole rows or columns apply to the cells that hold something; AutoFit makes a column as
//   wide as its longest shown text plus one character.
#include "OfficeBackend.h"

#include <QStringList>

#include <map>
#include <set>
#include <memory>

namespace ortelan {

class FakeOffice final : public OfficeBackend {
public:
    FakeOffice();
    ~FakeOffice() override;

    // Puts a file into the fake's memory, as if it lay on disk: a document made by the fake earlier.
    // Tests use SaveAs for that; this copies one stored file to another path.
    void CopyFile(const QString& from, const QString& to);
    [[nodiscard]] bool HasFile(const QString& path) const;
    [[nodiscard]] QStringList ShownFiles() const { return m_shown; }
    // A file whose bytes are no document (a damaged one): the fake keeps it only to refuse opening it.
    void PutDamagedFile(const QString& path);
    // Sheet reads so far (a block of values or one cell's text, each one office call).
    [[nodiscard]] int CellReads() const { return m_cellReads; }
    // As if the office died: every open document is lost and the next call fails once; later calls on
    // the lost documents fail as calls on a dead office do (OfficeFailure::Stopped). A document handed
    // to the user is read from their file again.
    void SimulateCrash();
    // The office dies in the calls-th call from now (1: the next one) that makes, opens or uses a
    // document, before that call is done; 0 takes back a crash still to come.
    void CrashAtCall(int calls);
    // An embedded object (a formula, a sheet) set as one character in place of [start, end), shown as
    // the given picture: it reads back as that picture, as LibreOffice gives an object's replacement
    // image.
    void InsertObject(const WordStory& story, int start, int end, const QByteArray& shownPicture,
                      double widthPoints, double heightPoints);

    DocumentId NewDocument(DocumentKind kind) override;
    DocumentId OpenDocument(DocumentKind kind, const QString& path, OpenAs how) override;
    void Save(DocumentId doc) override;
    void SaveAs(DocumentId doc, const QString& path) override;
    void Close(DocumentId doc) override;
    QString ShowToUser(DocumentId doc, const QString& fileName) override;
    void Reload(DocumentId doc) override;
    QString StoryText(const WordStory& story) override;
    void ReplaceText(const WordStory& story, int start, int end, const QString& text) override;
    void InsertPicture(const WordStory& story, int start, int end, const QByteArray& image, double widthPoints,
                       double heightPoints) override;
    QByteArray PictureAt(const WordStory& story, int position) override;
    void SetFontColor(const WordStory& story, int start, int end, int wordColor) override;
    int FontColor(const WordStory& story, int position) override;
    int TableCount(DocumentId doc) override;
    int TableRows(DocumentId doc, int table) override;
    int TableColumns(DocumentId doc, int table) override;
    void AddTableRow(DocumentId doc, int table) override;
    double ColumnWidth(DocumentId doc, int table, int column) override;
    void SetColumnWidth(DocumentId doc, int table, int column, double points) override;
    void MergeCells(DocumentId doc, int table, int row, int firstColumn, int lastColumn) override;
    int AddTable(DocumentId doc, int start, int end, int rows, int columns) override;
    QList<QStringList> TableTexts(DocumentId doc, int table) override;
    QStringList RowTexts(DocumentId doc, int table, int row) override;
    bool BookmarkExists(DocumentId doc, const QString& name) override;
    void AddBookmark(const WordStory& story, int start, int end, const QString& name) override;
    QString BookmarkText(DocumentId doc, const QString& name) override;
    void SetBookmarkText(DocumentId doc, const QString& name, const QString& text) override;
    int ShapeCount(DocumentId doc) override;
    double ShapeWidth(DocumentId doc, int shape) override;
    double ShapeHeight(DocumentId doc, int shape) override;
    void SetShapeWidth(DocumentId doc, int shape, double points) override;
    ShapeWrap ShapeWrapType(DocumentId doc, int shape) override;
    void SetShapeWrapType(DocumentId doc, int shape, ShapeWrap wrap) override;
    bool ShapeBehindText(DocumentId doc, int shape) override;
    void SetShapeBehindText(DocumentId doc, int shape, bool behind) override;
    int SheetCount(DocumentId book) override;
    QString SheetName(DocumentId book, int sheet) override;
    QStringList PageHeaderFooter(DocumentId book, int sheet) override;
    QList<QVariantList> Values(const SheetRange& range) override;
    void SetValues(const SheetRange& range, const QList<QVariantList>& values) override;
    QString DisplayText(const SheetRange& cell) override;
    void InsertCells(const SheetRange& range) override;
    void DeleteCells(const SheetRange& range) override;
    void CopyCells(const SheetRange& source, const SheetRange& destination) override;
    void Merge(const SheetRange& range, bool merge) override;
    bool IsMerged(const SheetRange& range) override;
    double ColumnWidth(const SheetRange& range) override;
    void SetColumnWidth(const SheetRange& range, double width) override;
    double RowHeight(const SheetRange& range) override;
    void SetRowHeight(const SheetRange& range, double points) override;
    void AutoFit(const SheetRange& range) override;
    int HorizontalAlignment(const SheetRange& range) override;
    void SetHorizontalAlignment(const SheetRange& range, int value) override;
    int VerticalAlignment(const SheetRange& range) override;
    void SetVerticalAlignment(const SheetRange& range, int value) override;
    bool WrapText(const SheetRange& range) override;
    void SetWrapText(const SheetRange& range, bool wrap) override;
    int Orientation(const SheetRange& range) override;
    void SetOrientation(const SheetRange& range, int degrees) override;

    struct Document; // the model, in the .cpp

private:
    Document& Doc(DocumentId id, DocumentKind kind);
    Document& Live(DocumentId id); // of either kind
    // The stored file as a new open document of that id; refused as OpenDocument refuses it.
    std::shared_ptr<Document> FromFile(DocumentKind kind, const QString& path, DocumentId id) const;
    bool DiesNow();                // counts a call towards CrashAtCall's crash
    void StartsDocument();         // the start of a new or opened document
    std::map<DocumentId, std::shared_ptr<Document>> m_open;
    std::map<QString, std::shared_ptr<Document>> m_files; // by file name
    QStringList m_shown;
    std::map<DocumentId, std::pair<QString, DocumentKind>> m_handed; // the user's file of each handed document
    std::set<DocumentId> m_unread; // handed documents to be read from their files at their next use
    DocumentId m_nextId = 1;
    int m_nextShape = 1;
    bool m_crashed = false;
    int m_crashCountdown = 0;
    std::set<DocumentId> m_lost;
    int m_cellReads = 0;
};

} // namespace ortelan
