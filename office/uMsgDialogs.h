#pragma once
// The program's own message dialog: a modal message on the skinned form, with self-drawn buttons, the
// message drawn as smooth text and wrapped to half the screen's width. ShowErrorDialog is its dark red
// error variant.
#include "CForm.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace ortelan {

// A button of the dialog: caption, the result it gives, its face colour and its caption's colour.
struct TMDBtn {
    QString Caption;
    int ModalResult = 0;
    TColor Color = 0;
    TColor FontColor = 0;
};

// The font of every message dialog: "Verdana", 10 points.
extern const gfx::FontSpec DialogFont;

class TMsgDialog : public TCForm {
public:
    explicit TMsgDialog(QWidget* Owner = nullptr);
    ~TMsgDialog() override;

    // The width (widest line + 8) and height (lines x text height of "Qq") of the wrapped message. A
    // line's width is the larger of its width in the dialog's font and its width as smooth text draws it
    // (at three times the size, scaled down), so that no line is cut at the right.
    int MessageWidth = 8;
    int MessageHeight = 0;
    QStringList Lines;
    int ButtonHeight = 28;
    // The message TextMask was rendered for.
    QString RenderedMessage;
    // The message as white smooth text on black, of the form's size.
    gfx::Bitmap TextMask{0, 0, gfx::PixelFormat::Bits24};

    // 0 for a plain message; any other value moves the message right by 48 pixels (the place of a kind
    // picture; 4 is used for errors).
    [[nodiscard]] std::uint8_t Kind() const { return m_kind; }
    void SetKind(std::uint8_t Value);
    [[nodiscard]] const QString& Message() const { return m_message; }
    // Wraps Text to min(screen width div 2, its own width) on the form's canvas.
    void SetMessage(const QString& Text);
    [[nodiscard]] TColor TextColor() const { return Font.Color; }
    void SetTextColor(TColor Value);

    // The button Enter presses: the first of the buttons given (the leftmost), or the only one.
    tSensBtn* DefaultButton = nullptr;

    // Every button's click: the dialog ends with the button's ResultTag.
    void ButtonClick(QWidget* Sender);
    // Esc (27) ends the dialog with Cancel (2); Enter (13) presses the default button.
    void FormKeyPress(QWidget* Sender, QChar& Key);

    void Paint() override;

private:
    std::uint8_t m_kind = 0;
    QString m_message;
};

// A configured, unshown dialog.
[[nodiscard]] std::unique_ptr<TMsgDialog> CreateMsgDialog(const QString& Caption, const QString& Message, TColor Color);

// Shows the dialog modally with Buttons (the last one rightmost; none gives one "  OK  " button with the
// result 1) and returns the modal result: a button's, or Cancel (2) for Esc and the close button.
int MsgDialog(std::uint8_t Kind, const QString& Caption, const QString& Message, TColor Color,
              const std::vector<TMDBtn>& Buttons);

// MsgDialog(4, Caption, Message, $2020A0, no buttons).
void ShowErrorDialog(const QString& Message, const QString& Caption);

} // namespace ortelan
