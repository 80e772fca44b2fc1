/*
 * Measures text for auto-height widgets and runs the focus of input widgets. SetText and
 * SetAutoHeight re-measure through CalcHeight, which lays the text out on a scratch canvas in the
 * widget's font. Focus is stored in the parent window: SetFocus and MoveFocus first change the
 * window's focused object, then run DoEnter and DoExit and repaint. Each widget is held through
 * WeakRef because an event handler may free it. A Tab key press reaches MoveFocus through
 * KeyPress, and the ShiftDown flag kept by KeyDown and KeyUp picks the direction.
 */
#include "toolkit/RgnInput.h"

#include "toolkit/RgnContainer.h"
#include "toolkit/RgnScreen.h"
#include "toolkit/RgnWindow.h"

#include "foundation/GDIP_Ext.h"
#include "platform/graphics/Rounding.h"

namespace ortelan {

// --- auto height ---------------------------------------------------------------------------------------------

void TRgnAutoHeightObject::Init()
{
    TRgnObject::Init();
    FAutoHeight = false;
    FTextAsHint = false;
}

// The box is layoutWidth wide and of height 0, so only the wrapped height matters. It is rounded
// half to even: 31.5 gives 32 and 30.5 gives 30.
int TRgnAutoHeightObject::CalcHeight(int AWidth)
{
    int extra = 0;
    if (OnGetExtraHeight)
        OnGetExtraHeight(this, extra);
    gfx::DC scratch;
    scratch.SetFont(Font().Spec());
    gfx::Graphics g(scratch);
    g.SetTextRenderingHint(RgnTextRenderingHint);
    g.SetPageUnit(DefaultPageUnit);
    const gfx::StringFormat format; // no flags
    const double layoutWidth = AWidth != 0 ? AWidth : Width();
    // An empty widget is one line high.
    const QString measured = FText.isEmpty() ? QStringLiteral("Aq") : FText;
    const QRectF box = g.MeasureString(measured, scratch.QtFont(), QRectF(0, 0, layoutWidth, 0), format);
    return RoundHalfEven(box.height()) + extra;
}

void TRgnAutoHeightObject::Resize()
{
    TRgnObject::Resize();
    if (FAutoHeight)
        StoreHeight(CalcHeight(0)); // stored directly: no further resize
}

void TRgnAutoHeightObject::SetAutoHeight(bool V)
{
    FAutoHeight = V;
    if (V)
        SetHeight(CalcHeight(0));
}

void TRgnAutoHeightObject::SetText(const QString& S)
{
    FText = S;
    if (FAutoHeight)
        SetHeight(CalcHeight(0));
    // The hint copies the text when TextAsHint is set or when a hint already exists, so a hint set
    // once keeps following later texts.
    if (FTextAsHint || !Hint().isEmpty())
        SetHint(S);
    Paint();
}

void TRgnAutoHeightObject::SetTextAsHint(bool V)
{
    FTextAsHint = V;
    // Setting the same text again copies it into the hint at once. An empty text leaves the hint
    // as it was.
    if (V && !FText.isEmpty())
        SetText(FText);
}

// --- input widgets ------------------------------------------------------------------------------------------

void TRgnInputObject::Init()
{
    TRgnAutoHeightObject::Init();
    TextRenderingHint = static_cast<int>(gfx::TextRenderingHint::AntiAlias);
    ShiftDown = false;
}

bool TRgnInputObject::Focused() const
{
    const TRgnWindow* window = GetParentWindow();
    return window && window->Focused() == this;
}

void TRgnInputObject::SetFocus()
{
    // A hidden widget never takes the focus: Enter would then click a button nobody can see.
    if (!IsShowing())
        return;
    TRgnWindow* window = GetParentWindow();
    if (!window)
        return;
    // The old focus is read before SetFocusedObject replaces it.
    WeakRef<TRgnInputObject> old(window->Focused());
    window->SetFocusedObject(this);
    WeakRef<TRgnInputObject> self(this);
    // The new widget enters before the old one exits.
    DoEnter();
    // Painted here as the one it leaves is: a focus set from code shows at the screen's next
    // composition even when its caller shows nothing.
    if (TRgnInputObject* now = self.get())
        now->Paint();
    TRgnInputObject* previous = old.get();
    // Setting the focus on the widget that already has it runs its DoEnter but no DoExit.
    if (previous && previous != self.get()) {
        try {
            WeakRef<TRgnInputObject> guard(previous);
            previous->DoExit();
            if (guard)
                previous->Paint();
        } catch (...) {
            // The new focus stands.
        }
    }
}

void TRgnInputObject::FocusFirst()
{
    MoveFocus(TabMove::First);
}

void TRgnInputObject::FocusLast()
{
    MoveFocus(TabMove::Last);
}

void TRgnInputObject::FocusNext()
{
    MoveFocus(TabMove::Next);
}

void TRgnInputObject::FocusPrev()
{
    MoveFocus(TabMove::Prev);
}

void TRgnInputObject::MoveFocus(TabMove Move)
{
    TRgnContainer* parent = ParentContainer();
    if (!parent)
        return;
    // The tab stops of this container only; hidden ones take no focus.
    std::vector<TRgnInputObject*> candidates;
    for (const auto& child : parent->GetObjects()) {
        auto* input = dynamic_cast<TRgnInputObject*>(child.get());
        if (input && input->TabStop() && input->Visible())
            candidates.push_back(input);
    }
    if (candidates.empty())
        return;
    const auto count = static_cast<int>(candidates.size());
    int at = -1;
    // A widget that is not a visible tab stop of its container stays at -1. Next then starts at
    // the first candidate and Prev at the last.
    for (int i = 0; i < count; ++i) {
        if (candidates[static_cast<std::size_t>(i)] == this)
            at = i;
    }
    int next = 0;
    switch (Move) {
    case TabMove::First: next = 0; break;
    case TabMove::Last: next = count - 1; break;
    // With three candidates, Next from index 2 wraps to 0, and Prev from 0 wraps to 2.
    case TabMove::Next: next = at < 0 ? 0 : (at + 1) % count; break;
    case TabMove::Prev: next = at < 0 ? count - 1 : (at + count - 1) % count; break;
    }
    TRgnWindow* window = GetParentWindow();
    if (!window)
        return;
    WeakRef<TRgnInputObject> target(candidates[static_cast<std::size_t>(next)]);
    WeakRef<TRgnInputObject> self(this);
    // Here the order is the reverse of SetFocus: this widget exits before the target enters. When
    // the target is this widget itself, being the only tab stop, it exits and enters again.
    window->SetFocusedObject(target.get());
    DoExit();
    if (self)
        Paint();
    if (target)
        target->DoEnter();
    if (target)
        target->Paint();
}

void TRgnInputObject::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TRgnInputObject::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TRgnInputObject::KeyDown(TVirtualKey& Key, TShiftState Shift)
{
    // Follows every key-down both ways, so a Shift+Tab that moved the focus away leaves no Shift behind
    // for the next plain Tab here.
    ShiftDown = HasShift(Shift, ssShift);
    // The arrow keys only raise OnUpKey and OnDownKey here. Subclasses decide what moving means.
    if (Key == VK_UP) {
        if (OnUpKey)
            OnUpKey(this);
    } else if (Key == VK_DOWN) {
        if (OnDownKey)
            OnDownKey(this);
    }
}

void TRgnInputObject::KeyUp(TVirtualKey& Key, TShiftState Shift)
{
    (void)Key;
    if (!HasShift(Shift, ssShift))
        ShiftDown = false;
}

void TRgnInputObject::KeyPress(QChar& Key)
{
    // Every character except Tab is left to subclasses.
    if (Key != QChar(VK_TAB))
        return;
    WeakRef<TRgnInputObject> self(this);
    if (ShiftDown)
        FocusPrev();
    else
        FocusNext();
    // UpdateSelf runs only if the widget survived the focus move's events.
    if (self)
        UpdateSelf();
}

} // namespace ortelan
