#pragma once
// The report commands' parts that stand on their own: where the templates lie, and the group progress
// sheet built from its query (the commands themselves are TForm1's handlers, Reports.cpp).
#include "office/uExcel.h" // TConst

#include <QString>

#include <span>

namespace ortelan {

class TDataSet;

// The folder the report templates are found in: the executable's, unless a test moved it.
[[nodiscard]] QString ReportTemplatesFolder();
void SetReportTemplatesFolder(const QString& Folder); // empty puts the default back

// The group progress sheet from the opened sheet query ("id_account", "ses_num", "dname", "full_name",
// "mark") and the named values "FacName" and "GrpName": a new workbook, handed to the user. A failure
// closes the half-built workbook unsaved and raises.
void FillGroupSheet(TDataSet& Query, std::span<const TConst> Params);

} // namespace ortelan
