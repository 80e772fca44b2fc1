#include "uMsgDialogs.h"

#include "SkinMasks.h"

#include "foundation/BitmapEffects.h"
#include "foundation/CanvasText.h"
#include "foundation/TextLines.h"
#include "platform/graphics/CanvasOps.h"
#include "platform/system/Dialogs.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace ortelan {

const gfx::FontSpec DialogFont{QStringLiteral("Verdana"), 10, 0, 0};

namespace {

int ScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

} // namespace

TMsgDialog::TMsgDialog(QWidget* Owner) : TCForm(Owner)
{
    Font = DialogFont;
    ButtonHeight = 28;
    RenderedMessage.clear();
    m_kind = 0;
    OnKeyPress = [this](QWidget* Sender, QChar& Key) { FormKeyPress(Sender, Key); };
}

TMsgDialog::~TMsgDialog() = default;

void TMsgDialog::SetKind(std::uint8_t Value)
{
    m_kind = Value;
    update();
}

void TMsgDialog::SetTextColor(TColor Value)
{
    Font.Color = Value;
    update();
}

void TMsgDialog::SetMessage(const QString& Text)
{
    m_message = Text;
    const int limit = std::min(ScreenWidth() / 2, gfx::CanvasTextWidth(Canvas(), Text));
    Lines = WrapTextToWidth(Canvas(), Text, limit);
    // Smooth text is laid out at three times the size and scaled down, and at that size a line comes out
    // a little wider than three times its width here: measured only here, its end would be cut off.
    gfx::DC big;
    gfx::FontSpec bigFont = Canvas().Font();
    bigFont.Size *= 3;
    big.SetFont(bigFont);
    int widest = 0;
    for (const QString& line : Lines)
        widest = std::max({widest, gfx::CanvasTextWidth(Canvas(), line), (gfx::CanvasTextWidth(big, line) + 2) / 3});
    MessageWidth = widest + 8;
    MessageHeight = static_cast<int>(Lines.size()) * gfx::CanvasTextHeight(Canvas(), QStringLiteral("Qq"));
    update();
}

void TMsgDialog::ButtonClick(QWidget* Sender)
{
    if (const auto* button = dynamic_cast<const tSensBtn*>(Sender))
        SetModalResult(button->ResultTag);
}

void TMsgDialog::FormKeyPress(QWidget*, QChar& Key)
{
    if (Key == QChar(27))
        SetModalResult(mrCancel);
    else if (Key == QChar(13) && DefaultButton)
        SetModalResult(DefaultButton->ResultTag);
}

void TMsgDialog::Paint()
{
    TCForm::Paint();
    const auto g = FormImage.Clone();
    if (g->IsEmpty())
        return;
    g->Canvas().SetFont(Font);
    if (RenderedMessage != m_message) {
        TextMask.SetSize(g->Width(), g->Height());
        TextMask.Clear(0xFF000000u);
        gfx::FontSpec white = Font;
        white.Color = skin::White;
        TextMask.Canvas().SetFont(white);
        // The lines as measured, not wrapped again: at the width that also fits the smooth text, a
        // second wrapping could join them differently.
        DrawSmoothText(TextMask.Canvas(), m_kind != 0 ? 64 : 16, CaptionHeight() + 16, MessageWidth, LinesToText(Lines),
                       false, 100);
        RenderedMessage = m_message;
    }
    const auto solid = skin::Solid(g->Width(), g->Height(), Font.Color);
    MaskedBlend(*g, *solid, TextMask, 0, 0);
    FormImage.Assign(*g);
    DrawOnForm(*g, 0, 0);
}

std::unique_ptr<TMsgDialog> CreateMsgDialog(const QString& Caption, const QString& Message, TColor Color)
{
    auto d = std::make_unique<TMsgDialog>();
    d->Font = DialogFont;
    d->Canvas().SetFont(DialogFont);
    d->CaptionFont = DialogFont;
    d->CaptionFont.Size = DialogFont.Size + 1;
    d->CaptionFont.Color = skin::White;
    d->SetCaption(Caption);
    d->Color = Color;
    d->SetTextColor(0);
    d->SetMessage(Message);
    return d;
}

int MsgDialog(std::uint8_t Kind, const QString& Caption, const QString& Message, TColor Color,
              const std::vector<TMDBtn>& Buttons)
{
    const auto d = CreateMsgDialog(Caption, Message, Color);
    d->SetKind(Kind);
    d->SetWidth(std::max(200, d->MessageWidth + 40 + (Kind != 0 ? 48 : 0)));
    d->SetHeight(std::max(120, d->CaptionHeight() + d->MessageHeight + d->ButtonHeight + 64));

    std::vector<TMDBtn> buttons = Buttons;
    if (buttons.empty())
        buttons.push_back({QStringLiteral("  OK  "), mrOk, Color, skin::White});
    std::vector<tTextSensBtn*> made;
    int x = d->Width() - 16;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        auto* b = new tTextSensBtn(d.get());
        b->SetHeight(d->ButtonHeight);
        b->SetAutoSize(true);
        b->SetCaption(it->Caption);
        b->SetColor(it->Color);
        gfx::FontSpec font = b->Font();
        font.Color = it->FontColor;
        b->SetFont(font);
        b->SetLeft(x - b->Width());
        b->SetTop(d->Height() - b->Height() - 16);
        b->ResultTag = static_cast<std::uint8_t>(it->ModalResult & 255);
        b->OnClick = [dialog = d.get()](QWidget* Sender) { dialog->ButtonClick(Sender); };
        x = b->Left() - 4;
        made.push_back(b);
    }
    d->DefaultButton = made.back();
    // Keep at least 64 pixels left of the leftmost button: the dialog widens and the row keeps its
    // right margin.
    if (x < 64) {
        const int grow = 64 - x;
        d->SetWidth(d->Width() + grow);
        for (tTextSensBtn* b : made)
            b->SetLeft(b->Left() + grow);
    }
    return d->ShowModal();
}

void ShowErrorDialog(const QString& Message, const QString& Caption)
{
    MsgDialog(4, Caption, Message, 0x2020A0, {});
}

} // namespace ortelan
