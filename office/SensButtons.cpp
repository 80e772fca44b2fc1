/*
 * Maps Qt widget events onto the class library's virtuals. paintEvent opens a painter and stores
 * it in m_painter for the length of Paint, so DrawOnControl works only then; press and release
 * track the left button to raise Click; enter and leave set MouseInside and fire handlers.
 * tSensBtn builds every paint in a 24-bit work bitmap: its own area copied from Background or
 * ScreenCapture, then the face through its mask or the icon, then the glow on hover. tTextSensBtn
 * renders its four images in RenderFaces, drawing its masks at twice its size.
 */
#include "SensButtons.h"

#include "SkinMasks.h"

#include "foundation/BitmapEffects.h"
#include "foundation/CanvasText.h"
#include "platform/graphics/CanvasOps.h"
#include "platform/graphics/GaussianBlur.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace ortelan {

using gfx::Bitmap;
using gfx::PixelFormat;

namespace {

using namespace skin;

// Icon's colours made grey ((b + g + r) div 3), its transparency kept.
QImage GreyIcon(const QImage& Icon)
{
    // Non-premultiplied ARGB lets the colour channels be averaged directly while alpha is carried
    // over; (200, 100, 0) becomes grey 100.
    QImage out = Icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int g = (qRed(row[x]) + qGreen(row[x]) + qBlue(row[x])) / 3;
            row[x] = qRgba(g, g, g, qAlpha(row[x]));
        }
    }
    return out;
}

QImage LoadIcon(const QString& File, int W, int H)
{
    // An empty or missing file gives a null image, which leaves tSensBtn in image mode.
    if (File.isEmpty() || !QFileInfo::exists(File))
        return {};
    QImage img(File);
    // A file that fails to load, or a non-positive size, returns the image unscaled; otherwise it
    // is stretched to exactly W x H.
    if (img.isNull() || W <= 0 || H <= 0)
        return img;
    return img.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// tSensControl ----------------------------------------------------------------------------------------

tSensControl::tSensControl(QWidget* Owner) : QWidget(Owner)
{
    // Qt does not clear the area before Paint; tSensBtn's Paint covers all of it with the copied
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Inside the base constructor this reaches only tSensControl::Resize, which is empty, even for
    // derived classes.
    SetBounds(0, 0, 48, 48);
}

tSensControl::~tSensControl() = default;

void tSensControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Negative sizes are clamped to 0.
    setGeometry(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
    SizeChanged();
}

void tSensControl::SizeChanged()
{
    // SetBounds runs Resize synchronously; Qt's later resizeEvent for the same size finds it
    // already handled, so Resize runs once per new size.
    if (size() == m_handledSize)
        return;
    m_handledSize = size();
    Resize();
}

void tSensControl::SetEnabled(bool Value)
{
    setEnabled(Value);
    update();
}

void tSensControl::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void tSensControl::MouseDown(Qt::MouseButton, int, int) {}
void tSensControl::MouseUp(Qt::MouseButton, int, int) {}

void tSensControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void tSensControl::DrawOnControl(const Bitmap& Bmp, int X, int Y) { DrawOnControl(Bmp.Image(), X, Y); }

void tSensControl::DrawOnControl(const QImage& Image, int X, int Y)
{
    // Outside a paint m_painter is null and nothing is drawn.
    if (m_painter && !Image.isNull())
        m_painter->drawImage(QPoint(X, Y), Image);
}

void tSensControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Points at a stack painter; cleared right after Paint so it never outlives this call.
    m_painter = &painter;
    Paint();
    m_painter = nullptr;
}

void tSensControl::resizeEvent(QResizeEvent*) { SizeChanged(); }

void tSensControl::enterEvent(QEnterEvent*)
{
    MouseInside = true;
    // Handlers fire only for a control with a parent; DoMouseEnter runs regardless.
    if (parentWidget() && OnMouseEnter)
        OnMouseEnter(this);
    DoMouseEnter();
}

void tSensControl::leaveEvent(QEvent*)
{
    MouseInside = false;
    if (parentWidget() && OnMouseLeave)
        OnMouseLeave(this);
    DoMouseLeave();
}

void tSensControl::mousePressEvent(QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    if (Event->button() == Qt::LeftButton)
        m_leftDown = true;
    MouseDown(Event->button(), at.x(), at.y());
}

void tSensControl::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    // The left button must have gone down on this control and come up inside it; releasing after
    // dragging off gives no click.
    const bool click = Event->button() == Qt::LeftButton && m_leftDown && rect().contains(at);
    if (Event->button() == Qt::LeftButton)
        m_leftDown = false;
    // A click handler may close the form that owns this control.
    QPointer<tSensControl> self(this);
    if (click)
        Click();
    // If the click handler destroyed this control, self is null and MouseUp is skipped.
    if (self)
        MouseUp(Event->button(), at.x(), at.y());
}

// Accepting the wheel keeps it from reaching the parent.
void tSensControl::wheelEvent(QWheelEvent* Event) { Event->accept(); }

// tSensBtn --------------------------------------------------------------------------------------------

tSensBtn::tSensBtn(QWidget* Owner) : tSensControl(Owner)
{
    // The base constructor already set 48 x 48, so SizeChanged returns at once; DrawWidth and
    // PressedWidth start at values matching this size.
    SetBounds(0, 0, 48, 48);
}

tSensBtn::~tSensBtn() = default;

void tSensBtn::CaptureBackground(ShotOfSelf Shot)
{
    // Only while the application is active; otherwise ScreenCapture and BackgroundCaptured are
    // left as they were.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Sized to the whole parent; Paint later copies from it at the button's own x(), y().
    ScreenCapture.SetSize(parent->width(), parent->height());
    bool captured = false;
    const auto* sensParent = dynamic_cast<const ISensParent*>(parent);
    if (sensParent && !sensParent->OwnImage().IsEmpty()) {
        // The parent's own pixels never include this button: what hiding it would show.
        ScreenCapture.Clear(0xFF000000u);
        gfx::CanvasDraw(ScreenCapture.Canvas(), 0, 0, sensParent->OwnImage());
        captured = true;
    } else if (Shot == ShotOfSelf::Allowed || !isVisible()) {
        QScreen* screen = parent->screen();
        // The parent's global position is made relative to its screen's top-left before grabbing.
        const QPoint at = parent->mapToGlobal(QPoint(0, 0)) - (screen ? screen->geometry().topLeft() : QPoint());
        const QPixmap shot = screen ? screen->grabWindow(0, at.x(), at.y(), parent->width(), parent->height())
                                    : QPixmap();
        // A grab of another size is rejected so positions in ScreenCapture keep matching the
        // parent's.
        if (!shot.isNull() && shot.width() == parent->width() && shot.height() == parent->height()) {
            Bitmap grabbed(shot.toImage());
            gfx::CanvasDraw(ScreenCapture.Canvas(), 0, 0, grabbed);
            captured = true;
        }
    }
    if (!captured) // the screen cannot be read here (a virtual display): the parent's colour stands in
        ScreenCapture.Clear(sensParent ? TColorToARGB(sensParent->BackColor(), 255)
                                       : FromQColor(parent->palette().color(parent->backgroundRole())));
    // Set even after the colour fallback, so Paint does not try again on each paint; Resize clears
    // it.
    BackgroundCaptured = true;
}

void tSensBtn::LoadIcons(const QString& AIconFile, const QString& AHoverIconFile)
{
    // Icons are scaled to the current DrawWidth x DrawHeight; an empty hover name keeps the
    // previous HoverIcon and HoverIconFile.
    Icon = LoadIcon(AIconFile, DrawWidth, DrawHeight);
    IconFile = AIconFile;
    if (AHoverIconFile.isEmpty())
        return;
    HoverIcon = LoadIcon(AHoverIconFile, DrawWidth, DrawHeight);
    HoverIconFile = AHoverIconFile;
}

void tSensBtn::SetImages(const Bitmap& AFace, const Bitmap& AFaceAlpha, const Bitmap& AGlow, const Bitmap& AGlowAlpha)
{
    Face.Assign(AFace);
    FaceAlpha.Assign(AFaceAlpha);
    Glow.Assign(AGlow);
    GlowAlpha.Assign(AGlowAlpha);
}

void tSensBtn::Paint()
{
    // Refused here because the screen would show the button itself.
    if (!BackgroundCaptured)
        CaptureBackground(ShotOfSelf::Refused);
    Bitmap work(width(), height(), PixelFormat::Bits24);
    if (work.IsEmpty())
        return;
    // The form's handed-over image wins over the capture once it is not empty.
    Bitmap& from = Background.IsEmpty() ? ScreenCapture : Background;
    // Copying at the button's own position puts what lies behind the button into work.
    gfx::CopyFromCanvas(work, from.Canvas(), x(), y());

    // Centres the face; a 48-wide button held down draws 46 wide at x0 = (48 - 46) / 2 = 1.
    const int x0 = (width() - DrawWidth) / 2;
    const int y0 = (height() - DrawHeight) / 2;
    if (Icon.isNull()) {
        if (isEnabled()) {
            MaskedDraw(work.Canvas(), Face, FaceAlpha, x0, y0, DrawWidth, DrawHeight);
        } else {
            // A disabled button greys a clone, so Face keeps its colours for when it is enabled
            // again.
            const auto grey = Face.Clone();
            GrayscaleBitmap(*grey, false);
            MaskedDraw(work.Canvas(), *grey, FaceAlpha, x0, y0, DrawWidth, DrawHeight);
        }
        if (Hover)
            MaskedDraw(work.Canvas(), Glow, GlowAlpha, x0, y0, DrawWidth, DrawHeight);
    } else {
        // Icons are blended over the background by their own alpha; no mask is used.
        QPainter p(&work.Image());
        p.drawImage(QPoint(x0, y0), isEnabled() ? Icon : GreyIcon(Icon));
        if (!HoverIcon.isNull() && Hover)
            p.drawImage(QPoint(x0, y0), HoverIcon);
    }
    DrawOnControl(work, 0, 0);
    // OnPaint fires after the button is drawn.
    tSensControl::Paint();
}

void tSensBtn::DoMouseEnter()
{
    Hover = true;
    update();
}

void tSensBtn::DoMouseLeave()
{
    Hover = false;
    update();
}

void tSensBtn::UpdateBackground()
{
    update();
    // The capture may read the screen while the button is still visible.
    CaptureBackground(ShotOfSelf::Allowed);
}

void tSensBtn::Resize()
{
    DrawWidth = width();
    DrawHeight = height();
    // The pressed size follows the new size: 80 x 24 gives 78 x 22.
    PressedWidth = width() - PressInset;
    PressedHeight = height() - PressInset;
    LoadIcons(IconFile, HoverIconFile);
    // The area behind the button changed, so the next paint captures again.
    BackgroundCaptured = false;
}

void tSensBtn::MouseDown(Qt::MouseButton, int, int)
{
    // repaint draws at once, so the shrunken face shows before the release is handled.
    DrawWidth = PressedWidth;
    DrawHeight = PressedHeight;
    LoadIcons(IconFile, HoverIconFile);
    repaint();
}

void tSensBtn::MouseUp(Qt::MouseButton, int, int)
{
    DrawWidth = width();
    DrawHeight = height();
    LoadIcons(IconFile, HoverIconFile);
    repaint();
}

// tTextSensBtn ----------------------------------------------------------------------------------------

tTextSensBtn::tTextSensBtn(QWidget* Owner) : tSensBtn(Owner)
{
    // Takes the form's font when the owner offers one; otherwise m_font keeps its default.
    if (const auto* sensParent = dynamic_cast<const ISensParent*>(Owner))
        m_font = sensParent->ControlFont();
    // Inside this constructor Resize resolves to tTextSensBtn::Resize, so the faces are rendered
    // for 80 x 24.
    SetBounds(x(), y(), 80, 24);
}

tTextSensBtn::~tTextSensBtn() = default;

void tTextSensBtn::SetAutoSize(bool Value)
{
    if (Value == m_autoSize)
        return;
    m_autoSize = Value;
    Resize();
}

// A new caption or font goes through Resize, so an auto-sized button takes the new text's width.
void tTextSensBtn::SetCaption(const QString& Value)
{
    // No equality check: the same caption still resizes and re-renders.
    m_caption = Value;
    Resize();
}

void tTextSensBtn::SetFont(const gfx::FontSpec& Value)
{
    m_font = Value;
    Resize();
}

void tTextSensBtn::SetColor(TColor Value)
{
    if (Value == m_color)
        return;
    m_color = Value;
    RenderFaces();
    update();
}

void tTextSensBtn::Resize()
{
    tSensBtn::Resize();
    // Measures on a fresh canvas holding only m_font.
    gfx::DC canvas;
    canvas.SetFont(m_font);
    if (m_autoSize) {
        // Text width plus the height leaves half the height on each side: text 50, height 24 gives
        // 74.
        const int w = gfx::CanvasTextWidth(canvas, m_caption) + height();
        if (w != width()) {
            SetWidth(w); // runs Resize again, which renders the faces for the new width
            return;
        }
    }
    // Runs after the base Resize so DrawWidth and PressedWidth already match the size.
    RenderFaces();
    update();
}

void tTextSensBtn::RenderFaces()
{
    const int w = width();
    const int h = height();
    // A zero-size button keeps its previous faces.
    if (w <= 0 || h <= 0)
        return;

    // The face: two gradients, the caption with its shadow, then the gloss.
    Face.SetFormat(PixelFormat::Bits24);
    Face.SetSize(w, h);
    Face.Clear(0xFFFFFFFFu);
    Face.Canvas().SetFont(m_font);
    GradientVSine(Face.Canvas(), {0, 0, w, h / 2}, m_color, TopColor, 80, 5);
    GradientVLinear(Face.Canvas(), {0, h / 2, w, h}, m_color, BottomColor, 25, 10);

    // Text 50 wide on an 80-wide face gives xc = 15, plus TextOffset for kind 2.
    const int xc = (w - gfx::CanvasTextWidth(Face.Canvas(), m_caption)) / 2 + (TextOffsetKind == 2 ? TextOffset : 0);
    const int yc = (h - gfx::CanvasTextHeight(Face.Canvas(), m_caption)) / 2 + (TextOffsetKind == 1 ? TextOffset : 0);
    // The shadow takes the face colour mixed with black and is drawn before the caption, which
    // lands on top of it.
    gfx::FontSpec shadow = m_font;
    shadow.Color = MixColors(m_color, Black, 30);
    Face.Canvas().SetFont(shadow);
    DrawGlowText(Face.Canvas(), xc - 6, yc - 6, 0, m_caption, 3, 2, 0, 1, 100);
    Face.Canvas().SetFont(m_font);
    DrawSmoothText(Face.Canvas(), xc, yc, 0, m_caption, false, 100);

    // The masks are drawn at twice the face's size and passed through Halve before they are used
    // with the w x h face.
    const int w2 = 2 * w;
    const int h2 = 2 * h;
    {   // a dark ring on the upper half
        Bitmap mask(w2, h2, PixelFormat::Bits24);
        Pill(mask, 6, 8, w2 - 6, h2 - 8, White);
        Pill(mask, 8, 12, w2 - 8, h2 - 12, Black);
        // Blacking out rows h to h2 keeps this ring to the upper half.
        Fill(mask, {0, h, w2, h2}, Black);
        gfx::GaussianBlur(mask, 4);
        Halve(mask);
        Shade(Face, mask, MixColors(m_color, Black, 50));
    }
    {   // a light ring on the lower half
        Bitmap mask(w2, h2, PixelFormat::Bits24);
        Pill(mask, 6, 8, w2 - 6, h2 - 8, White);
        Pill(mask, 8, 11, w2 - 8, h2 - 11, Black);
        // Blacks out rows 0 to h, so this ring shows only on the lower half.
        Fill(mask, {0, 0, w2, h + 1}, Black);
        gfx::GaussianBlur(mask, 4);
        Halve(mask);
        Shade(Face, mask, MixColors(m_color, White, 40));
    }
    {   // darkened corners outside the pill
        const auto mask = Solid(w2, h2, White);
        // White everywhere but inside the pill, so only the corners are shaded.
        Pill(*mask, 4, 4, w2 - 4, h2 - 4, Black);
        Halve(*mask);
        gfx::GaussianBlur(*mask, 1);
        Shade(Face, *mask, MixColors(m_color, Black, 50));
    }

    // The outline of the button.
    FaceAlpha.SetFormat(PixelFormat::Bits24);
    FaceAlpha.SetSize(w2, h2);
    // A white pill with a 2-pixel margin at double size, softened and halved into the button's
    // outline.
    Pill(FaceAlpha, 2, 2, w2 - 2, h2 - 2, White);
    BoxBlur3(FaceAlpha, 1);
    Halve(FaceAlpha);

    // Plain HoverColor; the glow's shape comes from GlowAlpha alone.
    Glow.Assign(*Solid(w, h, HoverColor));

    // A soft light at the top centre and the bottom centre, kept inside the outline.
    Bitmap shapes(w2, h2, PixelFormat::Bits24);
    {
        // s is 6/8 of the doubled width in whole eighths: w2 160 gives 120; h2 48 gives q = 12.
        const int s = 6 * (w2 / 8);
        const int q = h2 / 4;
        QPainter p(&shapes.Image());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const int x1 = (w2 - s) / 2;
        const int x2 = (w2 + s) / 2;
        // The ellipse is centred on the top edge (y from -6 to 6 for q = 12); start 180 x 16 and
        // span 180 x 16 keep its lower half.
        p.drawPie(QRectF(x1, -(q / 2), x2 - x1, q / 2 + q / 2), 180 * 16, 180 * 16); // the half below the top edge
        // Centred on the bottom edge, so only its upper half lies inside the bitmap.
        p.drawEllipse(QRectF(x1, h2 - q / 2, x2 - x1, q / 2 + q / 2));
    }
    Halve(shapes);
    gfx::GaussianBlur(shapes, 6);
    // Black outside the lights; the shapes are drawn through FaceAlpha, inset by 1 pixel, so the
    // glow never leaves the outline.
    GlowAlpha.Assign(*Solid(w, h, Black));
    MaskedDrawOnBitmap(GlowAlpha, shapes, FaceAlpha, 1, 1, w - 2, h - 2);
}

} // namespace ortelan
