// Draws the program's own pictures: the two backgrounds, the logo, the button glyphs and the two
// combo-box glyphs. Run at build time: MakePictures <folder beside the executable>.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Paints a 1200x800 picture in three layers: a gradient from top to bottom along the slightly
// slanted vector (0,0)-(300,800), nine soft spots of the accent colour, then faint white diagonal
// lines. Seed moves the spots and changes their radii, so the two backgrounds built from the same
// code still look different.
QImage Background(QColor top, QColor bottom, QColor accent, int seed)
{
    QImage img(1200, 800, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 300, 800);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    // Soft circles of light: a calm pattern that stays behind translucent windows.
    for (int i = 0; i < 9; ++i) {
        // With seed 1 and i 0: x = 120 + 131 = 251, y = 80 + 71 = 151, r = 90 + 1 = 91. The fmod
        // and % keep x within 120..1120, y within 80..740 and r within 90..249.
        const double x = 120 + std::fmod(i * 397.0 + seed * 131.0, 1000.0);
        const double y = 80 + std::fmod(i * 251.0 + seed * 71.0, 660.0);
        const double r = 90 + (i * 37 + seed) % 160;
        QRadialGradient rg(x, y, r);
        QColor c = accent;
        // Alpha 46 at the centre fading to 0 at the rim, so each spot melts into the gradient
        // without a visible edge.
        c.setAlpha(46);
        rg.setColorAt(0, c);
        c.setAlpha(0);
        rg.setColorAt(1, c);
        p.setPen(Qt::NoPen);
        p.setBrush(rg);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    // Thin diagonal lines, like ruled paper.
    QPen pen(QColor(255, 255, 255, 14), 1);
    p.setPen(pen);
    // Each line runs from (x,800) up to (x+800,0). Starting at -800 lets the first lines reach the
    // left part of the top edge, so the whole picture is ruled at a 24-pixel step.
    for (int x = -800; x < 1200; x += 24)
        p.drawLine(x, 800, x + 800, 0);
    return img;
}

QImage Logo()
{
    // A transparent premultiplied ARGB canvas keeps the corners outside the circle see-through in
    // the PNG.
    QImage img(56, 56, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre sits up and to the left of the circle's centre (28,28), so the disc is
    // lighter on that side.
    QRadialGradient g(22, 20, 34);
    g.setColorAt(0, QColor(120, 190, 255));
    g.setColorAt(1, QColor(20, 70, 150));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawEllipse(QRectF(3, 3, 50, 50));
    // An open book.
    QPainterPath book;
    // Two pages meet at x=28. Each quadTo's control point lies above or below its ends, which
    // curves the top and bottom edges.
    book.moveTo(12, 20);
    book.quadTo(20, 16, 28, 21);
    book.quadTo(36, 16, 44, 20);
    book.lineTo(44, 38);
    book.quadTo(36, 34, 28, 39);
    book.quadTo(20, 34, 12, 38);
    book.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 235));
    p.setPen(Qt::NoPen);
    p.drawPath(book);
    p.setPen(QPen(QColor(20, 70, 150), 1.5));
    // The spine, drawn over the filled pages where the two halves meet.
    p.drawLine(QPointF(28, 21), QPointF(28, 39));
    return img;
}

using Draw = std::function<void(QPainter&)>;

// Callers draw on a 24-unit grid, and the scale maps it to the pixel size. At 16 the factor is
// 0.667, so 12 lands on 8. The white round-capped pen is scaled too, and with no brush every shape
// comes out as an outline.
QImage Glyph(int size, const Draw& draw)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw(p);
    return img;
}

// A page outline whose top-right corner is cut off from (14,3) to (19,8).
void Page(QPainter& p)
{
    QPainterPath path;
    path.moveTo(6, 3);
    path.lineTo(14, 3);
    path.lineTo(19, 8);
    path.lineTo(19, 21);
    path.lineTo(6, 21);
    path.closeSubpath();
    p.drawPath(path);
}

// A head plus shoulders. dx shifts the figure sideways, and stu_move passes -3 to make room for
// its arrow.
void Person(QPainter& p, double dx = 0)
{
    p.drawEllipse(QPointF(10 + dx, 8), 3.5, 3.5);
    // Qt angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of the ellipse.
    p.drawArc(QRectF(3 + dx, 13, 14, 12), 0, 180 * 16);
}

// Draws the shaft, then two 4-unit barbs from the tip at 35 degrees on each side of the line
// pointing back toward from.
void Arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(4);
    a.setAngle(l.angle() + 35);
    p.drawLine(a);
    a.setAngle(l.angle() - 35);
    p.drawLine(a);
}

struct Named { const char* name; Draw draw; };

// Each name becomes Img/Btn/<name>.png. main reuses the entry at index 3 ("refresh") for
// cb_refresh.png, so the order matters.
const Named kGlyphs[] = {
    {"add", [](QPainter& p) { p.drawLine(12, 5, 12, 19); p.drawLine(5, 12, 19, 12); }},
    {"del", [](QPainter& p) { p.drawLine(6, 6, 18, 18); p.drawLine(18, 6, 6, 18); }},
    {"edit", [](QPainter& p) { p.drawLine(5, 19, 17, 7); p.drawLine(15, 5, 19, 9); p.drawLine(4, 20, 8, 19); }},
    {"refresh", [](QPainter& p) { p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 270 * 16); Arrow(p, {16, 4}, {16.5, 6.5}); }},
    {"clear", [](QPainter& p) { p.drawRect(QRectF(7, 8, 10, 12)); p.drawLine(5, 6, 19, 6); p.drawLine(10, 4, 14, 4); }},
    {"lock", [](QPainter& p) { p.drawRect(QRectF(6, 11, 12, 9)); p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16); }},
    {"open_file", [](QPainter& p) { p.drawRect(QRectF(4, 7, 16, 12)); p.drawLine(4, 7, 9, 7); Arrow(p, {12, 17}, {12, 10}); }},
    {"view", [](QPainter& p) { p.drawEllipse(QRectF(3, 7, 18, 10)); p.drawEllipse(QPointF(12, 12), 2.5, 2.5); }},
    {"word", [](QPainter& p) { Page(p); p.drawLine(8, 10, 10, 17); p.drawLine(10, 17, 12, 12); p.drawLine(12, 12, 14, 17); p.drawLine(14, 17, 16, 10); }},
    {"grp_rep", [](QPainter& p) { Page(p); p.drawLine(9, 11, 16, 11); p.drawLine(9, 14, 16, 14); p.drawLine(9, 17, 14, 17); }},
    {"stu_rep", [](QPainter& p) { Page(p); p.drawEllipse(QPointF(12.5, 11), 2, 2); p.drawLine(9, 17, 16, 17); }},
    {"stu_find", [](QPainter& p) { p.drawEllipse(QRectF(4, 4, 11, 11)); p.drawLine(13, 13, 20, 20); }},
    {"stu_move", [](QPainter& p) { Person(p, -3); Arrow(p, {14, 12}, {21, 12}); }},
    {"stu_pass", [](QPainter& p) { p.drawEllipse(QRectF(3, 8, 8, 8)); p.drawLine(11, 12, 21, 12); p.drawLine(18, 12, 18, 16); p.drawLine(21, 12, 21, 15); }},
    {"globe", [](QPainter& p) { p.drawEllipse(QRectF(4, 4, 16, 16)); p.drawEllipse(QRectF(9, 4, 6, 16)); p.drawLine(4, 12, 20, 12); }},
    {"sys_min", [](QPainter& p) { p.drawLine(6, 17, 18, 17); }},
    {"sys_quit", [](QPainter& p) { p.drawArc(QRectF(5, 5, 14, 14), 120 * 16, 300 * 16); p.drawLine(12, 3, 12, 11); }},
};

bool Save(const QImage& img, const QString& path)
{
    // QImage picks the file format from the suffix, so the backgrounds are written as JPEG and the
    // rest as PNG.
    if (img.save(path))
        return true;
    std::fprintf(stderr, "MakePictures: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QGuiApplication is built, so that painting works without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakePictures <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates Img on the way to Img/Btn.
    QDir().mkpath(out.filePath("Img/Btn"));
    // &= keeps going after a failed save, so every picture is still attempted and the exit code
    // becomes 1 if any of them failed.
    bool ok = true;
    ok &= Save(Background(QColor(18, 44, 84), QColor(6, 16, 36), QColor(110, 170, 255), 1), out.filePath("Img/bg_login.jpg"));
    ok &= Save(Background(QColor(30, 36, 52), QColor(10, 12, 20), QColor(140, 160, 220), 2), out.filePath("Img/bg.jpg"));
    ok &= Save(Logo(), out.filePath("Img/logo.png"));
    for (const auto& g : kGlyphs)
        ok &= Save(Glyph(24, g.draw), out.filePath(QStringLiteral("Img/Btn/%1.png").arg(QLatin1String(g.name))));
    // A downward chevron on the 24-unit grid, scaled to 16 pixels.
    ok &= Save(Glyph(16, [](QPainter& p) { p.drawLine(6, 9, 12, 15); p.drawLine(12, 15, 18, 9); }), out.filePath("cb_list.png"));
    ok &= Save(Glyph(16, kGlyphs[3].draw), out.filePath("cb_refresh.png"));
    return ok ? 0 : 1;
}
