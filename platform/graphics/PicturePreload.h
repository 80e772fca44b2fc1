#pragma once
// Pictures decoded ahead of need on a worker thread. At start-up the large login background is
// decoded while the user-interface thread builds the main form; Bitmap::LoadFromFile then takes the
// decoded picture instead of reading the file again. A picture is handed over once.
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace ortelan::gfx {

enum class PixelFormat; // Bitmap.h

// Starts decoding FileName into a 32-bit premultiplied image on a worker thread; nothing when that
// file is already being preloaded. With a ScaledTo size the picture is decoded straight to that size,
// smoothly: only for a picture that will be stretched to that size anyway.
// With a CacheFolder the decoded picture is also kept there, in a file named after the picture's path
// and ScaledTo and stamped with the picture file's size, change time and inode. A later preload of the
// same unchanged file at the same size maps that file instead of decoding: the pixels are the same. A
// cache file that is missing, stale or damaged is ignored and written anew; a folder that cannot be
// written only means that the next start decodes again.
void PreloadPicture(const QString& FileName, QSize ScaledTo = {}, const QString& CacheFolder = {});

// The file in CacheFolder that keeps FileName decoded at ScaledTo.
[[nodiscard]] QString DecodedPictureCacheFile(const QString& CacheFolder, const QString& FileName, QSize ScaledTo);

// The preloaded picture of FileName (null when the file could not be read), after waiting for its
// decoding to end; nullopt when no preload of that file is pending.
[[nodiscard]] std::optional<QImage> TakePreloadedPicture(const QString& FileName);

// Starts making a blank bitmap image of that size and format (as BlankImage makes it) on a worker
// thread: at start-up the screen-sized back buffer is faulted in there, while the user-interface
// thread builds the main form. The next bitmap that is given that size and format takes it.
void PrepareBlankBitmap(int Width, int Height, PixelFormat Format);

// The prepared blank image of that size and format, after waiting for it to be made; nullopt when none
// is pending. Cheap when nothing was prepared: every new bitmap asks.
[[nodiscard]] std::optional<QImage> TakePreparedBlank(int Width, int Height, PixelFormat Format);

// Waits for the preloads and prepared blanks that nobody took and drops them.
void DropPreloadedPictures();

} // namespace ortelan::gfx
