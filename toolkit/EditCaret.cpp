#include "toolkit/EditCaret.h"

#include "toolkit/RgnEdit.h"
// RgnScreen.h needs the window class complete (its weak popup link).
#include "toolkit/RgnWindow.h"
#include "toolkit/RgnScreen.h"

namespace ortelan {

TCaret::TCaret()
{
    FTimer.setInterval(BlinkInterval);
    QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { TimerTick(); });
}

TCaret::~TCaret()
{
    FTimer.stop();
}

void TCaret::TimerTick()
{
    // Through the screen's dispatch: the release pass waits and no exception crosses the event loop.
    TRgnScreen* screen = Edit ? Edit->GetScreen() : nullptr;
    if (screen) {
        screen->Dispatch([this] { Blink(); });
        return;
    }
    try {
        Blink();
    } catch (...) {
        // A caret off any screen draws nothing that could be reported.
    }
}

void TCaret::SetActive(bool Value)
{
    Shown = Value;
    if (Value) {
        if (!FTimer.isActive())
            FTimer.start();
    } else {
        FTimer.stop();
    }
    if (Shown) {
        if (OnShow)
            OnShow(Col, Line);
    } else if (OnHide) {
        OnHide(Col, Line);
    }
}

void TCaret::SetCol(int Value)
{
    if (Value == Col)
        return;
    Col = Value;
    if (OnMove)
        OnMove(Col, Line);
}

void TCaret::SetLine(int Value)
{
    if (Value == Line)
        return;
    Line = Value;
    if (OnMove)
        OnMove(Col, Line);
}

void TCaret::Blink()
{
    // The edit may lose the focus without DoExit (its window went away): stop at the next tick.
    if (Edit && !Edit->Focused() && GetActive()) {
        SetActive(false);
        return;
    }
    const bool wasShown = Shown;
    Shown = !Shown;
    if (wasShown) {
        if (OnHide)
            OnHide(Col, Line);
    } else if (OnShow) {
        OnShow(Col, Line);
    }
}

} // namespace ortelan
