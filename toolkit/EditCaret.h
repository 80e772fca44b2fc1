#pragma once
// The caret of the edit (toolkit/RgnEdit.h): a position, a blink phase and a 300 ms blink timer that
// runs only while the caret is active. The timer is a Qt timer on the user-interface thread; its ticks
// run through the edit's screen, like input, so the release pass waits and no exception leaves the
// event loop. Tests call Blink directly instead of waiting.
#include <QTimer>

#include <functional>

namespace ortelan {

class TRgnEdit;

using TCaretEvent = std::function<void(int Col, int Line)>;

// The edit's caret: a position, a blink phase and a 300 ms blink timer. The caret is active while its
// timer runs. The edit redraws it through the three events.
class TCaret {
public:
    static constexpr int BlinkInterval = 300; // ms

    TCaret();
    ~TCaret();
    TCaret(const TCaret&) = delete;
    TCaret& operator=(const TCaret&) = delete;

    bool Shown = false; // blink phase: the caret is drawn now
    int Col = 0;        // characters of the caret's line left of the caret; written directly by some
    int Line = 0;       // operations (no event), through SetCol / SetLine by others
    TCaretEvent OnHide; // the caret went out
    TCaretEvent OnMove; // Col or Line changed through its setter
    TCaretEvent OnShow; // the caret came on
    // The owning edit, whose focus the blink checks; nullptr for a caret of its own.
    TRgnEdit* Edit = nullptr;

    [[nodiscard]] bool GetActive() const { return FTimer.isActive(); }
    // Shown := Value and the timer runs or stops; then OnShow or OnHide. Activating a running caret
    // leaves the timer's phase alone but shows the caret at once.
    void SetActive(bool Value);
    void SetCol(int Value);  // OnMove when the value changes
    void SetLine(int Value); // OnMove when the value changes
    // The timer's handler: a caret whose edit has lost the focus goes out and stops; otherwise the
    // phase flips (OnHide or OnShow).
    void Blink();
    [[nodiscard]] const QTimer& Timer() const { return FTimer; }

private:
    void TimerTick();
    QTimer FTimer;
};

} // namespace ortelan
