#pragma once
// Excel template reports: a workbook template whose first column holds one control cell per row (plain
// rows filled from named values, table rows repeated per query record, group and summary rows, repeated
// blocks, "<END>") is turned into a filled workbook and handed to the user. Also the named value TConst
// that every report command passes.
#include <QString>
#include <QVariant>

#include <span>
#include <vector>

namespace ortelan {

class TADOQuery;

// A named value of a report.
struct TConst {
    QString Name;
    QVariant Value; // invalid (null), number, date or text
};

// The value of the last element named Name (Latin letters compared without case); null when none.
[[nodiscard]] QVariant FindParam(std::span<const TConst> Params, const QString& Name);

// Builds the report from TemplateFile. The queries are open and on their first record; they are moved
// forward and may be closed. With KeepOpen the finished workbook is handed to the user's office;
// otherwise its print preview is. A missing template, or one the office reads and finds no workbook in,
// shows the error window and starts no report. Any other failure (an office that stops or cannot start
// among them, at its first failing call) closes the half-built workbook unsaved and leaves as an
// exception for the caller to show; nothing else of the office is touched. The workbook reaches the user as a file named
// DocumentName (what it holds; the template's name when empty).
void ExcelReport(const QString& TemplateFile, const std::vector<TADOQuery*>& Queries,
                 std::span<const TConst> Params, bool KeepOpen, const QString& DocumentName = {});

} // namespace ortelan
