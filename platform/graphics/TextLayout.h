#pragma once
// The one routine that lays text out for both drawing and measuring, so that what is measured is what
// is drawn. It adds the padding of the measurer (about 1/6 em) on both sides of every line: the caret and
// selection offsets of the edit rely on it.
#include "Drawing.h"
#include "TextMeasurer.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

namespace ortelan::gfx {

struct LaidLine {
    int Start = 0;       // index of the line's first character in the whole text
    int Length = 0;      // characters of the text on this line (trailing blanks included)
    QString Shown;       // what is drawn (after trimming; may end with an ellipsis)
    double X = 0;        // left of the first character (padding already added)
    double Top = 0;      // top of the line box
    double Width = 0;    // advance counted for the line (trailing blanks only with MeasureTrailingSpaces)
};

struct TextLayoutResult {
    std::vector<LaidLine> Lines;
    QRectF Box;          // the measured box: widest line plus both paddings, all lines high
    double LineHeight = 0;
    double Ascent = 0;
};

// Lays Text out in Layout. A Layout width or height of 0 or less means no limit in that direction.
// Lines break at CR LF, CR or LF, and (without NoWrap and with a width) at blanks, or inside a word
// that is wider than the line. Trimming cuts an unwrapped line that is too wide; in wrapped text it
// acts on the last line that fits the height, as GDI+ does.
[[nodiscard]] TextLayoutResult LayoutText(const QString& Text, const QFont& Font, const QRectF& Layout,
                                          const StringFormat& Format, const TextMeasurer& Measurer);

// Horizontal offset of character Index of Line from the line's X.
[[nodiscard]] double LineOffsetOf(const LaidLine& Line, const QString& Text, int Index, const QFont& Font,
                                  const TextMeasurer& Measurer);

} // namespace ortelan::gfx
