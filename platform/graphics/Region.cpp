/*
 * Makes the integer pixel sets (Rgn) used for hit tests and implements Region, a floating area
 * kept as a QPainterPath plus an infinite flag. A Region stays infinite through every union.
 * MakeEmpty and MakeInfinite both clear the path, so Area is empty after either one.
 */
#include "Region.h"

#include <QVector>

#include <algorithm>
#include <cstdlib>

#include <cmath>

namespace ortelan::gfx {

TRect Rgn::Box() const
{
    if (m_pixels.isEmpty())
        return {};
    return TRect::FromQRect(m_pixels.boundingRect());
}

Rgn CreateRectRgn(int Left, int Top, int Right, int Bottom)
{
    // Swapped edges are put in order; equal edges give a zero-size, empty region.
    if (Right < Left)
        std::swap(Left, Right);
    if (Bottom < Top)
        std::swap(Top, Bottom);
    return Rgn(QRegion(Left, Top, Right - Left, Bottom - Top));
}

Rgn CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight)
{
    if (Right < Left)
        std::swap(Left, Right);
    if (Bottom < Top)
        std::swap(Top, Bottom);
    const int w = Right - Left;
    const int h = Bottom - Top;
    if (w <= 0 || h <= 0)
        return {};
    // The corner radii are half the ellipse size, with the sign dropped and capped at the
    // rectangle's size. A zero radius falls back to a plain rectangle.
    const double rx = std::min(std::abs(EllipseWidth), w) / 2.0;
    const double ry = std::min(std::abs(EllipseHeight), h) / 2.0;
    if (rx <= 0 || ry <= 0)
        return CreateRectRgn(Left, Top, Right, Bottom);

    // Row by row: a pixel belongs when its centre lies inside the rounded outline. Rows away from the
    // corners are whole; equal neighbouring rows are merged by QRegion.
    QVector<QRect> rows;
    rows.reserve(h);
    for (int y = 0; y < h; ++y) {
        const double cy = y + 0.5;
        double dy = 0;
        // dy is how far the pixel centre lies into the corner band, above or below the straight
        // middle rows.
        if (cy < ry)
            dy = ry - cy;
        else if (cy > h - ry)
            dy = cy - (h - ry);
        int inset = 0;
        if (dy > 0) {
            const double t = 1.0 - (dy * dy) / (ry * ry);
            const double half = t > 0 ? rx * std::sqrt(t) : 0.0; // half chord of the corner ellipse
            // Columns whose centre x + 0.5 satisfies x + 0.5 >= rx - half.
            inset = static_cast<int>(std::ceil(rx - half - 0.5));
            if (inset < 0)
                inset = 0;
        }
        // A row cut away at both sides entirely is left out.
        if (2 * inset < w)
            rows.append(QRect(Left + inset, Top + y, w - 2 * inset, 1));
    }
    QRegion region;
    region.setRects(rows.constData(), static_cast<int>(rows.size()));
    return Rgn(region);
}

bool PtInRegion(const Rgn& R, int X, int Y)
{
    return R.Contains(X, Y);
}

TRect GetRgnBox(const Rgn& R)
{
    return R.Box();
}

Region::Region(const QRectF& R) : m_infinite(false)
{
    // A zero or negative size gives an empty region, not an infinite one.
    if (R.width() > 0 && R.height() > 0)
        m_area.addRect(R);
}

Region::Region(const QPainterPath& Area) : m_infinite(false), m_area(Area) {}

Region Region::Empty()
{
    Region r;
    r.MakeEmpty();
    return r;
}

bool Region::IsEmpty() const
{
    // A path whose bounds have no area, such as a lone line, also counts as empty.
    return !m_infinite && (m_area.isEmpty() || m_area.boundingRect().isEmpty());
}

void Region::Union(const QRectF& R)
{
    // Nothing can be added to an infinite region, and a degenerate rectangle adds nothing.
    if (m_infinite || R.width() <= 0 || R.height() <= 0)
        return;
    QPainterPath p;
    p.addRect(R);
    m_area = m_area.isEmpty() ? p : m_area.united(p);
}

void Region::Union(const Region& Other)
{
    if (m_infinite)
        return;
    if (Other.m_infinite) {
        MakeInfinite();
        return;
    }
    if (Other.IsEmpty())
        return;
    m_area = m_area.isEmpty() ? Other.m_area : m_area.united(Other.m_area);
}

void Region::MakeEmpty()
{
    m_infinite = false;
    m_area = QPainterPath();
}

void Region::MakeInfinite()
{
    m_infinite = true;
    m_area = QPainterPath();
}

QRectF Region::Bounds() const
{
    if (m_infinite) {
        // The largest box that integer coordinates can hold, like an unlimited clip.
        constexpr double big = 4194304.0;
        return QRectF(-big, -big, 2 * big, 2 * big);
    }
    if (IsEmpty())
        return {};
    return m_area.boundingRect();
}

QRect Region::IntBounds() const
{
    const QRectF b = Bounds();
    if (b.isEmpty())
        return {};
    // The 1e-9 tolerance keeps floating noise from adding a pixel: a left edge of 3.9999999999
    // floors to 4, and a right edge of 10.0000000001 ceils to 10.
    const int l = static_cast<int>(std::floor(b.left() + 1e-9));
    const int t = static_cast<int>(std::floor(b.top() + 1e-9));
    const int r = static_cast<int>(std::ceil(b.right() - 1e-9));
    const int btm = static_cast<int>(std::ceil(b.bottom() - 1e-9));
    return QRect(l, t, r - l, btm - t);
}

} // namespace ortelan::gfx
