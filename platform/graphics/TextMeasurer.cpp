/*
 * Keeps one process-wide measurer, created as a QtTextMeasurer on first use. SetTextMeasurer swaps
 * in another and hands back the old one, which ScopedTextMeasurer reinstalls when it is destroyed.
 * Padding comes from the em size unless a measurer overrides it, as FixedWidthMeasurer does.
 */
#include "TextMeasurer.h"

#include <QFontMetricsF>

namespace ortelan::gfx {
namespace {

std::unique_ptr<TextMeasurer>& Installed()
{
    static std::unique_ptr<TextMeasurer> measurer = std::make_unique<QtTextMeasurer>();
    return measurer;
}

// Em in pixels is the pixel size when one is set, else points at 96 per inch. So 12 pt gives 16 px
// and a padding of 16 / 6, about 2.67.
double EmSize(const QFont& Font)
{
    if (Font.pixelSize() > 0)
        return Font.pixelSize();
    return Font.pointSizeF() * 96.0 / 72.0;
}

} // namespace

double TextMeasurer::Padding(const QFont& Font) const
{
    return EmSize(Font) / 6.0;
}

double QtTextMeasurer::Advance(const QFont& Font, const QString& Text) const
{
    if (Text.isEmpty())
        return 0;
    return QFontMetricsF(Font).horizontalAdvance(Text);
}

double QtTextMeasurer::LineHeight(const QFont& Font) const
{
    return QFontMetricsF(Font).height();
}

double QtTextMeasurer::Ascent(const QFont& Font) const
{
    return QFontMetricsF(Font).ascent();
}

double FixedWidthMeasurer::Advance(const QFont&, const QString& Text) const
{
    return m_charWidth * Text.size();
}

double FixedWidthMeasurer::LineHeight(const QFont&) const
{
    return m_lineHeight;
}

double FixedWidthMeasurer::Ascent(const QFont&) const
{
    return m_lineHeight * 0.8;
}

double FixedWidthMeasurer::Padding(const QFont&) const
{
    return m_padding;
}

const TextMeasurer& CurrentTextMeasurer()
{
    return *Installed();
}

std::unique_ptr<TextMeasurer> SetTextMeasurer(std::unique_ptr<TextMeasurer> Measurer)
{
    if (!Measurer)
        Measurer = std::make_unique<QtTextMeasurer>();
    // After the swap the replaced measurer sits in Measurer and goes back to the caller. A null
    // argument is never installed.
    std::swap(Installed(), Measurer);
    return Measurer;
}

ScopedTextMeasurer::ScopedTextMeasurer(std::unique_ptr<TextMeasurer> Measurer)
    : m_previous(SetTextMeasurer(std::move(Measurer)))
{
}

ScopedTextMeasurer::~ScopedTextMeasurer()
{
    SetTextMeasurer(std::move(m_previous));
}

} // namespace ortelan::gfx
