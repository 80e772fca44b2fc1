#include "Font.h"

#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <mutex>

namespace ortelan::gfx {

int FontSpec::PixelSize() const
{
    // Points to pixels at 96 dpi, rounded half away from zero like the class library's MulDiv.
    const int n = Size * 96;
    return n >= 0 ? (n + 36) / 72 : -((-n + 36) / 72);
}

QFont ToQFont(const FontSpec& Spec)
{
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

namespace {

struct FontConfigLoad {
    std::mutex lock;
    std::future<void> loading;
};

FontConfigLoad& TheFontConfigLoad()
{
    static FontConfigLoad load;
    return load;
}

} // namespace

void StartFontConfigLoad()
{
    FontConfigLoad& load = TheFontConfigLoad();
    const std::lock_guard guard(load.lock);
    // FcInit loads the configuration once; Qt's font database calls it again and finds it done.
    if (!load.loading.valid())
        load.loading = std::async(std::launch::async, [] { (void)FcInit(); });
}

void WaitFontConfigLoad()
{
    std::future<void> loading;
    {
        FontConfigLoad& load = TheFontConfigLoad();
        const std::lock_guard guard(load.lock);
        loading = std::move(load.loading);
    }
    if (loading.valid())
        loading.wait();
}

} // namespace ortelan::gfx
