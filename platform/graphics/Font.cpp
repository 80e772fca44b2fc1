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

namespace {

// The program names Windows fonts that are not installable here; these families come closest in width
// and look. Each must be installed (scripts/setup.sh): a missing one quietly falls back to another
// family, and texts measured for it wrap and overlap.
const struct { const char* name; const char* family; } kSubstitutions[] = {
    {"Verdana", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans Condensed"},
    {"Trebuchet MS", "DejaVu Sans Condensed"},
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
};
const char* const kLastResort = "DejaVu Sans";

} // namespace

void InstallFontSubstitutions()
{
    for (const auto& m : kSubstitutions) {
        const QString name = QString::fromLatin1(m.name);
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, {QString::fromLatin1(m.family), QString::fromLatin1(kLastResort)});
    }
}

QStringList SubstitutedFamilies()
{
    QStringList families;
    for (const auto& m : kSubstitutions)
        families << QString::fromLatin1(m.family);
    families << QString::fromLatin1(kLastResort);
    families.removeDuplicates();
    return families;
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
