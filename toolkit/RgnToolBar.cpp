/*
 * Lays out and paints a tool bar whose buttons are children of the bar, tracked in FButtons
 * through weak links. An add goes through AddObject first and only then Appended. Buttons,
 * GetButton, DeleteButton and Arrange all work on the live list that Buttons() builds, so a button
 * freed elsewhere drops out. Paint fills the background, paints the children, then draws the
 * border over them.
 */
#include "toolkit/RgnToolBar.h"

#include "toolkit/RgnPaintSetup.h"

#include "platform/graphics/Rounding.h"

namespace ortelan {

TRgnToolBar::~TRgnToolBar()
{
    FButtons.clear();
}

void TRgnToolBar::Init()
{
    TRgnContainer::Init();
    FButtons.clear();
    FBorderColor = 0xFFFFFFFF;
    Borders = bdTop | bdBottom;
    BorderWidth = 1.4f;
    FButtonSize = 32;
    Indent = 0;
    FColor = 0xFF404040;
}

std::vector<TRgnButton*> TRgnToolBar::Buttons() const
{
    std::vector<TRgnButton*> buttons;
    buttons.reserve(FButtons.size());
    for (const auto& b : FButtons) {
        if (TRgnButton* button = b.get())
            buttons.push_back(button);
    }
    return buttons;
}

int TRgnToolBar::Appended(TRgnButton* Button, bool Arrange)
{
    // Dead links are dropped first, so the index returned below counts only live buttons, the same
    // numbering GetButton and DeleteButton use.
    std::erase_if(FButtons, [](const WeakRef<TRgnButton>& b) { return !b; });
    Button->SetTabStop(false);
    FButtons.emplace_back(Button);
    const int index = static_cast<int>(FButtons.size()) - 1;
    if (Arrange)
        this->Arrange();
    return index;
}

int TRgnToolBar::AddButton(ObjectPtr<TRgnButton> Button, bool Arrange)
{
    // Button is moved into AddObject, so the raw pointer is taken first; a refused add leaves
    // FButtons untouched.
    TRgnButton* button = Button.get();
    if (AddObject(ObjectPtr<TRgnObject>(std::move(Button))) < 0)
        return -1;
    return Appended(button, Arrange);
}

int TRgnToolBar::AddButton(TRgnButton* Button, bool Arrange)
{
    if (AddObject(static_cast<TRgnObject*>(Button)) < 0)
        return -1;
    return Appended(Button, Arrange);
}

bool TRgnToolBar::DeleteButton(int Index)
{
    const std::vector<TRgnButton*> buttons = Buttons();
    if (Index < 0 || Index >= static_cast<int>(buttons.size()))
        return false;
    TRgnButton* button = buttons[static_cast<std::size_t>(Index)];
    // Dead links are pruned alongside, so FButtons keeps step with the buttons snapshot.
    std::erase_if(FButtons, [button](const WeakRef<TRgnButton>& b) { return !b || b.get() == button; });
    DeleteObject(button); // frees it at once and repaints the bar
    Arrange();
    Paint();
    return true;
}

TRgnButton* TRgnToolBar::GetButton(int Index) const
{
    const std::vector<TRgnButton*> buttons = Buttons();
    if (Index < 0 || Index >= static_cast<int>(buttons.size()))
        return nullptr;
    return buttons[static_cast<std::size_t>(Index)];
}

void TRgnToolBar::SetButtonSize(int N)
{
    FButtonSize = N;
    Arrange();
    Paint();
}

void TRgnToolBar::SetBorderColor(ARGB Colour)
{
    FBorderColor = Colour;
    Paint();
}

void TRgnToolBar::Arrange()
{
    int x = 0;
    for (TRgnButton* button : Buttons()) {
        // Height 40 with size 32 gives top 4; each left is the previous button's right plus
        // Indent, the first at Indent.
        button->SetTop((Height() - FButtonSize) / 2);
        button->SetLeft(x + Indent);
        // There is no width setter without a resize: an unchanged width is left alone.
        if (button->Width() != FButtonSize)
            button->SetWidth(FButtonSize);
        button->SetHeight(FButtonSize);
        x = button->GetRight();
    }
}

void TRgnToolBar::Paint()
{
    TRgnObject::Paint();
    {
        gfx::Graphics g(*GetBitmap());
        SetUpWidgetGraphics(g);
        g.FillRectangle(gfx::Brush::Solid(Color()), QRectF(0, 0, Width() - 1, Height() - 1));
    }
    PaintChildren();
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    // Sides not in Borders are drawn a pixels outside the bar, where they do not show.
    const int a = RoundHalfEven(2.0 * BorderWidth);
    const int b = 2 * a;
    // With BorderWidth 1.4, a = 3 and b = 6; for top|bottom, x = -3, y = 0, w = Width + 5, h =
    // Height - 1, so the side lines fall at -3 and Width + 2, off the bitmap.
    const int x = (Borders & bdLeft) ? 0 : -a;
    const int y = (Borders & bdTop) ? 0 : -a;
    const int w = Width() + b - ((Borders & bdRight) ? b : 0) - 1;
    const int h = Height() + b - ((Borders & bdBottom) ? b : 0) - 1;
    g.DrawRectangle(gfx::Pen(FBorderColor, BorderWidth), QRectF(x, y, w, h));
}

} // namespace ortelan
