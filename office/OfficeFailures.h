#pragma once
// How a report or an export tells the user that it failed, wherever the failure came from (the office,
// the folder of the documents, the data): one box with the error icon and the title "Ошибка", the action
// that failed and one sentence on why. The office's own words are in "sys_err.log" by then (the office
// layer writes them where it catches them); they never reach the box.
#include <QString>

namespace ortelan {

// The error box: Action names what failed and ends in its separator ("Ошибка при формировании отчёта:\r"),
// Reason is the sentence for the user (an OfficeError's message, or the one picked for another failure).
void ShowActionFailure(const QString& Action, const QString& Reason);

// Before the office is asked for anything: whether the documents handed to the user can be stored in
// their folder. When not, the box names the folder and the reason, under Action, and false comes back.
[[nodiscard]] bool UserDocumentsFolderReady(const QString& Action);

} // namespace ortelan
