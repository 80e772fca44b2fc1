#include "TextLayout.h"

#include <algorithm>

namespace ortelan::gfx {
namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QLatin1Char('\t');
}

struct Span {
    int Start;
    int End;
};

// Paragraphs of Text, split at CR LF, CR or LF (the breaks belong to no paragraph).
std::vector<Span> Paragraphs(const QString& Text)
{
    std::vector<Span> out;
    int start = 0;
    const int n = static_cast<int>(Text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out.push_back({start, i});
            if (c == QLatin1Char('\r') && i + 1 < n && Text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    out.push_back({start, n});
    return out;
}

class Measure {
public:
    Measure(const QString& Text, const QFont& Font, const TextMeasurer& M, bool Trailing)
        : m_text(Text), m_font(Font), m_m(M), m_trailing(Trailing) {}

    // Shaping is the cost of a layout, and the breaking and the line widths often ask for the same
    // range twice in a row: the last answer is kept.
    double Full(int From, int To) const
    {
        if (To <= From)
            return 0.0;
        if (From != m_lastFrom || To != m_lastTo) {
            m_lastWidth = m_m.Advance(m_font, m_text.mid(From, To - From));
            m_lastFrom = From;
            m_lastTo = To;
        }
        return m_lastWidth;
    }
    // Width that counts for fitting and alignment: trailing blanks only when asked for.
    double Counted(int From, int To) const
    {
        if (!m_trailing)
            while (To > From && IsBlank(m_text[To - 1]))
                --To;
        return Full(From, To);
    }
    double Of(const QString& S) const { return m_m.Advance(m_font, S); }

private:
    const QString& m_text;
    const QFont& m_font;
    const TextMeasurer& m_m;
    bool m_trailing;
    mutable int m_lastFrom = -1;
    mutable int m_lastTo = -1;
    mutable double m_lastWidth = 0.0;
};

// Greedy breaking of one paragraph into lines no wider than Avail.
void BreakParagraph(const QString& Text, Span P, double Avail, const Measure& M, std::vector<Span>& Lines)
{
    int pos = P.Start;
    if (pos == P.End) {
        Lines.push_back({pos, pos});
        return;
    }
    while (pos < P.End) {
        // The rest of the paragraph fits: the search below would end at its end, measured the same way.
        int restEnd = P.End;
        while (restEnd > pos && IsBlank(Text[restEnd - 1]))
            --restEnd;
        if (M.Full(pos, restEnd) <= Avail + 1e-6) {
            Lines.push_back({pos, P.End});
            return;
        }
        int lastFit = -1;
        for (int i = pos + 1; i <= P.End; ++i) {
            const bool boundary = i == P.End || (IsBlank(Text[i - 1]) && !IsBlank(Text[i]));
            if (!boundary)
                continue;
            // Blanks at a break never push the line over: they are not counted there.
            double w = M.Full(pos, i);
            int t = i;
            while (t > pos && IsBlank(Text[t - 1]))
                --t;
            if (t < i)
                w = M.Full(pos, t);
            if (w <= Avail + 1e-6)
                lastFit = i;
            else
                break;
        }
        if (lastFit < 0) {
            // The first word alone is too wide: break inside it, one character at least.
            lastFit = pos + 1;
            for (int i = pos + 2; i <= P.End; ++i) {
                if (M.Full(pos, i) <= Avail + 1e-6)
                    lastFit = i;
                else
                    break;
            }
        }
        Lines.push_back({pos, lastFit});
        pos = lastFit;
    }
}

// The shown text of a line that is wider than Avail, cut as Trimming says.
QString Trim(const QString& Text, Span L, double Avail, StringTrimming Trimming, const Measure& M)
{
    const QString ellipsis(QChar(0x2026));
    const bool withEllipsis = Trimming == StringTrimming::EllipsisCharacter || Trimming == StringTrimming::EllipsisWord ||
                              Trimming == StringTrimming::EllipsisPath;
    const bool byWord = Trimming == StringTrimming::Word || Trimming == StringTrimming::EllipsisWord;
    const double tail = withEllipsis ? M.Of(ellipsis) : 0.0;
    int best = L.Start;
    int bestWord = -1;
    for (int i = L.Start + 1; i <= L.End; ++i) {
        if (M.Full(L.Start, i) + tail > Avail + 1e-6)
            break;
        best = i;
        if (i < L.End && IsBlank(Text[i]) && !IsBlank(Text[i - 1]))
            bestWord = i;
    }
    const int cut = byWord && bestWord > 0 ? bestWord : best;
    QString shown = Text.mid(L.Start, cut - L.Start);
    if (withEllipsis)
        shown += ellipsis;
    return shown;
}

} // namespace

TextLayoutResult LayoutText(const QString& Text, const QFont& Font, const QRectF& Layout, const StringFormat& Format,
                            const TextMeasurer& Measurer)
{
    TextLayoutResult r;
    r.LineHeight = Measurer.LineHeight(Font);
    r.Ascent = Measurer.Ascent(Font);
    if (Text.isEmpty()) {
        r.Box = QRectF(Layout.topLeft(), QSizeF(0, 0));
        return r;
    }
    const double pad = Measurer.Padding(Font);
    const bool hasWidth = Layout.width() > 0;
    const bool hasHeight = Layout.height() > 0;
    const bool wrap = hasWidth && !Format.Has(StringFormatFlags::NoWrap);
    const double avail = std::max(0.0, Layout.width() - 2 * pad);
    const Measure m(Text, Font, Measurer, Format.Has(StringFormatFlags::MeasureTrailingSpaces));

    std::vector<Span> spans;
    std::vector<int> paragraphEnds; // for each line, the end of its paragraph
    for (const Span& p : Paragraphs(Text)) {
        if (wrap)
            BreakParagraph(Text, p, avail, m, spans);
        else
            spans.push_back(p);
        paragraphEnds.resize(spans.size(), p.End);
    }
    const auto wholeLines = [&] {
        return static_cast<std::size_t>(std::max(1.0, Layout.height() / r.LineHeight + 1e-6));
    };
    // Wrapped text that does not fit the height is trimmed on its last visible line, which then stands
    // for the rest of its paragraph: "first line of the text and some mo…".
    int trimmedEnd = -1;
    if (wrap && hasHeight && Format.Trimming != StringTrimming::None && spans.size() > wholeLines()) {
        spans.resize(wholeLines());
        trimmedEnd = paragraphEnds[spans.size() - 1];
    }
    if (hasHeight && Format.Has(StringFormatFlags::LineLimit)) {
        // Only whole lines; at least one.
        if (spans.size() > wholeLines())
            spans.resize(wholeLines());
    }

    StringAlignment align = Format.Alignment;
    if (Format.Has(StringFormatFlags::DirectionRightToLeft)) {
        if (align == StringAlignment::Near)
            align = StringAlignment::Far;
        else if (align == StringAlignment::Far)
            align = StringAlignment::Near;
    }

    const double total = r.LineHeight * static_cast<double>(spans.size());
    double top = Layout.top();
    if (Format.LineAlignment == StringAlignment::Center)
        top = hasHeight ? Layout.top() + (Layout.height() - total) / 2 : Layout.top() - total / 2;
    else if (Format.LineAlignment == StringAlignment::Far)
        top = hasHeight ? Layout.bottom() - total : Layout.top() - total;

    double maxWidth = 0;
    double minX = 0;
    bool first = true;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span s = spans[i];
        LaidLine line;
        line.Start = s.Start;
        line.Length = s.End - s.Start;
        line.Shown = Text.mid(s.Start, line.Length);
        line.Width = m.Counted(s.Start, s.End);
        if (hasWidth && !wrap && Format.Trimming != StringTrimming::None && line.Width > avail + 1e-6) {
            line.Shown = Trim(Text, s, avail, Format.Trimming, m);
            line.Width = m.Of(line.Shown);
        } else if (trimmedEnd >= 0 && i + 1 == spans.size()) {
            const Span rest{s.Start, trimmedEnd};
            if (m.Counted(rest.Start, rest.End) > avail + 1e-6) {
                line.Shown = Trim(Text, rest, avail, Format.Trimming, m);
                line.Width = m.Of(line.Shown);
            } else {
                line.Shown = Text.mid(rest.Start, rest.End - rest.Start);
                line.Width = m.Counted(rest.Start, rest.End);
            }
        }
        switch (align) {
        case StringAlignment::Near:
            line.X = Layout.left() + pad;
            break;
        case StringAlignment::Center:
            line.X = hasWidth ? Layout.left() + (Layout.width() - line.Width) / 2 : Layout.left() - line.Width / 2;
            break;
        case StringAlignment::Far:
            line.X = hasWidth ? Layout.right() - pad - line.Width : Layout.left() - pad - line.Width;
            break;
        }
        line.Top = top + r.LineHeight * static_cast<double>(i);
        maxWidth = std::max(maxWidth, line.Width);
        minX = first ? line.X : std::min(minX, line.X);
        first = false;
        r.Lines.push_back(std::move(line));
    }
    double boxHeight = total;
    if (hasHeight)
        boxHeight = std::min(boxHeight, Layout.height());
    double boxLeft = minX - pad;
    if (align == StringAlignment::Near)
        boxLeft = Layout.left();
    r.Box = QRectF(boxLeft, std::max(top, hasHeight ? Layout.top() : top), maxWidth + 2 * pad, boxHeight);
    return r;
}

double LineOffsetOf(const LaidLine& Line, const QString& Text, int Index, const QFont& Font, const TextMeasurer& Measurer)
{
    const int n = std::clamp(Index - Line.Start, 0, Line.Length);
    return n > 0 ? Measurer.Advance(Font, Text.mid(Line.Start, n)) : 0.0;
}

} // namespace ortelan::gfx
