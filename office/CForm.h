#pragma once
// The skinned dialog form: a borderless top-level window with a painted frame, a glassy caption bar with
// smooth shadowed caption text, a close button and a word-wrapped label. It is drawn by our own code on
// every paint; the caption bar is rendered once per caption (in an active and an inactive look) and
// cached. The whole surface drags the window. Shown modally through ShowModal (see ModalForms.h).
#include "SensButtons.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/system/ModalForms.h"

#include <QChar>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace ortelan {

// A key typed on a form: Key is the character (Esc 27, Enter 13); a handler may change it.
using TKeyPressEvent = std::function<void(QWidget* Sender, QChar& Key)>;

// A transparent label drawn by its form over the form's image: its text word-wrapped and centred in its
// rectangle. Anchored on all four sides: it grows and shrinks with the form.
struct TFormLabel {
    QString Caption;
    gfx::FontSpec Font;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

class TCForm : public QWidget, public ISensParent {
public:
    explicit TCForm(QWidget* Owner = nullptr);
    ~TCForm() override;

    int DragX = 0;
    int DragY = 0;
    gfx::FontSpec CaptionFont;
    tSensBtn* CloseButton = nullptr; // a child of the form
    // The caption the cached caption images were rendered for.
    QString CaptionCache = QStringLiteral(" ");
    gfx::Bitmap ActiveCaption{0, 0, gfx::PixelFormat::Bits24};
    gfx::Bitmap InactiveCaption{0, 0, gfx::PixelFormat::Bits24};
    TFormLabel TextLabel;
    // The last rendered image of the whole form.
    gfx::Bitmap FormImage{0, 0, gfx::PixelFormat::Bits24};
    bool Active = false;
    // The form's own font (measuring on its canvas starts with it) and colour.
    gfx::FontSpec Font;
    TColor Color = 0xF08080;

    // Fired after every paint.
    TControlEvent OnPaint;
    TKeyPressEvent OnKeyPress;

    [[nodiscard]] QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& Value);
    [[nodiscard]] int Left() const { return x(); }
    [[nodiscard]] int Top() const { return y(); }
    [[nodiscard]] int Width() const { return width(); }
    [[nodiscard]] int Height() const { return height(); }
    void SetWidth(int Value) { resize(Value, height()); }
    void SetHeight(int Value) { resize(width(), Value); }
    // The form's canvas: measuring happens here (the font is whatever was last selected into it).
    [[nodiscard]] gfx::DC& Canvas() { return m_canvas; }

    // Text height of "Wq" in CaptionFont + 10; selects CaptionFont into the canvas.
    int CaptionHeight();
    void CloseBtnClick(QWidget* Sender);

    // Shows the form modally and returns its modal result.
    int ShowModal();
    [[nodiscard]] int ModalResult() const { return m_modal.Result(); }
    // A result other than 0 ends a modal show.
    void SetModalResult(int Value) { m_modal.SetResult(Value); }
    // Ends a modal show with Cancel (unless a result is set), or hides a form shown plainly.
    void Close();

    // Renders the form; runs inside a paint of the form.
    virtual void Paint();
    virtual void MouseDown(Qt::MouseButton Button, int X, int Y);
    virtual void MouseMove(Qt::MouseButtons Buttons, int X, int Y);

    [[nodiscard]] const gfx::Bitmap& OwnImage() const override { return FormImage; }
    [[nodiscard]] TColor BackColor() const override { return Color; }
    [[nodiscard]] const gfx::FontSpec& ControlFont() const override { return Font; }

protected:
    // Draws Bmp on the form at (X, Y); only inside Paint.
    void DrawOnForm(const gfx::Bitmap& Bmp, int X, int Y);

    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void EnsureCaptionImages();
    void BuildCaptionImages(int Width, int CH);
    void DrawLabel(QPainter& Painter) const;

    gfx::DC m_canvas;
    ModalRun m_modal;
    QPainter* m_painter = nullptr;
    bool m_captionBuilt = false;
    bool m_placed = false;
    QSize m_labelBase; // the form size the label's rectangle was last fitted to
};

} // namespace ortelan
