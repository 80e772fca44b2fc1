#pragma once
// A countdown showing the time left as minutes and seconds ("mm:ss", more minutes in more digits) that
// fires OnTimeOut when it runs out. The time is kept in whole seconds, so a limit of M minutes shows
// exactly M:00 at the start and runs out at exactly the 60 x M-th tick, whatever the interval.
#include "toolkit/RgnObject.h"

#include <memory>

class QTimer;

namespace ortelan {

class TRgnTimerBox : public TRgnObject {
public:
    ~TRgnTimerBox() override;

    // The countdown ran out, or was switched off by SetActive(false). May free the box.
    TNotifyEvent OnTimeOut;

    [[nodiscard]] int Minutes() const { return FMinutes; }
    // Minutes := M and the time left := M minutes. Nothing is repainted or started.
    void SetMinutes(int M);
    [[nodiscard]] int Interval() const { return FInterval; }
    // The timer's interval in milliseconds (the test widget sets 1000); every tick takes one second.
    void SetInterval(int Ms);
    // Starts the timer (a running one keeps its phase), or stops it and fires OnTimeOut, whether or not
    // the time has run out: the application clears its handler before it switches a running countdown off.
    void SetActive(bool Value);
    [[nodiscard]] bool Active() const;
    [[nodiscard]] const QTimer& Timer() const { return *FTimer; }

    [[nodiscard]] int RemainingSeconds() const { return FRemaining; }
    // The time left as a fraction of a day.
    [[nodiscard]] double Remaining() const { return FRemaining / 86400.0; }
    // What the box shows: minutes and seconds, each of at least two digits, joined by ":".
    [[nodiscard]] QString DisplayText() const;

    // One timer event: one second less; at zero the timer stops and OnTimeOut fires; then the box is
    // shown (UpdateObject). The timer calls it through the screen's dispatch; tests call it directly.
    void Tick();

    void Paint() override;

protected:
    // Out of line: the owned timer's type is complete only there.
    TRgnTimerBox(int AWidth, int AHeight);
    void Init() override;

private:
    std::unique_ptr<QTimer> FTimer;
    int FMinutes = 0;
    int FInterval = 0;
    int FRemaining = 0; // seconds; never below 0
};

} // namespace ortelan
