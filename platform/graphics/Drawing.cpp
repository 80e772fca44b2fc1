/*
 * Path wraps a QPainterPath and a flag that says whether a figure is open, so each new segment
 * either starts a figure or is joined to the last point by a line. Arc angles are negated to turn
 * clockwise y-down angles into Qt's counter-clockwise ones. GradientColorAt mixes the surround and
 * centre colours by a factor that is piecewise linear over the blend points.
 */
#include "Drawing.h"

#include "Rounding.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace ortelan::gfx {

Path::Path(FillMode Mode) : m_mode(Mode)
{
    m_path.setFillRule(Mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void Path::StartFigure()
{
    // Clears the flag only; the next Join begins the figure with moveTo.
    m_figureOpen = false;
}

void Path::CloseFigure()
{
    // Closing before any segment, or closing twice, adds nothing.
    if (m_figureOpen)
        m_path.closeSubpath();
    m_figureOpen = false;
}

void Path::Join(const QPointF& P)
{
    if (!m_figureOpen) {
        m_path.moveTo(P);
        m_figureOpen = true;
    } else if (m_path.currentPosition() != P) {
        m_path.lineTo(P);
    }
}

void Path::AddArc(double X, double Y, double W, double H, double StartAngle, double SweepAngle)
{
    if (W <= 0 || H <= 0)
        return;
    // Qt measures angles counter-clockwise; on a y-down surface the routines' angles run clockwise.
    const QRectF box(X, Y, W, H);
    // The probe is used only to find the arc's first point, so Join can link to it before arcTo
    // draws. A start of 90 becomes -90 in Qt, which is six o'clock on screen.
    QPainterPath probe;
    probe.arcMoveTo(box, -StartAngle);
    Join(probe.currentPosition());
    m_path.arcTo(box, -StartAngle, -SweepAngle);
}

void Path::AddLine(double X1, double Y1, double X2, double Y2)
{
    Join(QPointF(X1, Y1));
    m_path.lineTo(X2, Y2);
}

void Path::AddRectangle(const QRectF& R)
{
    if (R.width() <= 0 || R.height() <= 0)
        return;
    m_path.addRect(R);
    // addRect makes its own closed figure; clearing the flag keeps the next segment from being
    // joined to it.
    m_figureOpen = false;
}

void Path::Flatten(double Flatness)
{
    (void)Flatness; // Qt's own polygon approximation is finer than one pixel.
    QPainterPath flat;
    flat.setFillRule(m_path.fillRule());
    // Keep each figure's closed state: a closed figure ends where it began.
    const auto polygons = m_path.toSubpathPolygons();
    for (const QPolygonF& poly : polygons) {
        if (poly.isEmpty())
            continue;
        flat.moveTo(poly.first());
        for (int i = 1; i < poly.size(); ++i)
            flat.lineTo(poly[i]);
        // A figure whose first point equals its last is closed again; two points or fewer stay
        // open.
        if (poly.size() > 2 && poly.first() == poly.last())
            flat.closeSubpath();
    }
    m_path = flat;
    m_figureOpen = false;
}

Brush Brush::Solid(ARGB Color)
{
    Brush b;
    b.m_solid = true;
    b.m_color = Color;
    return b;
}

Brush Brush::PathGradient(const Path& Outline, QPointF CenterPoint, ARGB CenterColor, ARGB SurroundColor,
                          std::vector<BlendPoint> Blend)
{
    Brush b;
    b.m_solid = false;
    b.m_color = CenterColor;
    b.m_surround = SurroundColor;
    b.m_center = CenterPoint;
    b.m_outline = Outline.QtPath();
    b.m_blend = std::move(Blend);
    return b;
}

ARGB Brush::GradientColorAt(double Position) const
{
    Position = std::clamp(Position, 0.0, 1.0);
    double factor = Position;
    // With fewer than two blend points the factor is the position itself.
    if (m_blend.size() >= 2) {
        factor = m_blend.front().Factor;
        for (std::size_t i = 1; i < m_blend.size(); ++i) {
            const BlendPoint& a = m_blend[i - 1];
            const BlendPoint& b = m_blend[i];
            if (Position <= b.Position) {
                const double span = b.Position - a.Position;
                // Because t is clamped, positions before the first blend point take that point's
                // factor. A zero span takes b's factor, and past the last point the loop leaves
                // the last factor.
                const double t = span > 0 ? (Position - a.Position) / span : 1.0;
                factor = a.Factor + (b.Factor - a.Factor) * std::clamp(t, 0.0, 1.0);
                break;
            }
            factor = b.Factor;
        }
    }
    auto mix = [factor](int s, int c) {
        // Runs from surround at factor 0 to centre at 1: surround 0, centre 200 and factor 0.25
        // give 50.
        return static_cast<std::uint8_t>(std::clamp(RoundHalfEven(s + (c - s) * factor), 0, 255));
    };
    return MakeARGB(mix(AlphaOf(m_surround), AlphaOf(m_color)), mix(RedOf(m_surround), RedOf(m_color)),
                    mix(GreenOf(m_surround), GreenOf(m_color)), mix(BlueOf(m_surround), BlueOf(m_color)));
}

} // namespace ortelan::gfx
