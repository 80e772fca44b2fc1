/*
 * A frameless dialog window that paints itself from an off-screen picture: a framed caption band,
 * one of two prebuilt caption images chosen by activation state, and a centred, word-wrapped label
 * drawn on top. The caption images are rebuilt only when the caption text or the band size
 * changes, and building them also places the close button. Each paint copies the finished picture
 * into FormImage and into the Background of every tSensControl child. ShowModal runs the form
 * through m_modal; Close and a window close both end that run. The form drags by its body and
 * forwards Escape, Enter and plain characters to OnKeyPress.
 */
#include "CForm.h"

#include "DialogPictures.h"
#include "SkinMasks.h"

#include "foundation/BitmapEffects.h"
#include "foundation/CanvasText.h"
#include "foundation/Global.h"
#include "platform/graphics/CanvasOps.h"
#include "platform/graphics/GaussianBlur.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ortelan {

using gfx::Bitmap;
using gfx::PixelFormat;
using namespace skin;

TCForm::TCForm(QWidget* Owner) : QWidget(Owner, Qt::Window | Qt::FramelessWindowHint)
{
    // Paint covers every pixel of the form, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, which is all the drag
    // needs.
    setMouseTracking(false);
    CaptionFont = gfx::FontSpec{DefaultFontName, DefaultFontSize + 2, White, 0};
    m_canvas.SetFont(Font);
    resize(320, 160);

    CloseButton = new tSensBtn(this);
    CloseButton->OnClick = [this](QWidget* Sender) { CloseBtnClick(Sender); };
    CloseButton->SetHint(QStringLiteral("Закрыть"));

    TextLabel.Font = gfx::FontSpec{DefaultFontName, DefaultFontSize, 0, 0};
    // The magnitude is taken so that a negative pixel size still works as a height.
    const int fontHeight = std::abs(TextLabel.Font.PixelSize());
    TextLabel.Left = 16;
    TextLabel.Top = fontHeight + 24;
    TextLabel.Width = width() - 32;
    TextLabel.Height = height() - fontHeight - 40;
    // The size the label bounds were computed for; resizeEvent adds the growth since then.
    m_labelBase = size();

    // The close button's pictures; when one is missing the button keeps empty images.
    const char* const names[] = {"YRK_BTN_CLOSE", "YRK_BTN_ALPHA", "YRK_BTN_GLOW", "YRK_BTN_GLOW_ALPHA"};
    Bitmap images[4];
    bool loaded = true;
    // The loop stops at the first failure, so the button gets all four pictures or none.
    for (int i = 0; i < 4 && loaded; ++i)
        loaded = LoadBitmapResource(QString::fromLatin1(names[i]), images[i]);
    if (loaded)
        CloseButton->SetImages(images[0], images[1], images[2], images[3]);
}

TCForm::~TCForm() = default;

void TCForm::SetCaption(const QString& Value)
{
    setWindowTitle(Value);
    // A hidden form gets its images from showEvent, so rebuilding here is needed only while
    // visible.
    if (isVisible())
        EnsureCaptionImages();
    update();
}

int TCForm::CaptionHeight()
{
    m_canvas.SetFont(CaptionFont);
    // Leaves CaptionFont selected on m_canvas as a side effect.
    return gfx::CanvasTextHeight(m_canvas, QStringLiteral("Wq")) + 10;
}

void TCForm::CloseBtnClick(QWidget*)
{
    SetModalResult(0);
    Close();
}

int TCForm::ShowModal()
{
    return m_modal.Run(*this);
}

void TCForm::Close()
{
    // During a modal run, ending it is left to m_modal; otherwise the form is only hidden.
    if (m_modal.Running())
        m_modal.Closed();
    else
        hide();
}

void TCForm::Paint()
{
    const int w = width();
    const int h = height();
    const int ch = CaptionHeight();
    Bitmap work(w, h, PixelFormat::Bits24);
    if (work.IsEmpty())
        return;
    // The frame of the caption band and the light body.
    const TColor pen = MixColors(Color, Black, 20);
    // The body rectangle starts at ch - 1, so its top edge lies on the caption's bottom line: with
    // ch = 30, the caption spans 0..30 and the body begins at 29.
    gfx::CanvasRectangle(work.Canvas(), {0, 0, w, ch}, pen, std::nullopt);
    gfx::CanvasRectangle(work.Canvas(), {0, ch - 1, w, h}, pen, MixColors(Color, White, 50));

    EnsureCaptionImages();
    // The caption image sits inside the one-pixel frame, which is why it is built two pixels
    // smaller than the band.
    gfx::CanvasDraw(work.Canvas(), 1, 1, Active ? ActiveCaption : InactiveCaption);

    // m_painter is set only inside paintEvent; a Paint called at any other time draws nothing on
    // screen but still refreshes FormImage and the children's backgrounds.
    DrawOnForm(work, 0, 0);
    FormImage.Assign(work);
    for (QObject* child : children())
        if (auto* control = dynamic_cast<tSensControl*>(child))
            control->Background.Assign(FormImage);
    if (OnPaint)
        OnPaint(this);
}

// The first time always builds the caption images, whatever the caption; later only a new caption or a
// new band size does. Runs before the form is shown and whenever the caption or size changes while it is
// visible, so the close button is in place before a paint starts; a paint only finds them ready.
void TCForm::EnsureCaptionImages()
{
    const int w = width();
    const int ch = CaptionHeight();
    // The stored image size is compared with what BuildCaptionImages requests, w - 2 and ch - 2,
    // clamped at 0.
    if (!m_captionBuilt || Caption() != CaptionCache || ActiveCaption.Width() != std::max(w - 2, 0) ||
        ActiveCaption.Height() != std::max(ch - 2, 0))
        BuildCaptionImages(w, ch);
}

void TCForm::BuildCaptionImages(int W, int CH)
{
    m_captionBuilt = true;
    CaptionCache = Caption();
    const int aw = W - 2;
    const int ah = CH - 2;
    Bitmap band(aw, ah, PixelFormat::Bits24);
    band.Canvas().SetFont(CaptionFont);
    if (!band.IsEmpty()) {
        GradientVSine(band.Canvas(), {0, 0, aw, ah / 2}, Color, White, 70, 5);
        GradientVSine(band.Canvas(), {0, ah / 2, aw, ah}, Color, Black, 20, 5);

        // The light rim.
        const auto rim = Solid(2 * aw, 2 * ah, White);
        gfx::CanvasRectangle(rim->Canvas(), {2, 2, rim->Width() - 2, rim->Height() - 4}, Black, Black);
        Halve(*rim);
        gfx::GaussianBlur(*rim, 4);
        Shade(band, *rim, MixColors(Color, White, 50));

        const QString caption = Caption();
        // A caption of blanks only draws no text.
        if (!caption.trimmed().isEmpty()) {
            const int x0 = CH / 2;
            // The text is vertically centred in the band: with CH = 30 and a text height of 16, y0
            // = 7.
            const int y0 = (CH - gfx::CanvasTextHeight(band.Canvas(), QStringLiteral("Qq"))) / 2;
            gfx::FontSpec shadow = CaptionFont;
            shadow.Color = MixColors(Color, Black, 30);
            band.Canvas().SetFont(shadow);
            // The shadow-coloured glow is drawn first and the caption over it, so the text stays
            // on top.
            DrawGlowText(band.Canvas(), x0 - 10, y0 - 10, -1, caption, 5, 2, 0, 2, 100);
            band.Canvas().SetFont(CaptionFont);
            DrawSmoothText(band.Canvas(), x0, y0 - 1, -1, caption, false, 100);
        }
    }
    // The inactive look is this same band after the dark shading below is added to it.
    ActiveCaption.Assign(band);

    if (!band.IsEmpty()) {
        // The dark middle band of the inactive look.
        const auto dark = Solid(2 * aw, 2 * ah, Black);
        const int third = dark->Height() / 3;
        gfx::CanvasRectangle(dark->Canvas(), {2, third, dark->Width() - 2, third * 2}, White, White);
        // For ah = 20 the mask is 40 high: the white strip covers rows 13 to 26 and the blur
        // radius is 8.
        const int radius = dark->Height() / 5;
        Halve(*dark);
        gfx::GaussianBlur(*dark, radius);
        Shade(band, *dark, MixColors(Color, Black, 90));
    }
    InactiveCaption.Assign(band);

    const int side = CH - 6;
    // A square of side CH - 6, vertically centred, with its left edge CH pixels from the right:
    // for CH = 30 it is 24 pixels wide at (W - 30, 3).
    CloseButton->SetBounds(W - CH, (CH - side) / 2, side, side);
}

void TCForm::MouseDown(Qt::MouseButton, int X, int Y)
{
    DragX = X;
    DragY = Y;
}

void TCForm::MouseMove(Qt::MouseButtons Buttons, int X, int Y)
{
    if ((Buttons & Qt::LeftButton) && windowState() == Qt::WindowNoState)
        move(x() + X - DragX, y() + Y - DragY);
}

void TCForm::DrawOnForm(const Bitmap& Bmp, int X, int Y)
{
    if (m_painter && !Bmp.IsEmpty())
        m_painter->drawImage(QPoint(X, Y), Bmp.Image());
}

void TCForm::DrawLabel(QPainter& Painter) const
{
    if (TextLabel.Caption.isEmpty())
        return;
    Painter.setFont(gfx::ToQFont(TextLabel.Font));
    Painter.setPen(ToQColor(TColorToARGB(TextLabel.Font.Color, 255)));
    Painter.drawText(QRect(TextLabel.Left, TextLabel.Top, TextLabel.Width, TextLabel.Height),
                     Qt::AlignCenter | Qt::TextWordWrap, TextLabel.Caption);
}

void TCForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_painter = &painter;
    Paint();
    m_painter = nullptr;
    // Drawn after Paint, so the label lies above the finished picture.
    DrawLabel(painter);
}

void TCForm::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() != QEvent::ActivationChange)
        return;
    // The caption image chosen in Paint depends on Active; the children are repainted too.
    Active = isActiveWindow();
    update();
    for (QObject* child : children())
        if (auto* control = dynamic_cast<tSensControl*>(child))
            control->update();
}

void TCForm::mousePressEvent(QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    MouseDown(Event->button(), at.x(), at.y());
}

void TCForm::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    MouseMove(Event->buttons(), at.x(), at.y());
}

void TCForm::keyPressEvent(QKeyEvent* Event)
{
    QChar key;
    switch (Event->key()) {
    case Qt::Key_Escape: key = QChar(27); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = QChar(13); break;
    default:
        // Keys without text, such as arrows, and chords with Ctrl or Alt are not forwarded.
        if (!Event->text().isEmpty() && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            key = Event->text().front();
        break;
    }
    if (!key.isNull() && OnKeyPress)
        OnKeyPress(this, key);
}

void TCForm::closeEvent(QCloseEvent* Event)
{
    if (m_modal.Running())
        m_modal.Closed();
    // Accepting lets the window close after any modal run has been ended.
    Event->accept();
}

void TCForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Builds the caption images before the first paint; the centring below happens only on the
    // first show.
    EnsureCaptionImages();
    if (m_placed)
        return;
    m_placed = true;
    // The centre of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // A 320 by 160 form on a 1920 by 1080 screen lands at (800, 460) from the screen's corner.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void TCForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The label is anchored on all four sides.
    TextLabel.Width += width() - m_labelBase.width();
    TextLabel.Height += height() - m_labelBase.height();
    m_labelBase = size();
    if (isVisible())
        EnsureCaptionImages();
}

} // namespace ortelan
