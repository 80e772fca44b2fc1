/*
 * Splits texts at any kind of line break, joins lines with CR LF, and turns a line and column into
 * an offset that counts each break as two characters.
 */
#include "TextLines.h"

namespace ortelan {

QStringList TextToLines(const QString& Text)
{
    QStringList lines;
    qsizetype begin = 0;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.append(Text.mid(begin, i - begin));
        // A CR directly followed by LF is one break; a lone CR or a lone LF is one break too.
        i += (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n') ? 2 : 1;
        begin = i;
    }
    if (begin < n)
        lines.append(Text.mid(begin));
    return lines;
}

QString LinesToText(const QStringList& Lines)
{
    QString text;
    for (const QString& line : Lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

int TextPosToOffset(QPoint P, const QString& Text)
{
    const QStringList lines = TextToLines(Text);
    if (lines.size() < P.y())
        return 0;
    int offset = P.x();
    for (int i = 0; i < P.y() - 1; ++i)
        offset += static_cast<int>(lines[i].size()) + 2;
    return offset;
}

} // namespace ortelan
