#pragma once
// Self-drawn controls of the skinned dialog form: a control that knows when the mouse is over it
// (tSensControl), a picture button drawn through grey-level masks over a copy of the form's own image
// (tSensBtn) and a caption button that renders its four images itself (tTextSensBtn).
//
// They are real Qt child widgets. Geometry setters (SetBounds, SetWidth...) resize at once and run Resize
// synchronously, as the class library does, so a caller reads the final width right after setting a
// caption of an auto-sized button; Qt's later resize event for the same size does nothing more.
#include "platform/graphics/Argb.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;

namespace ortelan {

// An event handler of a form or control; Sender is the control that fired it.
using TControlEvent = std::function<void(QWidget* Sender)>;

// What a parent form offers its self-drawn controls: its own rendered image (without children) and its
// colour, for the controls' backgrounds.
class ISensParent {
public:
    virtual ~ISensParent() = default;
    [[nodiscard]] virtual const gfx::Bitmap& OwnImage() const = 0;
    [[nodiscard]] virtual TColor BackColor() const = 0;
    // The font its controls take unless given their own.
    [[nodiscard]] virtual const gfx::FontSpec& ControlFont() const = 0;
};

class tSensControl : public QWidget {
public:
    explicit tSensControl(QWidget* Owner);
    ~tSensControl() override;

    bool MouseInside = false;
    TControlEvent OnMouseEnter;
    TControlEvent OnMouseLeave;
    TControlEvent OnPaint;
    TControlEvent OnClick;
    // A copy of the parent form's whole rendered image, handed over by the form on every paint.
    gfx::Bitmap Background;

    [[nodiscard]] int Left() const { return x(); }
    [[nodiscard]] int Top() const { return y(); }
    [[nodiscard]] int Width() const { return width(); }
    [[nodiscard]] int Height() const { return height(); }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetLeft(int Value) { SetBounds(Value, y(), width(), height()); }
    void SetTop(int Value) { SetBounds(x(), Value, width(), height()); }
    void SetWidth(int Value) { SetBounds(x(), y(), Value, height()); }
    void SetHeight(int Value) { SetBounds(x(), y(), width(), Value); }
    [[nodiscard]] bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool Value);
    void SetHint(const QString& Hint) { setToolTip(Hint); }

    // Fires OnPaint; runs inside a paint of the control.
    virtual void Paint();
    virtual void DoMouseEnter() {}
    virtual void DoMouseLeave() {}
    virtual void UpdateBackground() {}
    // After every change of size.
    virtual void Resize() {}
    virtual void MouseDown(Qt::MouseButton Button, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, int X, int Y);
    // The class library's click: the left button released over the control it went down on.
    virtual void Click();

protected:
    // Draws Bmp on the control at (X, Y); only inside Paint.
    void DrawOnControl(const gfx::Bitmap& Bmp, int X, int Y);
    void DrawOnControl(const QImage& Image, int X, int Y);

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override; // the wheel does nothing here

private:
    void SizeChanged();
    QPainter* m_painter = nullptr;
    QSize m_handledSize;
    bool m_leftDown = false;
};

// A picture button: in image mode Face is drawn through FaceAlpha, and Glow through GlowAlpha while the
// mouse is over it; in icon mode (Icon not empty) Icon and HoverIcon are drawn. The face shrinks by
// PressInset pixels, centred, while the button is held.
class tSensBtn : public tSensControl {
public:
    explicit tSensBtn(QWidget* Owner);
    ~tSensBtn() override;

    QImage Icon;
    QImage HoverIcon;
    gfx::Bitmap Face{48, 48, gfx::PixelFormat::Bits24};
    gfx::Bitmap FaceAlpha{48, 48, gfx::PixelFormat::Bits24};
    gfx::Bitmap Glow{48, 48, gfx::PixelFormat::Bits24};
    gfx::Bitmap GlowAlpha{48, 48, gfx::PixelFormat::Bits24};
    QString IconFile;
    QString HoverIconFile;
    int DrawWidth = 48;
    int DrawHeight = 48;
    int PressedWidth = 46;
    int PressedHeight = 46;
    // The parent window's pixels, used when Background is empty.
    gfx::Bitmap ScreenCapture{0, 0, gfx::PixelFormat::Bits24};
    bool BackgroundCaptured = false;
    bool Hover = false;
    int PressInset = 2;
    // The modal result a dialog takes from the button.
    std::uint8_t ResultTag = 0;

    // Whether the screen may be read while it still shows this button (the button is never hidden for it).
    enum class ShotOfSelf { Allowed, Refused };
    // Takes a copy of the parent's pixels into ScreenCapture, only while the application is active. The
    // parent's own image is used when it offers one (it never shows this button); otherwise the screen is
    // read when Shot allows it or the button is not visible, and where it cannot be read (a virtual
    // display) the parent's colour stands in. Pumps no events: it may run inside a paint.
    void CaptureBackground(ShotOfSelf Shot);
    void LoadIcons(const QString& AIconFile, const QString& AHoverIconFile);
    // Copies the four images.
    void SetImages(const gfx::Bitmap& AFace, const gfx::Bitmap& AFaceAlpha, const gfx::Bitmap& AGlow,
                   const gfx::Bitmap& AGlowAlpha);

    void Paint() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    void UpdateBackground() override;
    void Resize() override;
    void MouseDown(Qt::MouseButton Button, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, int X, int Y) override;
};

// A caption button: a glossy pill in Color with its caption, rendered into Face, FaceAlpha, Glow and
// GlowAlpha on every resize, caption or font change.
class tTextSensBtn : public tSensBtn {
public:
    explicit tTextSensBtn(QWidget* Owner);
    ~tTextSensBtn() override;

    TColor HoverColor = 0xFFFFFF;
    TColor TopColor = 0xFFFFFF;
    TColor BottomColor = 0;
    // Kind 1 moves the caption down by TextOffset, kind 2 right; kind 0 leaves it centred.
    std::uint8_t TextOffsetKind = 0;
    int TextOffset = 0;

    [[nodiscard]] bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool Value);
    [[nodiscard]] const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& Value);
    [[nodiscard]] const gfx::FontSpec& Font() const { return m_font; }
    void SetFont(const gfx::FontSpec& Value);
    // The face colour; a new one renders the faces again.
    [[nodiscard]] TColor Color() const { return m_color; }
    void SetColor(TColor Value);

    void Resize() override;
    void RenderFaces();

private:
    bool m_autoSize = false;
    QString m_caption;
    gfx::FontSpec m_font;
    TColor m_color = 0x908070;
};

} // namespace ortelan
