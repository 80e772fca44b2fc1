#pragma once
// Widgets with a text whose height may follow it (base of labels and inputs), and input widgets with
// keyboard focus: one focused input widget per window, Tab and Shift+Tab among the tab stops of the same
// container, enter and exit events, and the key operations the screen calls for the focused widget.
#include "toolkit/RgnObject.h"

namespace ortelan {

class TRgnAutoHeightObject : public TRgnObject {
public:
    TGetExtraHeightEvent OnGetExtraHeight; // lets the owner add pixels to the measured height

    [[nodiscard]] bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool V);
    [[nodiscard]] const QString& Text() const { return FText; }
    // New text; the height follows with AutoHeight, the hint with TextAsHint or an existing hint; Paint.
    void SetText(const QString& S);
    [[nodiscard]] bool TextAsHint() const { return FTextAsHint; }
    void SetTextAsHint(bool V);

    // Height of the text laid out AWidth wide (the widget's width for 0): one line for an empty text,
    // plus what OnGetExtraHeight adds.
    [[nodiscard]] int CalcHeight(int AWidth);

    void Resize() override;

protected:
    using TRgnObject::TRgnObject;
    void Init() override;

private:
    bool FAutoHeight = false;
    QString FText;
    bool FTextAsHint = false;
};

class TRgnInputObject : public TRgnAutoHeightObject {
public:
    int TextRenderingHint = 0; // text rendering hint of the widget's own text drawing; 4 after Init
    bool ShiftDown = false;    // Shift was held at the last key-down
    TNotifyEvent OnExit;
    TNotifyEvent OnEnter;
    TNotifyEvent OnDownKey;
    TNotifyEvent OnUpKey;

    [[nodiscard]] bool TabStop() const { return FTabStop; }
    void SetTabStop(bool V) { FTabStop = V; }
    // The widget has a window and is its focused widget.
    [[nodiscard]] bool Focused() const;
    // Becomes the focused widget of its window (the old one exits and repaints). A hidden widget takes
    // no focus. The caller shows the change.
    void SetFocus();
    void FocusFirst();
    void FocusLast();
    void FocusNext();
    void FocusPrev();

    virtual void DoEnter();
    virtual void DoExit();
    // Key pre-processing hooks (arrow keys); a hook that handles the key sets Message.Result.
    virtual void CNKeyDown(TWMKey& Message) { (void)Message; }
    virtual void CNKeyUp(TWMKey& Message) { (void)Message; }
    virtual void KeyDown(TVirtualKey& Key, TShiftState Shift);
    virtual void KeyUp(TVirtualKey& Key, TShiftState Shift);
    virtual void KeyPress(QChar& Key);
    // True for widgets that take the wheel while they have the focus, wherever the cursor is (the rows
    // of a record list).
    [[nodiscard]] virtual bool WheelFollowsFocus() const { return false; }

protected:
    using TRgnAutoHeightObject::TRgnAutoHeightObject;
    void Init() override;

private:
    enum class TabMove { First, Last, Next, Prev };
    void MoveFocus(TabMove Move);

    bool FTabStop = false;
};

} // namespace ortelan
