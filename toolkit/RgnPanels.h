#pragma once
// Passive containers: a rounded panel with a fill and an outline, and a group box, a panel with a
// caption tab along its top edge. They take no keyboard input; their mouse behaviour is the container's.
#include "toolkit/RgnContainer.h"

#include <cstdint>

namespace ortelan {

class TRgnPanel : public TRgnContainer {
public:
    std::uint16_t RoundX = 0; // painted corner radii; 5 after Init
    std::uint16_t RoundY = 0;

    // Outline colour; 0 (none) after Init.
    [[nodiscard]] ARGB BorderColor() const { return FBorderColor; }
    void SetBorderColor(ARGB Value); // then Paint

    // The rounded body in Color with its outline, then the children. Alpha is not applied.
    void Paint() override;

protected:
    // A rounded hit region with corner ellipses 4 x 4.
    TRgnPanel(int AWidth, int AHeight);
    void Init() override;

    // The body alone, on an open graphics object of the bitmap.
    void PaintBody(gfx::Graphics& G) const;

private:
    ARGB FBorderColor = 0;
};

class TRgnGroupBox : public TRgnPanel {
public:
    [[nodiscard]] const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value); // then Paint

    // The panel, then a tab in BorderColor as high as one line of the font plus 6 pixels, holding the
    // caption; the children lie over both.
    void Paint() override;

protected:
    using TRgnPanel::TRgnPanel;

private:
    QString FCaption;
};

} // namespace ortelan
