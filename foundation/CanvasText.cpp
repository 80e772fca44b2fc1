/*
 * Lays text out in lines and draws it on a canvas. Wrapping by character count runs WrapText over
 * each source line through WrapOneLine; WrappedLines, WrappedLineCount, WrappedTextWidth and
 * DrawWrappedText build on its "\r\n"-joined result, while WrapTextToWidth measures with the
 * canvas font instead. The two effect painters draw the text white on a black mask, soften it with
 * the bitmap effects, fade it by Opacity and blend the font colour onto the canvas through it.
 */
#include "CanvasText.h"

#include "BitmapEffects.h"
#include "TextLines.h"

#include "platform/graphics/CanvasOps.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/graphics/Rounding.h"

#include <algorithm>

namespace ortelan {

using gfx::Bitmap;
using gfx::PixelFormat;

namespace {

// A line may break after a tab, blank, hyphen or full stop; the break character stays at the end
// of the earlier line.
const QList<QChar> WrapBreakChars = {QChar(9), QChar(' '), QChar('-'), QChar('.')};

bool IsLineEnd(QChar C) { return C == QChar(13) || C == QChar(10); }

// Appends one source line (no line ends inside) wrapped at MaxCol.
void WrapOneLine(QString Line, const QString& BreakStr, const QList<QChar>& BreakChars, int MaxCol, QString& Out)
{
    while (Line.size() > MaxCol) {
        qsizetype cut = -1;
        // Looks for the last break within the first MaxCol characters. Example: "aaa bbb ccc" with
        // MaxCol 5 cuts after the blank at index 3 twice, giving "aaa ", "bbb " and "ccc".
        for (qsizetype i = std::min<qsizetype>(MaxCol, Line.size()) - 1; i >= 0; --i)
            if (BreakChars.contains(Line[i])) {
                cut = i;
                break;
            }
        if (cut < 0) { // a word longer than a line: keep it whole up to the next break
            for (qsizetype i = MaxCol; i < Line.size(); ++i)
                if (BreakChars.contains(Line[i])) {
                    cut = i;
                    break;
                }
        }
        // With no later break, or the break as the final character, the rest stays one line, so a
        // trailing break never leaves an empty line behind it.
        if (cut < 0 || cut == Line.size() - 1)
            break;
        Out += Line.left(cut + 1);
        Out += BreakStr;
        Line = Line.mid(cut + 1);
    }
    Out += Line;
}

// A 24-bit mask, black, with Lines drawn in white in Font at (Left, Top + i * Step).
void DrawMaskLines(Bitmap& Mask, const gfx::FontSpec& Font, const QStringList& Lines, int Left, int Top, int Step)
{
    Mask.Clear(0xFF000000u);
    gfx::FontSpec white = Font;
    white.Color = 0xFFFFFF;
    Mask.Canvas().SetFont(white);
    for (qsizetype i = 0; i < Lines.size(); ++i)
        gfx::CanvasTextOut(Mask.Canvas(), Left, Top + static_cast<int>(i) * Step, Lines[i]);
}

std::uint8_t FadeOf(std::uint8_t Opacity) { return static_cast<std::uint8_t>(100 - std::min<int>(Opacity, 100)); }

} // namespace

QString WrapText(const QString& Line, const QString& BreakStr, const QList<QChar>& BreakChars, int MaxCol)
{
    QString out;
    qsizetype start = 0;
    // Including the end lets an empty text, or the empty rest after a final line end, pass once
    // through the wrapper.
    while (start <= Line.size()) {
        qsizetype end = start;
        while (end < Line.size() && !IsLineEnd(Line[end]))
            ++end;
        // A negative MaxCol counts as 0, which breaks after every break character but a final one.
        WrapOneLine(Line.mid(start, end - start), BreakStr, BreakChars, std::max(MaxCol, 0), out);
        if (end >= Line.size())
            break;
        // Keep the line end as it stands.
        qsizetype after = end + 1;
        // CR LF is copied as one pair; a lone CR or LF is copied alone.
        if (Line[end] == QChar(13) && after < Line.size() && Line[after] == QChar(10))
            ++after;
        out += Line.mid(end, after - end);
        start = after;
    }
    return out;
}

QStringList WrappedLines(const QString& Text, std::uint16_t MaxCol)
{
    return TextToLines(WrapText(Text, QStringLiteral("\r\n"), WrapBreakChars, MaxCol));
}

int WrappedLineCount(const QString& Text, std::uint16_t MaxCol)
{
    return static_cast<int>(WrappedLines(Text, MaxCol).size());
}

std::uint16_t WrappedTextWidth(gfx::DC& Canvas, const QString& Text, std::uint16_t MaxCol)
{
    int widest = 0;
    for (const QString& line : WrappedLines(Text, MaxCol))
        widest = std::max(widest, gfx::CanvasTextWidth(Canvas, line));
    // Capped so the widest line fits the 16-bit result.
    return static_cast<std::uint16_t>(std::min(widest, 65535));
}

int DrawWrappedText(gfx::DC& Canvas, int X, int Y, const QString& Text, std::uint16_t MaxCol, int SpacingTenths,
                    std::uint8_t Align)
{
    const QStringList lines = WrappedLines(Text, MaxCol);
    const int h = gfx::CanvasTextHeight(Canvas, QStringLiteral("1"));
    const int gap = static_cast<int>(RoundDiv(std::int64_t(SpacingTenths) * h, 10));
    if (Align <= 2) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int w = gfx::CanvasTextWidth(Canvas, lines[i]);
            // Align 0 starts at X, 1 ends at X, 2 centres on X; other values draw nothing but
            // still return the line count.
            const int x = Align == 0 ? X : Align == 1 ? X - w : X - w / 2;
            gfx::CanvasTextOut(Canvas, x, Y + static_cast<int>(i) * (h + gap), lines[i]);
        }
    }
    return static_cast<int>(lines.size());
}

QStringList WrapTextToWidth(gfx::DC& Canvas, const QString& Text, int Width)
{
    Width = std::max(Width, 0);
    const auto widthOf = [&](const QString& S) { return gfx::CanvasTextWidth(Canvas, S); };
    const bool hasLineEnds = Text.contains(QChar(13)) || Text.contains(QChar(10));
    // Without line ends, a text that fits, or any text when Width is 0, comes back as one line.
    if (!hasLineEnds && (Width == 0 || widthOf(Text) <= Width))
        return {Text};

    QString text = Text;
    text.replace(QChar(9), QStringLiteral("    "));
    QStringList lines;
    qsizetype pos = 0;
    int emptyRun = 0;
    while (pos < text.size()) {
        QString line;
        qsizetype next = pos;
        // Characters are added one at a time until the line gets wider than Width or a control
        // character comes, so an overlong line ends one character too long.
        while (widthOf(line) <= Width && next < text.size() && text[next].unicode() >= 32) {
            line += text[next++];
            emptyRun = 0;
        }
        if (widthOf(line) > Width) {
            const QChar last = line.back();
            line.chop(1);
            // The overflowing character is dropped; unless it was a blank or hyphen, the line
            // falls back to its last blank or hyphen, which stays at its end.
            if (last != QChar(' ') && last != QChar('-')) {
                const qsizetype brk = std::max(line.lastIndexOf(QChar(' ')), line.lastIndexOf(QChar('-')));
                if (brk >= 0)
                    line.truncate(brk + 1);
            }
            // Even the first character alone is too wide: it still makes a line of its own.
            if (line.isEmpty())
                line = last;
        }
        if (!line.isEmpty()) {
            lines << line;
            // pos moves by the kept length, so dropped characters start the next line.
            pos += line.size();
            continue;
        }
        // pos stands on a control character: a line end (CR LF counts once) or another one, skipped.
        if (text[pos] == QChar(13) && pos + 1 < text.size() && text[pos + 1] == QChar(10))
            pos += 2;
        else
            pos += 1;
        // emptyRun counts line ends since the last text, so only a second line end in a row adds
        // an empty line: "a\r\n\r\nb" gives "a", "" and "b".
        if (emptyRun > 0)
            lines << QString();
        ++emptyRun;
    }
    return lines;
}

void DrawSmoothText(gfx::DC& Canvas, int X, int Y, int Width, const QString& Text, bool WordWrap,
                    std::uint8_t Opacity)
{
    const QStringList lines = WordWrap ? WrapTextToWidth(Canvas, Text, Width) : TextToLines(Text);
    gfx::DC big;
    gfx::FontSpec bigFont = Canvas.Font();
    // The mask is drawn at three times the font size; blurring and shrinking it afterwards gives
    // soft, anti-aliased edges.
    bigFont.Size *= 3;
    big.SetFont(bigFont);

    int maskW, maskH, w, h;
    if (Width > 0) {
        const auto n = static_cast<int>(lines.size());
        maskW = 3 * Width;
        // With a fixed width each line gets the height of the whole text in that font, times the
        // line count.
        maskH = gfx::CanvasTextHeight(big, Text) * n;
        w = Width;
        h = gfx::CanvasTextHeight(Canvas, Text) * n;
    } else {
        maskW = gfx::CanvasTextWidth(big, Text);
        maskH = gfx::CanvasTextHeight(big, Text);
        w = gfx::CanvasTextWidth(Canvas, Text);
        h = gfx::CanvasTextHeight(Canvas, Text);
    }
    if (maskW <= 0 || maskH <= 0 || w <= 0 || h <= 0)
        return;

    Bitmap mask(maskW, maskH, PixelFormat::Bits24);
    if (Width > 0)
        DrawMaskLines(mask, bigFont, lines, 0, 0, gfx::CanvasTextHeight(big, QStringLiteral("Qq")));
    else
        DrawMaskLines(mask, bigFont, {Text}, 0, 0, 0);

    Bitmap colour(w, h, PixelFormat::Bits24);
    // A solid bitmap in the font colour; the mask alone decides where and how strongly it shows.
    colour.Clear(TColorToARGB(Canvas.Font().Color, 255));

    BoxBlur3(mask, 1);
    Bitmap small(w, h, PixelFormat::Bits24);
    gfx::StretchHalftone(mask, small);
    // Tinting toward black by 100 - Opacity percent scales every mask weight down: Opacity 100
    // draws at full strength, 0 draws nothing.
    TintBitmap(small, 0, FadeOf(Opacity));
    MaskedDraw(Canvas, colour, small, X, Y, w, h);
}

void DrawGlowText(gfx::DC& Canvas, int X, int Y, int Width, const QString& Text, std::uint8_t Radius,
                  std::uint8_t DrawCount, std::uint8_t Threshold, std::uint8_t NormCount, std::uint8_t Opacity)
{
    const QStringList lines = TextToLines(Text);
    const int r = Radius;
    int w, h;
    if (Width > 0) {
        // A margin of 2 x Radius on every side leaves room for the blur to spread without being
        // cut at the edge.
        w = Width + 4 * r;
        h = gfx::CanvasTextHeight(Canvas, Text) * static_cast<int>(lines.size()) + 4 * r;
    } else {
        w = gfx::CanvasTextWidth(Canvas, Text) + 4 * r;
        h = gfx::CanvasTextHeight(Canvas, Text) + 4 * r;
    }
    if (w <= 0 || h <= 0)
        return;

    Bitmap colour(w, h, PixelFormat::Bits24);
    colour.Clear(TColorToARGB(Canvas.Font().Color, 255));
    Bitmap mask(w, h, PixelFormat::Bits24);
    if (Width > 0 && lines.size() > 1)
        DrawMaskLines(mask, Canvas.Font(), lines, 2 * r, 2 * r, gfx::CanvasTextHeight(Canvas, QStringLiteral("Qq")));
    else
        DrawMaskLines(mask, Canvas.Font(), {Text}, 2 * r, 2 * r, 0);

    gfx::GaussianBlur(mask, r);
    // Each stretch raises the blurred glyphs above Threshold back toward white, while fainter halo
    // pixels keep their value.
    for (int i = 0; i < NormCount; ++i)
        StretchBrightness(mask, Threshold);
    TintBitmap(mask, 0, FadeOf(Opacity));
    // Drawing the same blend DrawCount times builds the colour up further with each pass.
    for (int i = 0; i < DrawCount; ++i)
        MaskedDraw(Canvas, colour, mask, X, Y, w, h);
}

} // namespace ortelan
