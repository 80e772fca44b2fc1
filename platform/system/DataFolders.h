#pragma once
// Where the program lives and where it may write its own files.
#include <QString>

namespace ortelan {

// The folder of the executable (no trailing '/').
[[nodiscard]] QString ExeFolder();

// Where the program writes its own files (logs, result files): the executable's folder when it is
// writable, otherwise ~/.local/share/ortelan (created when missing). No trailing '/'.
[[nodiscard]] QString WritableDataFolder();

} // namespace ortelan
