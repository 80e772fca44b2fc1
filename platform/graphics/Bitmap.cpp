/*
 * Keeps a bitmap's pixels in a QImage whose Qt format follows the PixelFormat: Bits24 as opaque
 * RGB32, Bits32 as premultiplied ARGB32. Blank images come from a prepared pool when one matches,
 * and files may arrive already decoded. Pixel and SetPixel convert between the stored form and the
 * straight ARGB callers use. AlphaBlend and AlphaBlender draw one bitmap over another with
 * source-over compositing.
 */
#include "Bitmap.h"

#include "Graphics.h"
#include "PicturePreload.h"

#include <QImageReader>
#include <QPainter>

#include <cassert>

namespace ortelan::gfx {

DC::~DC()
{
    assert(m_painter == nullptr && "a Graphics outlived the DC it draws on");
}

void DC::SetSurface(QImage* Surface)
{
    assert(m_painter == nullptr && "SetSurface while a Graphics is open on the DC");
    m_surface = Surface;
}

QImage::Format QtFormat(PixelFormat Format)
{
    // Bits24 maps to RGB32, whose top byte stays 0xFF; any other format becomes premultiplied
    // ARGB32.
    return Format == PixelFormat::Bits24 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
}

QImage BlankImage(int Width, int Height, PixelFormat Format)
{
    if (Width <= 0 || Height <= 0)
        return QImage();
    // A prepared blank of the same size and format is taken when one is waiting; otherwise one is
    // allocated now.
    if (std::optional<QImage> ready = TakePreparedBlank(Width, Height, Format))
        return std::move(*ready);
    return MakeBlankImage(Width, Height, Format);
}

QImage MakeBlankImage(int Width, int Height, PixelFormat Format)
{
    if (Width <= 0 || Height <= 0)
        return QImage();
    QImage img(Width, Height, QtFormat(Format));
    if (img.isNull())
        return img;
    // Bits24 starts as opaque black (alpha byte 0xFF); Bits32 starts fully transparent (all zero).
    img.fill(Format == PixelFormat::Bits24 ? 0xFF000000u : 0u);
    return img;
}

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int Width, int Height, PixelFormat Format)
    : m_image(BlankImage(Width, Height, Format)), m_format(Format)
{
}

Bitmap::Bitmap(const QImage& Image)
    : m_image(Image.isNull() ? QImage() : Image.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
      m_format(PixelFormat::Bits32)
{
}

Bitmap::~Bitmap() = default;

void Bitmap::SetSize(int Width, int Height)
{
    assert(!m_canvas.IsPainting() && "SetSize while a Graphics is open on the bitmap");
    if (!m_image.isNull() && m_image.width() == Width && m_image.height() == Height) {
        // The same size: blank the pixels in place rather than allocating (and faulting in) anew.
        m_image.fill(m_format == PixelFormat::Bits24 ? 0xFF000000u : 0u);
        return;
    }
    // A new size goes through BlankImage, so a prepared blank may be used; a zero side leaves the
    // bitmap null.
    m_image = BlankImage(Width, Height, m_format);
}

void Bitmap::SetFormat(PixelFormat Format)
{
    assert(!m_canvas.IsPainting() && "SetFormat while a Graphics is open on the bitmap");
    if (Format == m_format)
        return;
    m_format = Format;
    if (!m_image.isNull())
        m_image = m_image.convertToFormat(QtFormat(Format));
}

void Bitmap::Clear(ARGB Color)
{
    if (m_image.isNull())
        return;
    // Color is straight ARGB: Bits24 keeps its RGB and forces full alpha, while Bits32 stores it
    // premultiplied, so 0x80FF0000 is stored as 0x80800000.
    if (m_format == PixelFormat::Bits24)
        m_image.fill(0xFF000000u | (Color & 0x00FFFFFFu));
    else
        m_image.fill(qPremultiply(Color));
}

void Bitmap::Assign(const Bitmap& Source)
{
    assert(!m_canvas.IsPainting() && "Assign while a Graphics is open on the bitmap");
    m_format = Source.m_format;
    // copy() gives this bitmap pixels of its own, so painting on either bitmap later leaves the
    // other untouched.
    m_image = Source.m_image.copy();
}

std::unique_ptr<Bitmap> Bitmap::Clone() const
{
    auto b = std::make_unique<Bitmap>();
    b->Assign(*this);
    return b;
}

bool Bitmap::LoadFromFile(const QString& FileName)
{
    assert(!m_canvas.IsPainting() && "LoadFromFile while a Graphics is open on the bitmap");
    if (std::optional<QImage> preloaded = TakePreloadedPicture(FileName)) {
        m_format = PixelFormat::Bits32;
        m_image = std::move(*preloaded);
        return !m_image.isNull();
    }
    QImageReader reader(FileName);
    QImage img = reader.read();
    m_format = PixelFormat::Bits32;
    // A file that fails to decode leaves the bitmap empty rather than keeping its old pixels.
    if (img.isNull()) {
        m_image = QImage();
        return false;
    }
    m_image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

ARGB Bitmap::Pixel(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        return 0;
    const QRgb p = reinterpret_cast<const QRgb*>(m_image.constScanLine(Y))[X];
    if (m_format == PixelFormat::Bits24)
        return 0xFF000000u | p;
    // Bits32 pixels are stored premultiplied and returned straight; a pixel with alpha 0 reads as
    // 0.
    return qUnpremultiply(p);
}

void Bitmap::SetPixel(int X, int Y, ARGB Color)
{
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        return;
    QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(Y));
    row[X] = m_format == PixelFormat::Bits24 ? (0xFF000000u | Color) : qPremultiply(Color);
}

namespace {

// Clips SourceRect to Source; the part cut off at the source's top-left moves the destination with it.
// False when nothing is left.
bool ClipSource(const Bitmap& Source, int X, int Y, const TRect& SourceRect, QRect& Src, QPoint& At)
{
    if (Source.IsEmpty())
        return false;
    Src = SourceRect.ToQRect().intersected(QRect(0, 0, Source.Width(), Source.Height()));
    // Example: a SourceRect starting at (-5,-3) is clipped to start at (0,0), and the destination
    // moves by (5,3), so the visible pixels land where they would have landed unclipped.
    At = QPoint(X + (Src.left() - SourceRect.Left), Y + (Src.top() - SourceRect.Top));
    return !Src.isEmpty();
}

} // namespace

void AlphaBlend(DC& Dest, int X, int Y, const Bitmap& Source, const TRect& SourceRect)
{
    QRect src;
    QPoint at;
    if (!ClipSource(Source, X, Y, SourceRect, src, at))
        return;
    Graphics g(Dest);
    QPainter* p = g.Painter();
    if (p == nullptr)
        return;
    p->save();
    // With the transform and clip reset, X and Y are device pixels on the whole destination;
    // restore brings back the painter's earlier state.
    p->resetTransform();
    p->setClipping(false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(at, Source.Image(), src);
    p->restore();
}

void AlphaBlend(Bitmap& Dest, int X, int Y, const Bitmap& Source, const TRect& SourceRect)
{
    AlphaBlend(Dest.Canvas(), X, Y, Source, SourceRect);
}

AlphaBlender::AlphaBlender(Bitmap& Dest)
    : m_dest(Dest)
{
    // No painter is made here in these cases, so Draw falls back to one AlphaBlend per call.
    if (Dest.Canvas().IsPainting() || Dest.IsEmpty())
        return; // a painter is already open on the bitmap (or there is nothing to draw on)
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&Dest.Image()))
        m_painter.reset();
    else
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

AlphaBlender::~AlphaBlender()
{
    if (m_painter)
        m_painter->end();
}

void AlphaBlender::Draw(const Bitmap& Source, int X, int Y, const TRect& SourceRect)
{
    if (m_dest.IsEmpty())
        return;
    if (!m_painter) {
        AlphaBlend(m_dest, X, Y, Source, SourceRect);
        return;
    }
    QRect src;
    QPoint at;
    // This is the same clipping as AlphaBlend, but it draws through the painter kept open for the
    // blender's whole life, so many draws share one begin and end.
    if (ClipSource(Source, X, Y, SourceRect, src, at))
        m_painter->drawImage(at, Source.Image(), src);
}

} // namespace ortelan::gfx
