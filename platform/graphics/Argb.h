#pragma once
// The two colour forms of the program and the one place where they are converted.
//  ARGB   $AARRGGBB: widget bodies, borders, fonts of widgets, the drawing routines.
//  TColor $00BBGGRR: class-library colour, red in the low byte: font colours, the 24-bit effects.
#include <QColor>

#include <cstdint>

namespace ortelan {

using ARGB = std::uint32_t;
using TColor = std::uint32_t;

[[nodiscard]] constexpr std::uint8_t AlphaOf(ARGB C) { return static_cast<std::uint8_t>(C >> 24); }
[[nodiscard]] constexpr std::uint8_t RedOf(ARGB C) { return static_cast<std::uint8_t>((C >> 16) & 255); }
[[nodiscard]] constexpr std::uint8_t GreenOf(ARGB C) { return static_cast<std::uint8_t>((C >> 8) & 255); }
[[nodiscard]] constexpr std::uint8_t BlueOf(ARGB C) { return static_cast<std::uint8_t>(C & 255); }

[[nodiscard]] constexpr ARGB MakeARGB(std::uint8_t A, std::uint8_t R, std::uint8_t G, std::uint8_t B)
{
    return (ARGB(A) << 24) | (ARGB(R) << 16) | (ARGB(G) << 8) | ARGB(B);
}

// Only the three low bytes of Color are read; a system colour (high byte set) is not translated.
[[nodiscard]] constexpr ARGB TColorToARGB(TColor Color, std::uint8_t Alpha)
{
    return MakeARGB(Alpha, static_cast<std::uint8_t>(Color & 255), static_cast<std::uint8_t>((Color >> 8) & 255),
                    static_cast<std::uint8_t>((Color >> 16) & 255));
}

// The class-library colour of an ARGB value; alpha is dropped.
[[nodiscard]] constexpr TColor ARGBToTColor(ARGB C)
{
    return TColor(RedOf(C)) | (TColor(GreenOf(C)) << 8) | (TColor(BlueOf(C)) << 16);
}

// Straight (not premultiplied) colour for QPainter pens and brushes.
[[nodiscard]] inline QColor ToQColor(ARGB C) { return QColor(RedOf(C), GreenOf(C), BlueOf(C), AlphaOf(C)); }
[[nodiscard]] inline ARGB FromQColor(const QColor& C)
{
    return MakeARGB(static_cast<std::uint8_t>(C.alpha()), static_cast<std::uint8_t>(C.red()),
                    static_cast<std::uint8_t>(C.green()), static_cast<std::uint8_t>(C.blue()));
}

} // namespace ortelan
