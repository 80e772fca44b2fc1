#pragma once
// What the host control delivers, in the class library's order, to the one object that routes input to
// the widgets (the toolkit's screen). Positions are in the host's client coordinates unless said.
//
//   mouse:  press                -> HostMouseDown
//           release (left)       -> HostClick (only when released inside the control and the press was
//                                   not the second press of a double click), then HostMouseUp
//           release (other)      -> HostMouseUp
//           second press of a double click -> HostDblClick, then HostMouseDown with ssDouble
//   keys:   press -> HostKeyPreDown -> (unless consumed) HostKeyDown -> HostKeyPress (when the key
//           makes a character); release -> HostKeyPreUp -> HostKeyUp. Auto-repeat gives repeated
//           presses and no releases in between.
#include "HostTypes.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GfxTypes.h"

#include <QChar>

namespace ortelan::host {

class HostSink {
public:
    virtual ~HostSink() = default;

    virtual void HostMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
    virtual void HostClick() = 0;
    virtual void HostDblClick() = 0;
    virtual void HostMouseMove(TShiftState Shift, int X, int Y) = 0;
    virtual void HostMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
    // One call per wheel notch (120 units of Qt's angle delta); MousePos in desktop coordinates. The answer is ignored: the
    // wheel always counts as handled.
    virtual bool HostMouseWheelDown(TShiftState Shift, TPoint MousePos) = 0;
    virtual bool HostMouseWheelUp(TShiftState Shift, TPoint MousePos) = 0;

    virtual void HostKeyPreDown(TWMKey& Message) { (void)Message; }
    virtual void HostKeyDown(TVirtualKey& Key, TShiftState Shift) = 0;
    // Enter 13, Tab 9, Escape 27, Backspace 8 or a printable code page 1251 character.
    virtual void HostKeyPress(QChar& Key) = 0;
    virtual void HostKeyPreUp(TWMKey& Message) { (void)Message; }
    virtual void HostKeyUp(TVirtualKey& Key, TShiftState Shift) = 0;

    // The control changed size (also once when it is first shown).
    virtual void HostResize(int Width, int Height) = 0;
    // The picture to show at (0, 0); nullptr shows nothing new.
    [[nodiscard]] virtual const gfx::Bitmap* HostBackBuffer() const = 0;
};

} // namespace ortelan::host
