#pragma once
// Listing a folder, and where the program may write its own files.
#include <QString>
#include <QStringList>

#include <optional>

namespace ortelan {

// Bare names (no folder) of the entries of Dir that match the wildcard Mask ('*', '?', '[...]', matched
// without regard to case; "*.*" means every name), hidden and special files included, directories and
// "." and ".." left out, in the order the file system gives them. No list at all (std::nullopt) when the
// folder is missing or unreadable or nothing matches, not even "." or ".." (so Mask "*" on a folder that
// holds only sub-folders gives an empty list, not nullopt). Paths use '/'; Mask may itself hold a
// sub-folder part ("sub/*.txt").
[[nodiscard]] std::optional<QStringList> ListFiles(const QString& Dir, const QString& Mask);

// The folder of the executable (no trailing '/').
[[nodiscard]] QString ExeFolder();

// Where the program writes its own files (logs, result files): the executable's folder when it is
// writable, otherwise ~/.local/share/ortelan (created when missing). No trailing '/'.
[[nodiscard]] QString WritableDataFolder();

} // namespace ortelan
