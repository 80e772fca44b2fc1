#pragma once
// The message window of the template engines: a plain dialog window with an icon, the text wrapped at 50
// characters and standard push buttons, sized to its text. Shown modally through ModalForms.h.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/system/ModalForms.h"

#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;

namespace ortelan {

// A button of the window: its caption and the modal result it gives.
struct TMsgBtn {
    QString Caption;
    int ModalResult = 0;
};

// One "OK" button with the result 1.
extern const std::vector<TMsgBtn> MsgBtnsOK;

// Layout of the window, in pixels (the wrap column in characters).
namespace msgwnd {
inline constexpr int ButtonMinWidth = 64;
inline constexpr int ButtonHeight = 24;
inline constexpr int ButtonGap = 8;
inline constexpr int VerticalMargin = 24; // counted twice in the height
inline constexpr int WrapColumn = 50;
inline constexpr int IconColumn = 32;     // added to the width; the text starts at IconColumn + 32
inline constexpr int MinClientHeight = 110;
inline constexpr int MinClientWidth = 200;
} // namespace msgwnd

class TfMessageWnd : public QWidget {
public:
    explicit TfMessageWnd(QWidget* Owner = nullptr);
    ~TfMessageWnd() override;

    // The icon (0 error, 1 warning, 2 question) and the text this window shows: its own, so that a window
    // opened from inside another one leaves the first one's alone.
    int MsgIcon = 0;
    QString MsgText;
    // "MS Sans Serif", 12 pixels high.
    gfx::FontSpec Font{QStringLiteral("MS Sans Serif"), 9, 0, 0};

    [[nodiscard]] gfx::DC& Canvas() { return m_canvas; }
    [[nodiscard]] int ClientWidth() const { return width(); }
    [[nodiscard]] int ClientHeight() const { return height(); }
    void SetClientSize(int Width, int Height) { resize(Width, Height); }

    // Draws the icon at (16, 16) and the wrapped text from (64, 16) in "Arial" 9 onto Canvas.
    void FormPaint();
    // The window ends with the clicked button's result.
    void ButtonClick(QPushButton* Button, int Result);

    int ShowModal();
    [[nodiscard]] int ModalResult() const { return m_modal.Result(); }
    void SetModalResult(int Value) { m_modal.SetResult(Value); }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override; // centres the window on its first show
    // Enter that reaches the window itself (no button has the focus, as when the window was never made
    // active) presses the first button.
    void keyPressEvent(QKeyEvent* Event) override;

private:
    gfx::DC m_canvas;
    ModalRun m_modal;
    bool m_placed = false;
};

// Shows Text with icon Icon and Buttons (the last one rightmost) and returns the result of the button
// that closed the window (Cancel, 2, when the window was closed otherwise). Any error while building or
// showing it is shown in the standard message box and gives 0.
int MessageWnd(int Icon, const QString& Caption, const QString& Text, const std::vector<TMsgBtn>& Buttons);

} // namespace ortelan
