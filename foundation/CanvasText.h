#pragma once
// Text on a canvas for the dialog forms: wrapping at a number of characters (measured and drawn line by
// line), wrapping at a width in pixels, and two renderers that draw anti-aliased text and a blurred glow
// or shadow of a text on any canvas in the canvas font's colour. The renderers work at three times the
// font size or blur a mask on every call: callers cache what they draw.
#include "platform/graphics/Bitmap.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ortelan {

// Inserts BreakStr so that no line grows past MaxCol characters where a break character allows: a line
// is cut after the last break character that still fits (the character stays at the line's end). A word
// longer than MaxCol is left whole: its line runs on to the next break character. Line ends already in
// Line (CR LF, CR, LF) are kept and start a new count.
[[nodiscard]] QString WrapText(const QString& Line, const QString& BreakStr, const QList<QChar>& BreakChars,
                               int MaxCol);

// The lines of Text wrapped at MaxCol characters, breaking after tab, blank, "-" or "." (the three
// routines below agree on them).
[[nodiscard]] QStringList WrappedLines(const QString& Text, std::uint16_t MaxCol);
[[nodiscard]] int WrappedLineCount(const QString& Text, std::uint16_t MaxCol);
// Width in pixels of the widest wrapped line in the canvas's font (0 for no lines).
[[nodiscard]] std::uint16_t WrappedTextWidth(gfx::DC& Canvas, const QString& Text, std::uint16_t MaxCol);
// Draws the wrapped lines from (X, Y) down, each H + Round(SpacingTenths / 10 * H) below the last (H the
// canvas's text height): Align 0 left from X, 1 right-aligned to X, 2 centred on X, any other value draws
// nothing. Returns the number of lines in every case.
int DrawWrappedText(gfx::DC& Canvas, int X, int Y, const QString& Text, std::uint16_t MaxCol, int SpacingTenths,
                    std::uint8_t Align);

// Lines of Text no wider than Width pixels in the canvas's font. A text without line ends that fits, or
// any such text when Width is 0, is one line. Otherwise tabs become four blanks and lines are cut after
// the last blank or "-" that fits (it stays at the line's end); a word wider than Width is cut where it
// stops fitting (at least one character per line). A line end right after text, or at the very start,
// adds nothing; each further one adds an empty line. A negative Width counts as 0.
[[nodiscard]] QStringList WrapTextToWidth(gfx::DC& Canvas, const QString& Text, int Width);

// Text in the canvas font's colour with smoothed edges, its top-left corner at (X, Y). With Width > 0 the
// lines (wrapped to Width when WordWrap, else split at their line ends) are drawn in a box Width wide;
// with Width <= 0 the text is one line. Opacity 0..100 fades it (above 100 counts as 100).
void DrawSmoothText(gfx::DC& Canvas, int X, int Y, int Width, const QString& Text, bool WordWrap,
                    std::uint8_t Opacity);

// A soft glow or shadow of Text in the canvas font's colour: the glyphs are drawn at (X + 2R, Y + 2R) on a
// mask, blurred with radius R = Radius, brightness-stretched NormCount times over Threshold, faded by
// Opacity (0..100) and drawn DrawCount times. Callers subtract 2R to put the glow under text drawn at a
// given point.
void DrawGlowText(gfx::DC& Canvas, int X, int Y, int Width, const QString& Text, std::uint8_t Radius,
                  std::uint8_t DrawCount, std::uint8_t Threshold, std::uint8_t NormCount, std::uint8_t Opacity);

} // namespace ortelan
