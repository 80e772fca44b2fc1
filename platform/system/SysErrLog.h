#pragma once
// "sys_err.log": the program's one log, a line per failure that was caught and survived.
#include <QString>

namespace ortelan {

// Appends "<date and time> <ClassName> => <Message>" and a line break; the file is opened, created when
// missing, and closed for every line. A failure to write is not reported.
void AppendSysErrLog(const QString& ClassName, const QString& Message);

// Where the log goes: "sys_err.log" beside the executable when that folder is writable, otherwise in
// ~/.local/share/ortelan/, unless a test moved it.
[[nodiscard]] QString SysErrLogPath();
void SetSysErrLogPath(const QString& Path); // empty puts the default back

} // namespace ortelan
