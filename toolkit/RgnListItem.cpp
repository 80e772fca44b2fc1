#include "toolkit/RgnListItem.h"

#include "toolkit/RgnPaintSetup.h"
#include "toolkit/RgnScreen.h"

#include "platform/graphics/Rounding.h"

namespace ortelan {

int ListItemHeight(const gfx::FontSpec& Font)
{
    gfx::DC scratch;
    scratch.SetFont(Font);
    return RoundHalfEven(TextHeightGP(scratch, QStringLiteral("Wq"), RgnTextRenderingHint));
}

// --- TRgnCommonItem --------------------------------------------------------------------------------------

void TRgnCommonItem::Init()
{
    TRgnObject::Init();
    HighlightColor = 0x32FF8000; // orange at alpha 50
    HighlightFont = Font().Spec();
    FSelected = false;
}

void TRgnCommonItem::ShowLook()
{
    if (GetScreen())
        UpdateSelf();
    else
        Paint();
}

void TRgnCommonItem::SetSelected(bool Value)
{
    if (Value == FSelected)
        return;
    FSelected = Value;
    ShowLook();
}

void TRgnCommonItem::Paint()
{
    TRgnObject::Paint();
    if (MouseOver || FSelected)
        PaintHighlighted();
    else
        PaintNormal();
}

void TRgnCommonItem::MouseEnter()
{
    WeakRef<TRgnObject> self(this);
    TRgnObject::MouseEnter();
    if (self)
        ShowLook();
}

void TRgnCommonItem::MouseLeave()
{
    WeakRef<TRgnObject> self(this);
    TRgnObject::MouseLeave();
    if (self)
        ShowLook();
}

// --- TRgnListGraphicItem ---------------------------------------------------------------------------------

void TRgnListGraphicItem::SetText(const QString& S)
{
    FText = S;
    Paint();
}

int TRgnListGraphicItem::CalcHeight() const
{
    return ListItemHeight(Font().Spec());
}

void TRgnListGraphicItem::FontChanged()
{
    TRgnCommonItem::FontChanged();
    StoreHeight(CalcHeight());
}

bool TRgnListGraphicItem::MouseWheelDown(TShiftState Shift, QPoint MousePos)
{
    (void)Shift;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, MousePos);
    return true;
}

bool TRgnListGraphicItem::MouseWheelUp(TShiftState Shift, QPoint MousePos)
{
    (void)Shift;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, MousePos);
    return true;
}

void TRgnListGraphicItem::PaintText(const gfx::FontSpec& Font)
{
    gfx::DC scratch; // carries the font
    scratch.SetFont(Font);
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    DrawTextGraphics(g, scratch, FText, Rect(0, 0, Width(), Height()), ColorToARGB(Font.Color, 255), 0, 0,
                     gfx::StringTrimming::EllipsisCharacter, gfx::StringAlignment::Near,
                     gfx::StringAlignment::Center);
}

void TRgnListGraphicItem::PaintNormal()
{
    PaintText(Font().Spec());
}

void TRgnListGraphicItem::PaintHighlighted()
{
    {
        gfx::Graphics g(*GetBitmap());
        SetUpWidgetGraphics(g);
        DrawRoundRect(g, 0, 0, Width(), Height(), 0, 0, 1.2f, 0, HighlightColor, false);
    }
    PaintText(HighlightFont);
}

} // namespace ortelan
