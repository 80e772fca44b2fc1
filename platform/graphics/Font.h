#pragma once
// A font as the class library describes it (name, size in points, colour, style) and its Qt form.
#include "Argb.h"

#include <QFont>
#include <QString>
#include <QStringList>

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
// The installed families those names map onto, each once.
[[nodiscard]] QStringList SubstitutedFamilies();

// A read of the system's font configuration (its files and the font caches), handed to a worker. It
// needs no application object: done on a worker first thing in main, it overlaps the application's own
// start, and Qt's font database later finds the configuration loaded. fontconfig does not wait for a
// read under way: a thread that uses fonts meanwhile reads the whole configuration a second time (as
// long again as the first). So the read is announced on the thread that starts the worker, before the
// worker runs: from then on ToQFont waits until the worker has called Run(), or has dropped the object
// unrun.
class FontConfigLoad {
public:
    [[nodiscard]] static FontConfigLoad Announce();
    FontConfigLoad(FontConfigLoad&&) noexcept;
    FontConfigLoad& operator=(FontConfigLoad&&) = delete;
    ~FontConfigLoad();
    // Reads the configuration (unless it has been read) and lets the waiting threads go on.
    void Run();

private:
    FontConfigLoad() = default;
    void Finish();
    bool m_pending = false;
};

// Waits for an announced read of the font configuration that is still under way; returns at once when
// there is none. ToQFont calls it: every text this program measures or draws starts from there.
void AwaitFontConfig();

} // namespace ortelan::gfx
