#pragma once
// The one place where text is measured. Every width, height and character position of the program
// comes from the measurer installed here, so tests can swap in FixedWidthMeasurer and get exact numbers.
// The measurer gives plain advances; the padding that the string-layout routine adds around every line
// is Padding(), applied only by that routine (TextLayout.h).
#include <QFont>
#include <QString>

#include <memory>

namespace ortelan::gfx {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Advance width of Text on one line, trailing blanks included.
    [[nodiscard]] virtual double Advance(const QFont& Font, const QString& Text) const = 0;
    // Height of one line (ascent + descent).
    [[nodiscard]] virtual double LineHeight(const QFont& Font) const = 0;
    // Distance from a line's top to its baseline.
    [[nodiscard]] virtual double Ascent(const QFont& Font) const = 0;
    // Blank added on each side of every measured and drawn line: about 1/6 of the em.
    [[nodiscard]] virtual double Padding(const QFont& Font) const;
};

// Measures with Qt's font metrics (the real fonts).
class QtTextMeasurer final : public TextMeasurer {
public:
    [[nodiscard]] double Advance(const QFont& Font, const QString& Text) const override;
    [[nodiscard]] double LineHeight(const QFont& Font) const override;
    [[nodiscard]] double Ascent(const QFont& Font) const override;
};

// Every character is CharWidth wide, every line LineHeightPx high and padded by PaddingPx on each
// side, whatever the font: for tests that compute expected geometry by hand.
class FixedWidthMeasurer final : public TextMeasurer {
public:
    explicit FixedWidthMeasurer(double CharWidth = 8.0, double LineHeightPx = 16.0, double PaddingPx = 2.0)
        : m_charWidth(CharWidth), m_lineHeight(LineHeightPx), m_padding(PaddingPx) {}
    [[nodiscard]] double Advance(const QFont& Font, const QString& Text) const override;
    [[nodiscard]] double LineHeight(const QFont& Font) const override;
    [[nodiscard]] double Ascent(const QFont& Font) const override;
    [[nodiscard]] double Padding(const QFont& Font) const override;

private:
    double m_charWidth;
    double m_lineHeight;
    double m_padding;
};

// The installed measurer (a QtTextMeasurer until one is set).
[[nodiscard]] const TextMeasurer& CurrentTextMeasurer();

// Installs Measurer (nullptr puts the Qt one back) and returns the one it replaces.
std::unique_ptr<TextMeasurer> SetTextMeasurer(std::unique_ptr<TextMeasurer> Measurer);

// Installs a measurer for the life of the scope and puts the previous one back, for tests.
class ScopedTextMeasurer {
public:
    explicit ScopedTextMeasurer(std::unique_ptr<TextMeasurer> Measurer);
    ~ScopedTextMeasurer();
    ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
    ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

private:
    std::unique_ptr<TextMeasurer> m_previous;
};

} // namespace ortelan::gfx
