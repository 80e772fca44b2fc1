#pragma once
// Listing a folder; where the program may write its own files comes from the platform layer.
#include "platform/system/DataFolders.h"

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

} // namespace ortelan
