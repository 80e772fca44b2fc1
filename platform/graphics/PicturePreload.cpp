#include "PicturePreload.h"

#include <QImageReader>

#include <future>
#include <map>
#include <mutex>

namespace ortelan::gfx {
namespace {

struct Preloads {
    std::mutex lock;
    std::map<QString, std::future<QImage>> pending;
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

void DropPreloadedPictures()
{
    std::map<QString, std::future<QImage>> left;
    {
        Preloads& p = The();
        const std::lock_guard guard(p.lock);
        left.swap(p.pending);
    }
    for (auto& [name, decoding] : left)
        decoding.wait();
}

} // namespace ortelan::gfx
