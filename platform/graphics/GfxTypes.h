#pragma once
// Plain geometry records and the numbered drawing settings of the graphics layer. The numbers are the
// ones the drawing routines are specified with (a page unit of 2 is pixels, smoothing 4 is anti-alias...),
// so a value read from a formula can be cast straight to the enum.
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <cstdint>

namespace ortelan {

// Integer rectangle given by its edges; Right and Bottom lie just outside.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    [[nodiscard]] constexpr int Width() const { return Right - Left; }
    [[nodiscard]] constexpr int Height() const { return Bottom - Top; }
    [[nodiscard]] QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    [[nodiscard]] QRectF ToQRectF() const { return QRectF(Left, Top, Right - Left, Bottom - Top); }
    [[nodiscard]] static TRect FromQRect(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

[[nodiscard]] constexpr TRect Rect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }

struct TPoint {
    int X = 0;
    int Y = 0;
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

[[nodiscard]] constexpr TPoint Point(int X, int Y) { return {X, Y}; }

namespace gfx {

enum class Unit : int { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };

enum class SmoothingMode : int { Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, AntiAlias = 4 };

enum class TextRenderingHint : int {
    SystemDefault = 0,
    SingleBitPerPixelGridFit = 1,
    SingleBitPerPixel = 2,
    AntiAliasGridFit = 3,
    AntiAlias = 4,
    ClearTypeGridFit = 5,
};

enum class InterpolationMode : int {
    Default = 0,
    LowQuality = 1,
    HighQuality = 2,
    Bilinear = 3,
    Bicubic = 4,
    NearestNeighbor = 5,
    HighQualityBilinear = 6,
    HighQualityBicubic = 7,
};

enum class LineCap : int {
    Flat = 0,
    Square = 1,
    Round = 2,
    Triangle = 3,
    NoAnchor = 0x10,
    SquareAnchor = 0x11,
    RoundAnchor = 0x12,
    DiamondAnchor = 0x13,
    ArrowAnchor = 0x14,
};

enum class DashStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };

enum class DashCap : int { Flat = 0, Round = 2, Triangle = 3 };

enum class FillMode : int { Alternate = 0, Winding = 1 };

enum class PenAlignment : int { Center = 0, Inset = 1 };

enum class StringAlignment : int { Near = 0, Center = 1, Far = 2 };

enum class StringTrimming : int {
    None = 0,
    Character = 1,
    Word = 2,
    EllipsisCharacter = 3,
    EllipsisWord = 4,
    EllipsisPath = 5,
};

// String format flag bits (combined in an int, as callers pass them).
namespace StringFormatFlags {
inline constexpr int DirectionRightToLeft = 0x0001;
inline constexpr int DirectionVertical = 0x0002;
inline constexpr int NoFitBlackBox = 0x0004;
inline constexpr int DisplayFormatControl = 0x0020;
inline constexpr int NoFontFallback = 0x0400;
inline constexpr int MeasureTrailingSpaces = 0x0800;
inline constexpr int NoWrap = 0x1000;
inline constexpr int LineLimit = 0x2000;
inline constexpr int NoClip = 0x4000;
} // namespace StringFormatFlags

// Languages a string format is created with: system default for drawing, neutral for range measuring.
inline constexpr int LangSystemDefault = 0x0800;
inline constexpr int LangNeutral = 0;

// A run of characters, First counting from 0.
struct CharacterRange {
    int First = 0;
    int Length = 0;
};

} // namespace gfx
} // namespace ortelan
