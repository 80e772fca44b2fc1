#pragma once
// Paths, pens, brushes and string formats: small value objects that a Graphics uses to draw.
#include "Argb.h"
#include "GfxTypes.h"

#include <QPainterPath>
#include <QPointF>

#include <vector>

namespace ortelan::gfx {

// A figure list with the arc and line semantics of the routines: angles in degrees, 0 at three
// o'clock, positive sweeps clockwise on screen (y grows downwards). A segment added to an open figure
// joins the figure's last point with a straight line first.
class Path {
public:
    explicit Path(FillMode Mode = FillMode::Alternate);

    void StartFigure();   // the next segment begins a new figure
    void CloseFigure();   // closes the current figure; the next segment begins a new one
    // Arc of the ellipse inscribed in (X, Y, W, H). A box without width or height adds nothing.
    void AddArc(double X, double Y, double W, double H, double StartAngle, double SweepAngle);
    void AddLine(double X1, double Y1, double X2, double Y2);
    void AddRectangle(const QRectF& R);
    // Replaces every curve by straight segments no farther than Flatness from it.
    void Flatten(double Flatness = 1.0);

    [[nodiscard]] FillMode GetFillMode() const { return m_mode; }
    [[nodiscard]] bool IsEmpty() const { return m_path.isEmpty(); }
    [[nodiscard]] QRectF Bounds() const { return m_path.boundingRect(); }
    // The path in Qt form, fill rule set.
    [[nodiscard]] const QPainterPath& QtPath() const { return m_path; }

private:
    void Join(const QPointF& P);
    QPainterPath m_path;
    FillMode m_mode;
    bool m_figureOpen = false;
};

class Pen {
public:
    Pen(ARGB Color, double Width = 1.0) : m_color(Color), m_width(Width) {}
    ARGB Color() const { return m_color; }
    double Width() const { return m_width; }
    // Only the centred alignment is offered: the line straddles the outline.
    PenAlignment Alignment() const { return PenAlignment::Center; }
    void SetLineCap(LineCap Start, LineCap End, DashCap Dash)
    {
        m_startCap = Start;
        m_endCap = End;
        m_dashCap = Dash;
    }
    void SetStartCap(LineCap C) { m_startCap = C; }
    void SetEndCap(LineCap C) { m_endCap = C; }
    void SetDashCap(DashCap C) { m_dashCap = C; }
    void SetDashStyle(DashStyle S) { m_dash = S; }
    LineCap StartCap() const { return m_startCap; }
    LineCap EndCap() const { return m_endCap; }
    DashCap GetDashCap() const { return m_dashCap; }
    DashStyle GetDashStyle() const { return m_dash; }

private:
    ARGB m_color;
    double m_width;
    LineCap m_startCap = LineCap::Flat;
    LineCap m_endCap = LineCap::Flat;
    DashCap m_dashCap = DashCap::Flat;
    DashStyle m_dash = DashStyle::Solid;
};

// One blend point of a path gradient: Factor of the centre colour at Position (0 = the outline,
// 1 = the centre).
struct BlendPoint {
    double Factor = 0;
    double Position = 0;
};

// A solid colour, or a radial path gradient: CenterColor at CenterPoint running out to SurroundColor on
// the outline of the path, along straight rays from the centre, shaped by the blend points.
class Brush {
public:
    [[nodiscard]] static Brush Solid(ARGB Color);
    [[nodiscard]] static Brush PathGradient(const Path& Outline, QPointF CenterPoint, ARGB CenterColor,
                                            ARGB SurroundColor, std::vector<BlendPoint> Blend = {});

    [[nodiscard]] bool IsSolid() const { return m_solid; }
    [[nodiscard]] ARGB Color() const { return m_color; }          // the solid colour / centre colour
    [[nodiscard]] ARGB SurroundColor() const { return m_surround; }
    [[nodiscard]] QPointF CenterPoint() const { return m_center; }
    [[nodiscard]] const QPainterPath& Outline() const { return m_outline; }
    [[nodiscard]] const std::vector<BlendPoint>& Blend() const { return m_blend; }
    // Colour of the gradient at Position (0 outline .. 1 centre), blend applied; straight ARGB.
    [[nodiscard]] ARGB GradientColorAt(double Position) const;

private:
    Brush() = default;
    bool m_solid = true;
    ARGB m_color = 0;
    ARGB m_surround = 0;
    QPointF m_center;
    QPainterPath m_outline;
    std::vector<BlendPoint> m_blend;
};

struct StringFormat {
    int Flags = 0; // StringFormatFlags bits
    int Language = LangSystemDefault;
    StringTrimming Trimming = StringTrimming::None;
    StringAlignment Alignment = StringAlignment::Near;
    StringAlignment LineAlignment = StringAlignment::Near;
    [[nodiscard]] bool Has(int Flag) const { return (Flags & Flag) != 0; }
};

} // namespace ortelan::gfx
