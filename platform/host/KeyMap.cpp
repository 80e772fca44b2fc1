/*
 * Turns a Qt key event into a Windows-numbered virtual key and an optional character for
 * HostKeyPress. VirtualKeyFromQt tries, in order, keypad keys under the keypad modifier, named
 * special keys, the physical X11 key code on the xcb platform, printable ASCII and Cyrillic
 * letters, and takes the first non-zero answer; 0 means no virtual key. The ASCII and Cyrillic
 * tables map a character to the key that types it on the US layout. Shifted symbols and letters of
 * other layouts therefore share the Latin key's code.
 */
#include "KeyMap.h"

#include "platform/system/Cp1251.h"

#include <QGuiApplication>

namespace ortelan::host {
namespace {

// Letters of the Russian (and the Ukrainian extra) layout to the Latin key at the same place.
TVirtualKey CyrillicKey(char16_t Upper)
{
    // Callers pass an upper-case letter, so 'с' becomes 'С' and gives 'C'. Letters of both layouts
    // that sit on one key, such as Ъ and Ї, share its code.
    switch (Upper) {
    case u'Й': return 'Q';
    case u'Ц': return 'W';
    case u'У': return 'E';
    case u'К': return 'R';
    case u'Е': return 'T';
    case u'Н': return 'Y';
    case u'Г': return 'U';
    case u'Ш': return 'I';
    case u'Щ': return 'O';
    case u'З': return 'P';
    case u'Х': return VK_OEM_4;
    case u'Ъ': case u'Ї': return VK_OEM_6;
    case u'Ф': return 'A';
    case u'Ы': case u'І': return 'S';
    case u'В': return 'D';
    case u'А': return 'F';
    case u'П': return 'G';
    case u'Р': return 'H';
    case u'О': return 'J';
    case u'Л': return 'K';
    case u'Д': return 'L';
    case u'Ж': return VK_OEM_1;
    case u'Э': case u'Є': return VK_OEM_7;
    case u'Я': return 'Z';
    case u'Ч': return 'X';
    case u'С': return 'C';
    case u'М': return 'V';
    case u'И': return 'B';
    case u'Т': return 'N';
    case u'Ь': return 'M';
    case u'Б': return VK_OEM_COMMA;
    case u'Ю': return VK_OEM_PERIOD;
    case u'Ё': return VK_OEM_3;
    default: return 0;
    }
}

// Printable ASCII keys (shifted forms included) of the US layout.
TVirtualKey AsciiKey(int Key)
{
    // Lower case folds to upper: 'c' (99) becomes 99 - 97 + 65 = 67, which is 'C'.
    if (Key >= 'A' && Key <= 'Z')
        return static_cast<TVirtualKey>(Key);
    if (Key >= 'a' && Key <= 'z')
        return static_cast<TVirtualKey>(Key - 'a' + 'A');
    if (Key >= '0' && Key <= '9')
        return static_cast<TVirtualKey>(Key);
    switch (Key) {
    case ' ': return VK_SPACE;
    // A shifted symbol gives the digit key that types it, so '!' and '1' are the same key.
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    case '-': case '_': return VK_OEM_MINUS;
    case '=': case '+': return VK_OEM_PLUS;
    case '[': case '{': return VK_OEM_4;
    case ']': case '}': return VK_OEM_6;
    case '\\': case '|': return VK_OEM_5;
    case ';': case ':': return VK_OEM_1;
    case '\'': case '"': return VK_OEM_7;
    case ',': case '<': return VK_OEM_COMMA;
    case '.': case '>': return VK_OEM_PERIOD;
    case '/': case '?': return VK_OEM_2;
    case '`': case '~': return VK_OEM_3;
    default: return 0;
    }
}

TVirtualKey KeypadKey(int Key)
{
    // Keypad digits run on from VK_NUMPAD0, so Qt's Key_5 gives 96 + 5 = 101.
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return static_cast<TVirtualKey>(VK_NUMPAD0 + (Key - Qt::Key_0));
    switch (Key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    // A keypad period and a keypad comma both give VK_DECIMAL.
    case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return 0;
    }
}

TVirtualKey SpecialKey(int Key)
{
    // F keys run on from VK_F1, so F5 gives 112 + 4 = 116.
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return static_cast<TVirtualKey>(VK_F1 + (Key - Qt::Key_F1));
    switch (Key) {
    case Qt::Key_Backspace: return VK_BACK;
    // Backtab is Shift+Tab, so it maps to VK_TAB and the shift comes through the shift state.
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Meta: case Qt::Key_Super_L: case Qt::Key_Super_R: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case 0x2116: return '3'; // № on the Russian layout's 3
    default: return 0;
    }
}

} // namespace

TVirtualKey VirtualKeyFromX11KeyCode(quint32 KeyCode)
{
    // X11 key codes of the main block (evdev code + 8): the physical place, whatever the layout.
    static const char kRow1[] = "1234567890";  // 10..19
    static const char kRow2[] = "QWERTYUIOP";  // 24..33
    static const char kRow3[] = "ASDFGHJKL";   // 38..46
    static const char kRow4[] = "ZXCVBNM";     // 52..58
    // Each row maps its key-code range onto the string by offset: code 54 is kRow4[2], 'C', on any
    // layout.
    if (KeyCode >= 10 && KeyCode <= 19)
        return static_cast<TVirtualKey>(kRow1[KeyCode - 10]);
    if (KeyCode >= 24 && KeyCode <= 33)
        return static_cast<TVirtualKey>(kRow2[KeyCode - 24]);
    if (KeyCode >= 38 && KeyCode <= 46)
        return static_cast<TVirtualKey>(kRow3[KeyCode - 38]);
    if (KeyCode >= 52 && KeyCode <= 58)
        return static_cast<TVirtualKey>(kRow4[KeyCode - 52]);
    switch (KeyCode) {
    case 20: return VK_OEM_MINUS;
    case 21: return VK_OEM_PLUS;
    case 34: return VK_OEM_4;
    case 35: return VK_OEM_6;
    case 47: return VK_OEM_1;
    case 48: return VK_OEM_7;
    case 49: return VK_OEM_3;
    case 51: return VK_OEM_5;
    case 59: return VK_OEM_COMMA;
    case 60: return VK_OEM_PERIOD;
    case 61: return VK_OEM_2;
    default: return 0;
    }
}

TVirtualKey VirtualKeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers, quint32 NativeScanCode)
{
    // Keypad keys are tried first, so keypad 5 gives VK_NUMPAD5 instead of the digit '5'.
    if (Modifiers.testFlag(Qt::KeypadModifier)) {
        if (const TVirtualKey k = KeypadKey(QtKey))
            return k;
    }
    if (const TVirtualKey k = SpecialKey(QtKey))
        return k;
    // On X11 the physical key wins over the typed character, so Ctrl+C on a Cyrillic layout still
    // gives 'C'. Other platforms, and keys outside the main block, fall through to the character
    // tables.
    if (NativeScanCode != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (const TVirtualKey k = VirtualKeyFromX11KeyCode(NativeScanCode))
            return k;
    }
    if (QtKey >= 0x20 && QtKey < 0x7F)
        return AsciiKey(QtKey);
    // Characters of the Cyrillic block are upper-cased here because the table lists only capitals.
    if (QtKey >= 0x0400 && QtKey <= 0x04FF)
        return CyrillicKey(QChar(static_cast<char16_t>(QtKey)).toUpper().unicode());
    return 0;
}

std::optional<QChar> CharFromKey(TVirtualKey Key, const QString& Text, TShiftState Shift)
{
    // With Ctrl or Alt held, no key makes a character.
    if ((Shift & (ssCtrl | ssAlt)) != 0)
        return std::nullopt;
    switch (Key) {
    case VK_RETURN: return QChar(13);
    case VK_TAB: return QChar(9);
    case VK_ESCAPE: return QChar(27);
    case VK_BACK: return QChar(8);
    // Delete gives no character even when the platform sends text for it.
    case VK_DELETE: return std::nullopt;
    default: break;
    }
    if (Text.isEmpty())
        return std::nullopt;
    const QChar c = Text.at(0);
    // Only the first character of Text counts. Control codes, DEL and characters that IsCp1251Char
    // rejects make no character.
    if (c.unicode() < 32 || c.unicode() == 127 || !IsCp1251Char(c))
        return std::nullopt;
    return c;
}

TShiftState ShiftStateFrom(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    // ssDouble is never set here; the mouse press handler adds it.
    TShiftState s = 0;
    if (Modifiers.testFlag(Qt::ShiftModifier))
        s |= ssShift;
    if (Modifiers.testFlag(Qt::ControlModifier))
        s |= ssCtrl;
    if (Modifiers.testFlag(Qt::AltModifier))
        s |= ssAlt;
    if (Buttons.testFlag(Qt::LeftButton))
        s |= ssLeft;
    if (Buttons.testFlag(Qt::RightButton))
        s |= ssRight;
    if (Buttons.testFlag(Qt::MiddleButton))
        s |= ssMiddle;
    return s;
}

} // namespace ortelan::host
