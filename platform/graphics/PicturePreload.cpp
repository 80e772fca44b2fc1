#include "PicturePreload.h"

#include "Bitmap.h"

#include <QImageReader>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <tuple>

namespace ortelan::gfx {
namespace {

struct BlankKey {
    int Width = 0;
    int Height = 0;
    PixelFormat Format = PixelFormat::Bits32;
    bool operator<(const BlankKey& K) const
    {
        return std::tie(Width, Height, Format) < std::tie(K.Width, K.Height, K.Format);
    }
};

struct Preloads {
    std::mutex lock;
    std::map<QString, std::future<QImage>> pending;
    std::map<BlankKey, std::future<QImage>> blanks;
    // How many blanks are pending: read without the lock, so that a bitmap that finds none pays
    // nothing.
    std::atomic<int> blankCount{0};
};

Preloads& The()
{
    static Preloads preloads;
    return preloads;
}

QImage Decode(const QString& FileName, QSize ScaledTo)
{
    QImageReader reader(FileName);
    if (ScaledTo.isValid() && !ScaledTo.isEmpty())
        reader.setScaledSize(ScaledTo);
    QImage image = reader.read();
    if (!image.isNull())
        image.convertTo(QImage::Format_ARGB32_Premultiplied); // in place for a 32-bit picture
    return image;
}

} // namespace

void PreloadPicture(const QString& FileName, QSize ScaledTo)
{
    Preloads& p = The();
    const std::lock_guard guard(p.lock);
    if (p.pending.count(FileName) == 0)
        p.pending.emplace(FileName, std::async(std::launch::async, Decode, FileName, ScaledTo));
}

std::optional<QImage> TakePreloadedPicture(const QString& FileName)
{
    std::future<QImage> decoding;
    {
        Preloads& p = The();
        const std::lock_guard guard(p.lock);
        const auto it = p.pending.find(FileName);
        if (it == p.pending.end())
            return std::nullopt;
        decoding = std::move(it->second);
        p.pending.erase(it);
    }
    return decoding.get();
}

void PrepareBlankBitmap(int Width, int Height, PixelFormat Format)
{
    if (Width <= 0 || Height <= 0)
        return;
    Preloads& p = The();
    const std::lock_guard guard(p.lock);
    const BlankKey key{Width, Height, Format};
    if (p.blanks.count(key) != 0)
        return;
    p.blanks.emplace(key, std::async(std::launch::async, [key] {
        return MakeBlankImage(key.Width, key.Height, key.Format);
    }));
    ++p.blankCount;
}

std::optional<QImage> TakePreparedBlank(int Width, int Height, PixelFormat Format)
{
    Preloads& p = The();
    if (p.blankCount.load(std::memory_order_relaxed) == 0)
        return std::nullopt;
    std::future<QImage> making;
    {
        const std::lock_guard guard(p.lock);
        const auto it = p.blanks.find(BlankKey{Width, Height, Format});
        if (it == p.blanks.end())
            return std::nullopt;
        making = std::move(it->second);
        p.blanks.erase(it);
        --p.blankCount;
    }
    QImage image = making.get();
    if (image.isNull())
        return std::nullopt;
    return image;
}

void DropPreloadedPictures()
{
    std::map<QString, std::future<QImage>> left;
    std::map<BlankKey, std::future<QImage>> blanks;
    {
        Preloads& p = The();
        const std::lock_guard guard(p.lock);
        left.swap(p.pending);
        blanks.swap(p.blanks);
        p.blankCount = 0;
    }
    for (auto& [name, decoding] : left)
        decoding.wait();
    for (auto& [key, making] : blanks)
        making.wait();
}

} // namespace ortelan::gfx
