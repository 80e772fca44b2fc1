#pragma once
// Bitmaps and their device context.
//  Bitmap: a widget bitmap (Bits32: QImage::Format_ARGB32_Premultiplied, per-pixel alpha) or a layer /
//          back buffer (Bits24: QImage::Format_RGB32, alpha always 255). Rows are reached with
//          ScanLine; both formats keep 4 bytes per pixel, blue, green, red, alpha/255 in memory.
//  DC:     "the bitmap's canvas": the surface a Graphics draws on plus the font selected into it, which
//          every text routine uses. A DC without a surface is a scratch canvas that can only measure.
#include "Argb.h"
#include "Font.h"
#include "GfxTypes.h"

#include <QImage>
#include <QString>

#include <memory>

class QPainter;

namespace ortelan::gfx {

class Graphics;

class DC {
public:
    DC() = default; // scratch canvas
    explicit DC(QImage* Surface) : m_surface(Surface) {}
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;
    ~DC();

    [[nodiscard]] QImage* Surface() const { return m_surface; }
    // Only while no Graphics is open on this DC.
    void SetSurface(QImage* Surface);

    [[nodiscard]] const FontSpec& Font() const { return m_font; }
    void SetFont(const FontSpec& F) { m_font = F; }
    [[nodiscard]] QFont QtFont() const { return ToQFont(m_font); }

    // True while a Graphics is open on this DC.
    [[nodiscard]] bool IsPainting() const { return m_painter != nullptr; }

private:
    friend class Graphics;
    QImage* m_surface = nullptr;
    FontSpec m_font;
    // The one painter on m_surface while Graphics objects are open; nested ones share it (Qt allows one
    // painter per device), each saving and restoring its state.
    QPainter* m_painter = nullptr;
    int m_painterUsers = 0;
};

enum class PixelFormat { Bits24, Bits32 };

class Bitmap {
public:
    Bitmap();
    Bitmap(int Width, int Height, PixelFormat Format = PixelFormat::Bits32);
    explicit Bitmap(const QImage& Image); // a Bits32 copy of any image
    virtual ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    [[nodiscard]] int Width() const { return m_image.width(); }
    [[nodiscard]] int Height() const { return m_image.height(); }
    [[nodiscard]] bool IsEmpty() const { return m_image.isNull(); }
    [[nodiscard]] PixelFormat Format() const { return m_format; }

    // New size; the whole content becomes transparent (Bits32) or black (Bits24). Not while painting.
    void SetSize(int Width, int Height);
    // Converts the content; a Bits24 bitmap loses its alpha. Not while painting.
    void SetFormat(PixelFormat Format);
    // Fills every pixel (Bits24 takes the colour's RGB only).
    void Clear(ARGB Color);
    // Copies another bitmap's size, format and content.
    void Assign(const Bitmap& Source);
    [[nodiscard]] std::unique_ptr<Bitmap> Clone() const;

    // Loads a picture file as a Bits32 bitmap. A file that cannot be read leaves an empty (0 x 0) bitmap
    // and answers false.
    bool LoadFromFile(const QString& FileName);

    // Straight ARGB of a pixel (un-premultiplied); 0 outside the bitmap.
    [[nodiscard]] ARGB Pixel(int X, int Y) const;
    void SetPixel(int X, int Y, ARGB Color);

    [[nodiscard]] std::uint8_t* ScanLine(int Y) { return m_image.scanLine(Y); }
    [[nodiscard]] const std::uint8_t* ScanLine(int Y) const { return m_image.constScanLine(Y); }
    [[nodiscard]] static constexpr int BytesPerPixel() { return 4; }

    [[nodiscard]] QImage& Image() { return m_image; }
    [[nodiscard]] const QImage& Image() const { return m_image; }
    [[nodiscard]] DC& Canvas() { return m_canvas; }

private:
    QImage m_image;
    PixelFormat m_format = PixelFormat::Bits32;
    DC m_canvas{&m_image};
};

[[nodiscard]] QImage::Format QtFormat(PixelFormat Format);
// The pixels a bitmap of that size and format starts with: transparent (Bits32) or black (Bits24);
// null for an empty size. A blank prepared ahead of that size (PicturePreload.h) is taken first.
[[nodiscard]] QImage BlankImage(int Width, int Height, PixelFormat Format);
// The same, always allocated and filled here.
[[nodiscard]] QImage MakeBlankImage(int Width, int Height, PixelFormat Format);

// Per-pixel-alpha blend (source-over with premultiplied alpha, constant alpha 255) of the rectangle
// SourceRect of Source onto Dest at (X, Y), same size. Parts outside either bitmap are skipped.
// A 50 % dark shade $80202020 over white gives 143.
void AlphaBlend(DC& Dest, int X, int Y, const Bitmap& Source, const TRect& SourceRect);
void AlphaBlend(Bitmap& Dest, int X, int Y, const Bitmap& Source, const TRect& SourceRect);

// AlphaBlend of many sources onto one destination through one plain painter (no anti-aliasing, no
// transform), so that the copies take the fast integer path. When a graphics object is open on Dest,
// each blend goes through its painter instead.
class AlphaBlender {
public:
    explicit AlphaBlender(Bitmap& Dest);
    ~AlphaBlender();
    AlphaBlender(const AlphaBlender&) = delete;
    AlphaBlender& operator=(const AlphaBlender&) = delete;
    void Draw(const Bitmap& Source, int X, int Y, const TRect& SourceRect);

private:
    Bitmap& m_dest;
    std::unique_ptr<QPainter> m_painter;
};

} // namespace ortelan::gfx
