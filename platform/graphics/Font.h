#pragma once
// A font as the class library describes it (name, size in points, colour, style) and its Qt form.
#include "Argb.h"

#include <QFont>
#include <QString>

namespace ortelan::gfx {

// Style bits of a font.
namespace FontStyle {
inline constexpr unsigned Bold = 1;
inline constexpr unsigned Italic = 2;
inline constexpr unsigned Underline = 4;
inline constexpr unsigned StrikeOut = 8;
} // namespace FontStyle

struct FontSpec {
    QString Name = QStringLiteral("MS Sans Serif");
    int Size = 8;          // points
    TColor Color = 0;      // class-library colour $00BBGGRR
    unsigned Style = 0;    // FontStyle bits

    // Em height in pixels at 96 dots per inch: Size * 96 / 72 rounded half away from zero, as the
    // class library turns points into a character height.
    [[nodiscard]] int PixelSize() const;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The Qt font of Spec with its pixel size; names go through the substitutions below.
[[nodiscard]] QFont ToQFont(const FontSpec& Spec);

// Maps the names the program uses (Verdana, Tahoma, Arial, Trebuchet MS, MS Sans Serif) onto installed
// families (DejaVu, Liberation). Call once at start, before the first text is measured; calling again
// changes nothing.
void InstallFontSubstitutions();

// Reads the system's font configuration (its files and the font caches) unless it has been read. It
// needs no application object and may run on any thread: done on a worker first thing in main, it
// overlaps the application's own start, and Qt's font database later finds the configuration loaded.
void LoadFontConfig();

} // namespace ortelan::gfx
