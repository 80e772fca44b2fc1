/*
 * Declares UnoOffice, which implements the OfficeBackend interface over LibreOffice's UNO API. The
 * members cover opening, saving and showing documents, Word-style story text and formatting,
 * document tables, bookmarks, shapes, and spreadsheet books and ranges. Documents are addressed by
 * DocumentId. The spreadsheet members take a SheetRange and are implemented in UnoCalc.cpp, where
 * Excel's units and constants are converted to Calc's.
 */
#pragma once
// Internal: the OfficeBackend on LibreOffice. Each member runs its work on the session's worker thread.
#include "OfficeBackend.h"

namespace ortelan::uno_detail {

// Marked final, so no further subclass can change how these members reach the office session.
class UnoOffice final : public OfficeBackend {
public:
    DocumentId NewDocument(DocumentKind kind) override;
    DocumentId OpenDocument(DocumentKind kind, const QString& path, OpenAs how) override;
    void Save(DocumentId doc) override;
    void SaveAs(DocumentId doc, const QString& path) override;
    void Close(DocumentId doc) override;
    QString ShowToUser(DocumentId doc, const QString& fileName) override;
    void Reload(DocumentId doc) override;
    // The story members take a WordStory plus start and end positions rather than a DocumentId.
    // The story value itself picks the text they work on.
    QString StoryText(const WordStory& story) override;
    void ReplaceText(const WordStory& story, int start, int end, const QString& text) override;
    void InsertPicture(const WordStory& story, int start, int end, const QByteArray& image, double widthPoints, double heightPoints) override;
    QByteArray PictureAt(const WordStory& story, int position) override;
    void SetFontColor(const WordStory& story, int start, int end, int wordColor) override;
    int FontColor(const WordStory& story, int position) override;
    // Table members number tables and their rows and columns with plain ints within one document.
    // The width here is in points, unlike the SheetRange overload of ColumnWidth further down.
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
    // Sheet numbers count from 1. Sheet 0, or a number above the book's sheet count, raises
    // OfficeError.
    int SheetCount(DocumentId book) override;
    QString SheetName(DocumentId book, int sheet) override;
    // Returns six texts: the header's left, centre and right parts, then the footer's. A part that
    // is switched off gives three empty texts.
    QStringList PageHeaderFooter(DocumentId book, int sheet) override;
    QList<QVariantList> Values(const SheetRange& range) override;
    void SetValues(const SheetRange& range, const QList<QVariantList>& values) override;
    QString DisplayText(const SheetRange& cell) override;
    void InsertCells(const SheetRange& range) override;
    void DeleteCells(const SheetRange& range) override;
    void CopyCells(const SheetRange& source, const SheetRange& destination) override;
    void Merge(const SheetRange& range, bool merge) override;
    bool IsMerged(const SheetRange& range) override;
    // Sheet column widths are in characters of '0', and row heights are in points. Only the first
    // column or row of the range is read.
    double ColumnWidth(const SheetRange& range) override;
    void SetColumnWidth(const SheetRange& range, double width) override;
    double RowHeight(const SheetRange& range) override;
    void SetRowHeight(const SheetRange& range, double points) override;
    void AutoFit(const SheetRange& range) override;
    // Alignment values are the Excel constants that UnoCalc.cpp maps to Calc justification. The
    // setters throw OfficeError for any other value.
    int HorizontalAlignment(const SheetRange& range) override;
    void SetHorizontalAlignment(const SheetRange& range, int value) override;
    int VerticalAlignment(const SheetRange& range) override;
    void SetVerticalAlignment(const SheetRange& range, int value) override;
    bool WrapText(const SheetRange& range) override;
    void SetWrapText(const SheetRange& range, bool wrap) override;
    // Degrees of text rotation. The setter accepts -90 to 90, and the getter folds angles above
    // 180 into negatives.
    int Orientation(const SheetRange& range) override;
    void SetOrientation(const SheetRange& range, int degrees) override;
};

} // namespace ortelan::uno_detail
