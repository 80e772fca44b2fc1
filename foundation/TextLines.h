#pragma once
// Multi-line texts as lists of lines. A list's text joins its lines with CR LF, and caret offsets count
// every line break as those two characters, whatever the break was in the source text.
#include <QPoint>
#include <QString>
#include <QStringList>

namespace ortelan {

// Lines of Text, split at every CR LF pair, lone CR or lone LF. A break at the very end adds no empty
// line, so "" has no lines, "a\r\n" one and "a\r\n\r\n" two.
[[nodiscard]] QStringList TextToLines(const QString& Text);

// Every line followed by CR LF ("" for no lines), the text of a string list.
[[nodiscard]] QString LinesToText(const QStringList& Lines);

// Character offset in the whole text of the caret at column P.x() on line P.y() (both as the edit keeps
// them): the sum of (length + 2) over the lines before P.y(), plus P.x(). 0 when Text has fewer than
// P.y() lines; an empty Text gives 0 for every P.y() >= 1.
[[nodiscard]] int TextPosToOffset(QPoint P, const QString& Text);

} // namespace ortelan
