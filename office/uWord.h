#pragma once
// Word template filling: a new document from a Word template gets the named values in its form fields
// and the records of data sets in every table whose row starts with an "#OUTINFO=" marker, then goes to
// the user. Every step is traced in "word.log" beside the executable.
#include "uExcel.h" // TConst

#include <QString>

#include <span>
#include <vector>

namespace ortelan {

class TDataSet;

// Fills TemplateFile. Marked tables take their records from DataSets (numbered from 1), each data set
// walked from its first record and left on the record it was on. A missing template or one the office
// cannot open raises before any office document stays open; so does an office that stops during the
// report (OfficeFailure::Stopped), at its first failing call. Other failures are shown and logged, and
// the rest of the document is still filled. The filled document reaches the user as a file named DocumentName
// (what it holds; the template's name when empty).
void WordReport(const QString& TemplateFile, const std::vector<TDataSet*>& DataSets, std::span<const TConst> Fields,
                const QString& DocumentName = {});

// The log file's path: "word.log" in the folder of the executable.
[[nodiscard]] QString WordLogPath();

} // namespace ortelan
