#pragma once
// Input values in the class library's shapes: mouse buttons, the shift state set, virtual-key codes
// (Windows numbering) and the key message of the pre-processing stage.
#include <cstdint>

namespace ortelan {

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// A set of the flags below.
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;
inline constexpr TShiftState ssLeft = 0x08;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;
inline constexpr TShiftState ssDouble = 0x40;

// Virtual-key codes. Letters are 'A'..'Z' (65..90) and digits '0'..'9' (48..57).
using TVirtualKey = std::uint16_t;
inline constexpr TVirtualKey VK_BACK = 8;
inline constexpr TVirtualKey VK_TAB = 9;
inline constexpr TVirtualKey VK_CLEAR = 12;
inline constexpr TVirtualKey VK_RETURN = 13;
inline constexpr TVirtualKey VK_SHIFT = 16;
inline constexpr TVirtualKey VK_CONTROL = 17;
inline constexpr TVirtualKey VK_MENU = 18; // Alt
inline constexpr TVirtualKey VK_PAUSE = 19;
inline constexpr TVirtualKey VK_CAPITAL = 20;
inline constexpr TVirtualKey VK_ESCAPE = 27;
inline constexpr TVirtualKey VK_SPACE = 32;
inline constexpr TVirtualKey VK_PRIOR = 33; // Page Up
inline constexpr TVirtualKey VK_NEXT = 34;  // Page Down
inline constexpr TVirtualKey VK_END = 35;
inline constexpr TVirtualKey VK_HOME = 36;
inline constexpr TVirtualKey VK_LEFT = 37;
inline constexpr TVirtualKey VK_UP = 38;
inline constexpr TVirtualKey VK_RIGHT = 39;
inline constexpr TVirtualKey VK_DOWN = 40;
inline constexpr TVirtualKey VK_SNAPSHOT = 44;
inline constexpr TVirtualKey VK_INSERT = 45;
inline constexpr TVirtualKey VK_DELETE = 46;
inline constexpr TVirtualKey VK_LWIN = 91;
inline constexpr TVirtualKey VK_APPS = 93;
inline constexpr TVirtualKey VK_NUMPAD0 = 96; // .. VK_NUMPAD9 = 105
inline constexpr TVirtualKey VK_MULTIPLY = 106;
inline constexpr TVirtualKey VK_ADD = 107;
inline constexpr TVirtualKey VK_SUBTRACT = 109;
inline constexpr TVirtualKey VK_DECIMAL = 110;
inline constexpr TVirtualKey VK_DIVIDE = 111;
inline constexpr TVirtualKey VK_F1 = 112; // .. VK_F24 = 135
inline constexpr TVirtualKey VK_NUMLOCK = 144;
inline constexpr TVirtualKey VK_SCROLL = 145;
inline constexpr TVirtualKey VK_OEM_1 = 186;      // ;:
inline constexpr TVirtualKey VK_OEM_PLUS = 187;   // =+
inline constexpr TVirtualKey VK_OEM_COMMA = 188;  // ,<
inline constexpr TVirtualKey VK_OEM_MINUS = 189;  // -_
inline constexpr TVirtualKey VK_OEM_PERIOD = 190; // .>
inline constexpr TVirtualKey VK_OEM_2 = 191;      // /?
inline constexpr TVirtualKey VK_OEM_3 = 192;      // `~
inline constexpr TVirtualKey VK_OEM_4 = 219;      // [{
inline constexpr TVirtualKey VK_OEM_5 = 220;      // \|
inline constexpr TVirtualKey VK_OEM_6 = 221;      // ]}
inline constexpr TVirtualKey VK_OEM_7 = 222;      // '"

// The key message of the pre-processing stage. A handler that sets Result to non-zero has consumed the
// key: neither key-down nor a character follows for that press.
struct TWMKey {
    TVirtualKey CharCode = 0;
    TShiftState Shift = 0;
    long Result = 0;
};

} // namespace ortelan
