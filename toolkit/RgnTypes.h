#pragma once
// Small value types of the widget toolkit: events, window kinds, background modes. Mouse buttons,
// shift states, virtual keys and the key message come from the host layer (platform/host/HostTypes.h).
#include "platform/graphics/Argb.h"
#include "platform/graphics/GfxTypes.h"
#include "platform/host/HostTypes.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

namespace ortelan {

class TRgnObject;

[[nodiscard]] constexpr bool HasShift(TShiftState Shift, TShiftState Flag) { return (Shift & Flag) != 0; }

// Events are called only when assigned; an empty one is skipped.
using TNotifyEvent = std::function<void(TRgnObject* Sender)>;
using TMouseEvent = std::function<void(TRgnObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TRgnObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelUpDownEvent = std::function<void(TRgnObject* Sender, QPoint MousePos)>;
using TGetExtraHeightEvent = std::function<void(TRgnObject* Sender, int& Extra)>;

enum TRgnWindowKind : std::uint8_t { wkNormal = 0, wkFixed = 1, wkPopup = 2, wkModal = 3, wkTooltip = 4 };

enum TRgnBackgroundMode : std::uint8_t { bmNormal = 0, bmTile = 1, bmStretch = 2 };

[[nodiscard]] constexpr int RectWidth(const TRect& R) { return R.Right - R.Left; }
[[nodiscard]] constexpr int RectHeight(const TRect& R) { return R.Bottom - R.Top; }

} // namespace ortelan
