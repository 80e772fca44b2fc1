#pragma once
// The two font constants of the skinned dialog form: the face of its caption and label, and the point
// size of its label (the caption is two points larger).
#include <QString>

namespace ortelan {

inline const QString DefaultFontName = QStringLiteral("Verdana");
inline constexpr int DefaultFontSize = 10;

} // namespace ortelan
