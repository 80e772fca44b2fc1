#pragma once
// Version text of an executable. Linux executables carry no version resource: the running program's
// version is the project version built into it.
#include <QString>

namespace ortelan {

// "Major.Minor.Release.Build" in decimal. For "" (or a name of the running executable) the version built
// into this program, e.g. "0.1.0.0" for the project version 0.1.0; for any other file, a missing one
// included, "0.0.0.0". Raises nothing.
[[nodiscard]] QString GetFileVersionStr(const QString& FileName);

// A dotted version of one to four decimal numbers (each 0..65535) as the four-part text, missing parts
// 0: "0.1.0" gives "0.1.0.0", "1.0.0.48" stays. Anything else gives "0.0.0.0".
[[nodiscard]] QString FourPartVersion(const QString& Version);

} // namespace ortelan
