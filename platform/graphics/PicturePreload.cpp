/*
 * Runs picture decodes and blank-image builds on worker threads and hands each result out once. A
 * process-wide table holds one std::async future per file name and one per size and format, all
 * behind a single mutex. A taker removes its future under the lock and waits for it outside the
 * lock, so other preloads can start meanwhile. A picture task first tries a cache file of decoded
 * pixels whose header must match the source file's stat stamp and the requested size, and maps
 * that file instead of decoding. Otherwise it decodes and writes the cache file for the next run.
 */
#include "PicturePreload.h"

#include "Bitmap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <atomic>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <tuple>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortelan::gfx {
namespace {

// Ordered by width, then height, then format, so that a taker finds a blank only for exactly the
// size and format that was prepared.
struct BlankKey {
    int Width = 0;
    int Height = 0;
    PixelFormat Format = PixelFormat::Bits32;
    bool operator<(const BlankKey& K) const
    {
        return std::tie(Width, Height, Format) < std::tie(K.Width, K.Height, K.Format);
    }
};

// lock guards both maps; blankCount changes only under it, but is also read without it.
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
    // A function-local static is built on first use, and C++ makes that first use thread-safe.
    static Preloads preloads;
    return preloads;
}

QImage Decode(const QString& FileName, QSize ScaledTo)
{
    QImageReader reader(FileName);
    // The default QSize is (-1, -1) and is not valid, so without a real size the picture is
    // decoded at full size.
    if (ScaledTo.isValid() && !ScaledTo.isEmpty())
        reader.setScaledSize(ScaledTo);
    QImage image = reader.read();
    // A file that cannot be read gives a null image, which is returned as it is and handed to the
    // taker.
    if (!image.isNull())
        image.convertTo(QImage::Format_ARGB32_Premultiplied); // in place for a 32-bit picture
    return image;
}

// --- decoded pictures kept between runs ----------------------------------------------------------------
// A cache file is this header, padded to kPixelsAt bytes, then the picture's rows as they lie in memory
// (32-bit premultiplied, no gaps between rows).

constexpr char kCacheMagic[8] = {'O', 'R', 'T', 'P', 'I', 'C', '1', '\0'};
// Pixel rows start at this byte offset; the static_assert below keeps the header inside it.
constexpr qint64 kPixelsAt = 64;
// Both sides are checked before h.Width * 4 is computed from a header read from disk, so that
// product cannot overflow qint32.
constexpr int kMaxCachedSide = 16384;

// What tells one version of a picture file from another.
struct SourceStamp {
    qint64 Size = 0;
    qint64 ModifiedSec = 0;
    qint64 ModifiedNsec = 0;
    qint64 Inode = 0;
};

// Written with memcpy and read with pread as raw bytes, so this struct's in-memory layout is the
// file format.
struct CacheHeader {
    char Magic[8];
    qint32 Width;
    qint32 Height;
    qint32 BytesPerLine;
    qint32 Format;
    qint32 ScaledWidth;
    qint32 ScaledHeight;
    SourceStamp Stamp;
};
static_assert(sizeof(CacheHeader) <= kPixelsAt);

// nullopt when stat fails or the path is not a regular file; DecodeOrMap then decodes without a
// cache.
std::optional<SourceStamp> StampOf(const QString& FileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(FileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return SourceStamp{st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, static_cast<qint64>(st.st_ino)};
}

// Any difference, such as a new size, a modification time differing by one nanosecond, or a new
// inode after the file was replaced, makes the cache file stale.
bool SameStamp(const SourceStamp& A, const SourceStamp& B)
{
    return A.Size == B.Size && A.ModifiedSec == B.ModifiedSec && A.ModifiedNsec == B.ModifiedNsec &&
        A.Inode == B.Inode;
}

struct Mapping {
    void* Address = nullptr;
    size_t Length = 0;
};

// The QImage cleanup hook, run when the last image sharing the mapped buffer goes: it unmaps the
// region and frees the record made in ReadCached.
void Unmap(void* Info)
{
    auto* mapping = static_cast<Mapping*>(Info);
    ::munmap(mapping->Address, mapping->Length);
    delete mapping;
}

// The kept picture, mapped read-only with its pages mapped in here on the worker (a change to the image
// copies it first), or nullopt when the file is missing or does not describe this version of the picture
// at this size exactly.
std::optional<QImage> ReadCached(const QString& CacheFile, const SourceStamp& Stamp, QSize ScaledTo)
{
    const int fd = ::open(QFile::encodeName(CacheFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    CacheHeader h {};
    struct stat st {};
    const bool headerRead = ::fstat(fd, &st) == 0 && ::pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
    // The file length must equal the header plus all rows exactly, so a truncated or padded file
    // is rejected. For example, 100 x 50 gives BytesPerLine 400 and a size of 64 + 50 * 400 =
    // 20064 bytes.
    const bool fits = headerRead && std::memcmp(h.Magic, kCacheMagic, sizeof kCacheMagic) == 0 &&
        h.Format == QImage::Format_ARGB32_Premultiplied && h.Width > 0 && h.Height > 0 &&
        h.Width <= kMaxCachedSide && h.Height <= kMaxCachedSide && h.BytesPerLine == h.Width * 4 &&
        h.ScaledWidth == ScaledTo.width() && h.ScaledHeight == ScaledTo.height() && SameStamp(h.Stamp, Stamp) &&
        st.st_size == kPixelsAt + qint64(h.Height) * h.BytesPerLine;
    if (!fits) {
        ::close(fd);
        return std::nullopt;
    }
    const auto length = static_cast<size_t>(st.st_size);
    // The mapping stays valid after the descriptor is closed just below. MAP_POPULATE asks the
    // kernel to fault the pages in now, on this worker thread.
    void* address = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (address == MAP_FAILED)
        return std::nullopt;
    // The first read of each mapped page is dear even when it is mapped in (a virtual machine builds
    // its own page table entry at that read): read one byte of each here, on the worker.
    const long page = ::sysconf(_SC_PAGESIZE);
    unsigned sum = 0;
    // The volatile read keeps the compiler from dropping the loop. If sysconf fails, the loop
    // steps by 4096.
    for (size_t at = 0; at < length; at += static_cast<size_t>(page > 0 ? page : 4096))
        sum += static_cast<const volatile unsigned char*>(address)[at];
    (void)sum;
    auto* mapping = new Mapping{address, length};
    // The image's pixels start past the header inside the mapping. The Mapping record goes with
    // the image, and Unmap releases both.
    return QImage(static_cast<const uchar*>(address) + kPixelsAt, h.Width, h.Height, h.BytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, Unmap, mapping);
}

// Keeps Image for the next run. A failure leaves no partial file: the next run decodes again.
void WriteCached(const QString& CacheFile, const SourceStamp& Stamp, QSize ScaledTo, const QImage& Image)
{
    // Only the layout that ReadCached accepts is written; any other image is skipped without a
    // cache file.
    if (Image.format() != QImage::Format_ARGB32_Premultiplied || Image.width() > kMaxCachedSide ||
        Image.height() > kMaxCachedSide || Image.bytesPerLine() != Image.width() * 4)
        return;
    if (!QDir().mkpath(QFileInfo(CacheFile).absolutePath()))
        return;
    CacheHeader h {};
    std::memcpy(h.Magic, kCacheMagic, sizeof kCacheMagic);
    h.Width = Image.width();
    h.Height = Image.height();
    h.BytesPerLine = static_cast<qint32>(Image.bytesPerLine());
    h.Format = QImage::Format_ARGB32_Premultiplied;
    h.ScaledWidth = ScaledTo.width();
    h.ScaledHeight = ScaledTo.height();
    h.Stamp = Stamp;
    QByteArray head(kPixelsAt, '\0');
    std::memcpy(head.data(), &h, sizeof h);
    // QSaveFile writes to a temporary file and renames it on commit, so ReadCached never sees a
    // half-written file.
    QSaveFile file(CacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const auto* pixels = reinterpret_cast<const char*>(Image.constBits());
    if (file.write(head) != head.size() || file.write(pixels, Image.sizeInBytes()) != Image.sizeInBytes()) {
        file.cancelWriting();
        return;
    }
    (void)file.commit();
}

// The stamp is taken before decoding. If the file changes during the decode, the kept stamp is the
// older one, and the next run sees a mismatch and decodes again.
QImage DecodeOrMap(const QString& FileName, QSize ScaledTo, const QString& CacheFolder)
{
    const std::optional<SourceStamp> stamp = CacheFolder.isEmpty() ? std::nullopt : StampOf(FileName);
    if (!stamp)
        return Decode(FileName, ScaledTo);
    const QString cacheFile = DecodedPictureCacheFile(CacheFolder, FileName, ScaledTo);
    if (std::optional<QImage> kept = ReadCached(cacheFile, *stamp, ScaledTo))
        return std::move(*kept);
    QImage image = Decode(FileName, ScaledTo);
    // A failed decode is not cached, so the next run tries the file again.
    if (!image.isNull())
        WriteCached(cacheFile, *stamp, ScaledTo, image);
    return image;
}

} // namespace

// The key is SHA-256 over the absolute path, a newline and "WxH" of ScaledTo, cut to 32 hex
// digits. A full-size preload hashes "-1x-1", so it never shares a file with a scaled one.
QString DecodedPictureCacheFile(const QString& CacheFolder, const QString& FileName, QSize ScaledTo)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QFileInfo(FileName).absoluteFilePath().toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArray::number(ScaledTo.width()) + 'x' + QByteArray::number(ScaledTo.height()));
    return CacheFolder + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex().left(32)) +
        QStringLiteral(".pic");
}

void PreloadPicture(const QString& FileName, QSize ScaledTo, const QString& CacheFolder)
{
    Preloads& p = The();
    const std::lock_guard guard(p.lock);
    // The duplicate check uses only FileName: a second call with another ScaledTo or CacheFolder
    // is ignored while the first is still pending.
    if (p.pending.count(FileName) == 0)
        p.pending.emplace(FileName, std::async(std::launch::async, DecodeOrMap, FileName, ScaledTo, CacheFolder));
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
    // The entry is already erased, so a second take of the same file returns nullopt.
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
    // Incremented under the lock after the entry exists, so a nonzero count always has a map entry
    // behind it or a take in progress.
    ++p.blankCount;
}

std::optional<QImage> TakePreparedBlank(int Width, int Height, PixelFormat Format)
{
    Preloads& p = The();
    // A count of zero returns at once without the lock; any other count only means the locked
    // search runs.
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
    // A null image is reported as nullopt, as if nothing had been prepared.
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
        // Both tables are swapped out under the lock and waited on outside it, so every leftover
        // task has ended before this returns.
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
