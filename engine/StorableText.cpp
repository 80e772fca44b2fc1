/*
 * Finds the first character that code page 1251 cannot hold and formats it for the user, either
 * alone or inside a sentence that names where it stands.
 */
#include "engine/StorableText.h"

#include "platform/system/Cp1251.h"

namespace ortelan {

QString UnstorableChar(const QString& Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (IsCp1251Char(c))
            continue;
        // A pair of surrogates is one character to the user, and is named as one.
        const bool pair = c.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, Text[i + 1]) : c.unicode();
        // The hex digits are padded to at least four, so × gives 00D7 and a surrogate pair can
        // give five digits, such as 1F600; a lone surrogate is shown by itself.
        const QString hex = QStringLiteral("%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
        return QStringLiteral("«%1» (U+%2)").arg(Text.mid(i, pair ? 2 : 1), hex);
    }
    return {};
}

QString UnstorableCharText(const QString& Place, const QString& Text)
{
    const QString c = UnstorableChar(Text);
    if (c.isEmpty())
        return {};
    return Place + QStringLiteral(" есть знак %1, который база данных не может сохранить.").arg(c);
}

} // namespace ortelan
