#pragma once
// What a user is told about a failure that was caught. The database driver's own text (often English,
// sometimes naming tables and columns) is written to "sys_err.log" and never shown; the user gets a short
// Russian sentence chosen by the kind of failure. Our own exceptions (the office layer's, the program's)
// already carry such a sentence and are shown as they are.
#include <QString>

#include <exception>

namespace ortelan {

// The sentence to show for E. Where names the place for the log line ("TForm1.DeleteGroup").
[[nodiscard]] QString UserErrorText(const std::exception& E, const QString& Where);

} // namespace ortelan
