#pragma once
// Two kinds of region.
//  Rgn:    an integer pixel set for hit testing (the rectangle and rounded-rectangle regions of the host
//          platform with their point test). A pixel (x, y) belongs to it when it lies in the set; the
//          right and bottom edges given at creation lie outside.
//  Region: an area in floating coordinates, the result of measuring character ranges and the saved
//          clip of a graphics object. A default Region is infinite (no limit), as a new clip is.
#include "GfxTypes.h"

#include <QPainterPath>
#include <QRegion>

namespace ortelan::gfx {

class Rgn {
public:
    Rgn() = default; // empty
    explicit Rgn(const QRegion& Pixels) : m_pixels(Pixels) {}

    [[nodiscard]] bool IsEmpty() const { return m_pixels.isEmpty(); }
    [[nodiscard]] bool Contains(int X, int Y) const { return m_pixels.contains(QPoint(X, Y)); }
    // Smallest rectangle holding every pixel; (0, 0, 0, 0) when empty.
    [[nodiscard]] TRect Box() const;
    [[nodiscard]] const QRegion& Pixels() const { return m_pixels; }
    void Offset(int DX, int DY) { m_pixels.translate(DX, DY); }

private:
    QRegion m_pixels;
};

// Pixels Left..Right-1 by Top..Bottom-1.
[[nodiscard]] Rgn CreateRectRgn(int Left, int Top, int Right, int Bottom);
// The rectangle Left..Right-1 by Top..Bottom-1 with corners cut by ellipses EllipseWidth wide and
// EllipseHeight high: a pixel belongs to it when its centre lies inside the rounded outline.
[[nodiscard]] Rgn CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight);
[[nodiscard]] bool PtInRegion(const Rgn& R, int X, int Y);
// Bounding box (right and bottom just outside).
[[nodiscard]] TRect GetRgnBox(const Rgn& R);

class Region {
public:
    Region() = default; // infinite
    explicit Region(const QRectF& R);
    explicit Region(const QPainterPath& Area);
    [[nodiscard]] static Region Empty();

    [[nodiscard]] bool IsInfinite() const { return m_infinite; }
    [[nodiscard]] bool IsEmpty() const; // an infinite region is not empty
    [[nodiscard]] const QPainterPath& Area() const { return m_area; } // meaningless while infinite
    void Union(const QRectF& R);
    void Union(const Region& Other);
    void MakeEmpty();
    void MakeInfinite();
    // Bounds in floating coordinates; an empty region gives an empty rectangle.
    [[nodiscard]] QRectF Bounds() const;
    // Integer bounds: the smallest pixel-aligned rectangle that holds the area (floor of the near
    // edges, ceiling of the far ones), as (x, y, width, height).
    [[nodiscard]] QRect IntBounds() const;

private:
    bool m_infinite = true;
    QPainterPath m_area;
};

} // namespace ortelan::gfx
