#pragma once
// A graphics object: QPainter on a DC's surface with the settings the drawing routines name (page unit,
// smoothing, text rendering hint, interpolation, clip). Vector shapes use the coordinate convention
// of the routines: pixel centres lie on integer coordinates, so a 1-pixel outline of the rectangle
// (0, 0, 10, 10) covers columns 0 and 10. Pictures and text are placed on the pixel grid as given.
//
// Several Graphics may be open on one DC at a time (nested calls); they share its painter, each one
// after the first puts the painter's state back when it ends, and the last one to end closes it. A Graphics on a DC without a drawable surface measures
// but draws nothing.
#include "Bitmap.h"
#include "Drawing.h"
#include "Region.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace ortelan::gfx {

// What a Graphics is made for: a measuring one never opens a painter on the surface (cheap, and
// harmless while another Graphics draws there).
enum class GraphicsPurpose { Draw, Measure };

class Graphics {
public:
    explicit Graphics(DC& Target, GraphicsPurpose Purpose = GraphicsPurpose::Draw);
    explicit Graphics(Bitmap& Target) : Graphics(Target.Canvas()) {}
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // False when the surface cannot be drawn on (none, or 0 x 0); drawing calls then do nothing.
    [[nodiscard]] bool CanDraw() const { return m_painter != nullptr; }
    [[nodiscard]] DC& Target() const { return m_dc; }

    // Only pixels are supported; other units are kept but draw as pixels.
    void SetPageUnit(Unit U) { m_unit = U; }
    [[nodiscard]] Unit GetPageUnit() const { return m_unit; }
    void SetSmoothingMode(SmoothingMode M);
    [[nodiscard]] SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    void SetTextRenderingHint(TextRenderingHint H);
    [[nodiscard]] TextRenderingHint GetTextRenderingHint() const { return m_hint; }
    void SetInterpolationMode(InterpolationMode M);
    [[nodiscard]] InterpolationMode GetInterpolationMode() const { return m_interpolation; }

    // Replaces the clip.
    void SetClip(const QRectF& R);
    void SetClip(const Region& R);
    void ResetClip();
    // The current clip; infinite when none is set.
    [[nodiscard]] Region GetClip() const { return m_clip; }

    void Clear(ARGB Color); // every pixel of the surface (clip ignored) becomes Color
    void FillPath(const Brush& B, const Path& P);
    void DrawPath(const Pen& Pn, const Path& P);
    void FillRectangle(const Brush& B, const QRectF& R);
    void DrawRectangle(const Pen& Pn, const QRectF& R);
    void DrawLine(const Pen& Pn, double X1, double Y1, double X2, double Y2);
    void FillRegion(const Brush& B, const Region& R);
    // Scaled into Dest with the interpolation mode.
    void DrawImage(const Bitmap& Image, const QRectF& Dest);
    void DrawImage(const QImage& Image, const QRectF& Dest);

    // Text in the font as given (the hint decides anti-aliasing and hinting); laid out by LayoutText.
    // Without NoClip the text is clipped to Layout.
    void DrawString(const QString& Text, const QFont& Font, const QRectF& Layout, const StringFormat& Format,
                    const Brush& B);
    // The measured box of Text in Layout (width or height 0 = no limit).
    [[nodiscard]] QRectF MeasureString(const QString& Text, const QFont& Font, const QRectF& Layout,
                                       const StringFormat& Format) const;
    [[nodiscard]] QRectF MeasureString(const QString& Text, const QFont& Font, const QPointF& Origin,
                                       const StringFormat& Format) const;
    // One region per range: the cells of the range's characters on each line they reach; an empty
    // range, or one outside the text, gives an empty region.
    [[nodiscard]] std::vector<Region> MeasureCharacterRanges(const QString& Text, const QFont& Font,
                                                             const QRectF& Layout, const StringFormat& Format,
                                                             const std::vector<CharacterRange>& Ranges) const;

    // The font as this graphics object renders it (hinting by the text rendering hint).
    [[nodiscard]] QFont RenderFont(const QFont& Font) const;
    // The painter, for code that needs Qt directly; nullptr when CanDraw() is false.
    [[nodiscard]] QPainter* Painter() const { return m_painter; }

private:
    void ApplyClip();
    void FillWithBrush(const Brush& B, const QPainterPath& Area, bool PixelCentred);
    // Shape (in Qt's coordinates) filled as QPainter::fillPath fills it: with the solid colour, or with
    // the picture (premultiplied) repeated from Origin.
    void FillSolid(const QPainterPath& Shape, ARGB Color);
    void FillWithPicture(const QPainterPath& Shape, const QImage& Picture, QPoint Origin);
    [[nodiscard]] bool FillsInPlace(const QPainterPath& Shape, QRect& Bounds) const;
    // Shape in the colour on the scratch image that stands for Bounds of the surface, and that image
    // laid over the surface.
    void DrawOnScratch(QImage& Scratch, const QRect& Bounds, const QPainterPath& Shape, const QColor& Colour) const;
    void LayScratchOver(const QImage& Scratch, const QRect& Bounds);

    DC& m_dc;
    QPainter* m_painter = nullptr;
    bool m_savedState = false; // shares the DC's painter and put its state back at the end
    Unit m_unit = Unit::Display;
    SmoothingMode m_smoothing = SmoothingMode::Default;
    TextRenderingHint m_hint = TextRenderingHint::SystemDefault;
    InterpolationMode m_interpolation = InterpolationMode::Default;
    Region m_clip;
    bool m_clipPixelAligned = true; // m_clip takes whole pixels only
};

// Whether translucent fills of more than a few rows are made in place rather than by Qt's thread pool
// (see Graphics::FillSolid); on unless turned off, which tests and benchmarks do to compare.
void SetTranslucentFillsInPlace(bool On);

} // namespace ortelan::gfx
