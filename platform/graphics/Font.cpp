#include "Font.h"

#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace ortelan::gfx {
namespace {

// Announced reads of the font configuration that have not finished. The count alone is read on the
// fast path: once the start is over, every font conversion pays one atomic load.
std::atomic<int> g_loadsUnderWay{0};
std::mutex g_loadMutex;
std::condition_variable g_loadDone;

} // namespace

int FontSpec::PixelSize() const
{
    // Points to pixels at 96 dpi, rounded half away from zero like the class library's MulDiv.
    const int n = Size * 96;
    return n >= 0 ? (n + 36) / 72 : -((-n + 36) / 72);
}

QFont ToQFont(const FontSpec& Spec)
{
    // Whatever is done with the font next reaches the font configuration.
    AwaitFontConfig();
    QFont f(Spec.Name);
    f.setPixelSize(std::max(1, std::abs(Spec.PixelSize())));
    f.setBold((Spec.Style & FontStyle::Bold) != 0);
    f.setItalic((Spec.Style & FontStyle::Italic) != 0);
    f.setUnderline((Spec.Style & FontStyle::Underline) != 0);
    f.setStrikeOut((Spec.Style & FontStyle::StrikeOut) != 0);
    f.setKerning(false); // widths of prefixes must add up, as the caret arithmetic assumes
    return f;
}

void InstallFontSubstitutions()
{
    // The program names Windows fonts that are not installable here; these families are installed
    // (fonts-dejavu-core, fonts-liberation2) and come closest in width and look.
    static const struct { const char* name; const char* family; } kMap[] = {
        {"Verdana", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans Condensed"},
        {"Trebuchet MS", "DejaVu Sans Condensed"},
        {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
    };
    for (const auto& m : kMap) {
        const QString name = QString::fromLatin1(m.name);
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, {QString::fromLatin1(m.family), QStringLiteral("DejaVu Sans")});
    }
}

FontConfigLoad FontConfigLoad::Announce()
{
    FontConfigLoad load;
    load.m_pending = true;
    g_loadsUnderWay.fetch_add(1, std::memory_order_acq_rel);
    return load;
}

FontConfigLoad::FontConfigLoad(FontConfigLoad&& Other) noexcept : m_pending(Other.m_pending)
{
    Other.m_pending = false;
}

FontConfigLoad::~FontConfigLoad() { Finish(); }

void FontConfigLoad::Run()
{
    if (!m_pending)
        return;
    // FcInit reads the configuration once; later calls, Qt's among them, find it done.
    (void)FcInit();
    Finish();
}

void FontConfigLoad::Finish()
{
    if (!m_pending)
        return;
    m_pending = false;
    {
        // Under the mutex, so that a waiter cannot miss the notification between its check and its wait.
        std::lock_guard<std::mutex> lock(g_loadMutex);
        g_loadsUnderWay.fetch_sub(1, std::memory_order_acq_rel);
    }
    g_loadDone.notify_all();
}

void AwaitFontConfig()
{
    if (g_loadsUnderWay.load(std::memory_order_acquire) == 0)
        return;
    std::unique_lock<std::mutex> lock(g_loadMutex);
    g_loadDone.wait(lock, [] { return g_loadsUnderWay.load(std::memory_order_acquire) == 0; });
}

} // namespace ortelan::gfx
