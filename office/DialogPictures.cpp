/*
 * Draws the dialog pictures with QPainter at run time instead of loading files. Draw fills a
 * square image and hands an antialiased painter to a body lambda. CloseFace, CloseShape and
 * GlowRing give the close button's face, its disc mask and its glow mask; LoadBitmapResource picks
 * one by name and converts it to a 24-bit Bitmap. MessageIcon draws the three message icons on a
 * transparent background.
 */
#include "DialogPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace ortelan {
namespace {

// The side of all four close-button bitmaps; Disc leaves a 4-pixel margin on every side (4 + 40 +
// 4 = 48).
constexpr int ButtonSize = 48;
// The disc of the close button and of its shape mask.
const QRectF Disc(4, 4, 40, 40);

// Every pixel is set to Fill before Body paints, so whatever Body leaves untouched keeps that
// colour.
QImage Draw(int Size, QImage::Format Format, const QColor& Fill, const std::function<void(QPainter&)>& Body)
{
    QImage img(Size, Size, Format);
    img.fill(Fill);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Body(p);
    return img;
}

QImage CloseFace()
{
    return Draw(ButtonSize, QImage::Format_RGB32, Qt::black, [](QPainter& p) {
        // The centre (20, 16) lies up and left of the disc's centre (24, 24), so the light stop
        // sits at the upper left; the radius of 30 carries the dark stop past the disc's edge.
        QRadialGradient g(QPointF(20, 16), 30);
        g.setColorAt(0, QColor(255, 140, 130));
        g.setColorAt(0.45, QColor(215, 40, 30));
        g.setColorAt(1, QColor(120, 10, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(Disc);
        // The gloss: a pale half-moon over the upper part.
        QPainterPath gloss;
        gloss.addEllipse(QRectF(10, 7, 28, 16));
        // White at alpha 80 lightens the disc under the half-moon without hiding it.
        p.setBrush(QColor(255, 255, 255, 80));
        p.drawPath(gloss);
        // Both strokes are symmetric about (24, 24), so the cross is centred on the disc.
        p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 17), QPointF(31, 31));
        p.drawLine(QPointF(31, 17), QPointF(17, 31));
    });
}

QImage CloseShape()
{
    // Uses the same Disc as CloseFace, so the mask is white exactly where the face's disc is and
    // black elsewhere.
    return Draw(ButtonSize, QImage::Format_RGB32, Qt::black, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(Disc);
    });
}

QImage GlowRing()
{
    return Draw(ButtonSize, QImage::Format_RGB32, Qt::black, [](QPainter& p) {
        // Dark in the middle, near-white around 0.85 x 22 (about 18.7 pixels out), black again at
        // the edge: the glow shows only in a thin ring.
        QRadialGradient g(QPointF(24, 24), 22);
        g.setColorAt(0, QColor(0, 0, 0));
        g.setColorAt(0.6, QColor(60, 60, 60));
        g.setColorAt(0.85, QColor(235, 235, 235));
        g.setColorAt(1, QColor(0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(2, 2, 44, 44));
    });
}

} // namespace

bool LoadBitmapResource(const QString& Name, gfx::Bitmap& Bmp)
{
    QImage img;
    // "YRK_BTN_GLOW" is plain white, so the glow's shape comes entirely from the
    // "YRK_BTN_GLOW_ALPHA" ring.
    if (Name == QLatin1String("YRK_BTN_CLOSE"))
        img = CloseFace();
    else if (Name == QLatin1String("YRK_BTN_ALPHA"))
        img = CloseShape();
    else if (Name == QLatin1String("YRK_BTN_GLOW"))
        img = Draw(ButtonSize, QImage::Format_RGB32, Qt::white, [](QPainter&) {});
    else if (Name == QLatin1String("YRK_BTN_GLOW_ALPHA"))
        img = GlowRing();
    else
        return false;
    gfx::Bitmap loaded(img);
    // Converted to 24 bits before Assign, so Bmp comes out 24-bit whatever format the QImage had.
    loaded.SetFormat(gfx::PixelFormat::Bits24);
    Bmp.Assign(loaded);
    return true;
}

QImage MessageIcon(int Index)
{
    const auto transparent = QColor(0, 0, 0, 0);
    // Premultiplied ARGB filled with alpha 0: pixels outside the drawn shapes stay fully
    // transparent.
    const auto format = QImage::Format_ARGB32_Premultiplied;
    switch (Index) {
    case 0:
        return Draw(32, format, transparent, [](QPainter& p) {
            p.setPen(QPen(QColor(140, 0, 0), 1));
            p.setBrush(QColor(220, 30, 30));
            p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(8, 14, 16, 4));
        });
    case 1:
        return Draw(32, format, transparent, [](QPainter& p) {
            QPainterPath tri;
            tri.moveTo(16, 2);
            tri.lineTo(30.5, 29);
            tri.lineTo(1.5, 29);
            tri.closeSubpath();
            p.setPen(QPen(QColor(150, 110, 0), 1));
            p.setBrush(QColor(250, 205, 30));
            p.drawPath(tri);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            // The "!" is drawn as a bar with a dot below it, not as text.
            p.drawRect(QRectF(14.5, 10, 3, 11));
            p.drawEllipse(QRectF(14.5, 23, 3, 3));
        });
    case 2:
        return Draw(32, format, transparent, [](QPainter& p) {
            p.setPen(QPen(QColor(20, 50, 140), 1));
            p.setBrush(QColor(40, 100, 220));
            p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
            // The "?" uses the default font family at 22 pixels, bold, centred in the whole 32 x
            // 32 square.
            QFont f;
            f.setPixelSize(22);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
        });
    default:
        return {};
    }
}

} // namespace ortelan
