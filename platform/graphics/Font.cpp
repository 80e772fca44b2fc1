#include "Font.h"

#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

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

void LoadFontConfig()
{
    // FcInit reads the configuration once; later calls, Qt's among them, find it done.
    (void)FcInit();
}

} // namespace ortelan::gfx
