#pragma once
// Qt keys to virtual-key codes and typed characters, as the class library reports them.
#include "HostTypes.h"

#include <QChar>
#include <QString>
#include <Qt>

#include <optional>

namespace ortelan::host {

// The virtual-key code of a key. A Cyrillic layout's letter maps to the Latin key at the same place
// (Й is 'Q', С is 'C'), so shortcuts work in both layouts; shifted symbols map to their key ('!' is
// '1'). NativeScanCode (an X11 key code, 0 when unknown) wins for the main block where it is known.
// 0 when the key has no code.
[[nodiscard]] TVirtualKey VirtualKeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers, quint32 NativeScanCode = 0);

// The virtual-key code at the place of an X11 key code of the main block (letters, digits, symbols);
// 0 for other codes.
[[nodiscard]] TVirtualKey VirtualKeyFromX11KeyCode(quint32 KeyCode);

// The character that a key press delivers after its key-down: Enter 13, Tab 9 (Shift+Tab too),
// Escape 27, Backspace 8, or the first character of Text when it is printable and code page 1251
// holds it. Nothing with Ctrl or Alt held, nothing for Delete.
[[nodiscard]] std::optional<QChar> CharFromKey(TVirtualKey Key, const QString& Text, TShiftState Shift);

[[nodiscard]] TShiftState ShiftStateFrom(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

} // namespace ortelan::host
