#pragma once
// The pictures the dialogs are built with, drawn by our own code: the four 48 x 48 bitmaps of the skinned
// form's close button and the three 32 x 32 icons of the message window.
#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QString>

namespace ortelan {

// Loads the module's bitmap resource Name into Bmp as a 24-bit 48 x 48 bitmap:
//   "YRK_BTN_CLOSE"      a glossy red disc with a white diagonal cross, on black
//   "YRK_BTN_ALPHA"      a white disc on black, the disc's shape
//   "YRK_BTN_GLOW"       all white
//   "YRK_BTN_GLOW_ALPHA" a soft grey-white ring, on black
// False (Bmp left as it was) for any other name.
bool LoadBitmapResource(const QString& Name, gfx::Bitmap& Bmp);

// Icon Index of the message window's image list, 32 x 32 with transparency: 0 error (a red disc with a
// white horizontal bar), 1 warning (a yellow triangle with "!"), 2 question (a blue disc with "?").
// A null image for any other index.
[[nodiscard]] QImage MessageIcon(int Index);

} // namespace ortelan
