#pragma once
// The set-up of a graphics object that a widget makes on its own bitmap to paint: the toolkit's text
// rendering hint, anti-aliased shapes, pixels as the page unit.
#include "toolkit/RgnBitmap.h"

#include "foundation/GDIP_Ext.h"

#include <functional>
#include <memory>

namespace ortelan {

inline void SetUpWidgetGraphics(gfx::Graphics& G)
{
    G.SetTextRenderingHint(RgnTextRenderingHint);
    G.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
    G.SetPageUnit(DefaultPageUnit);
}

// A square transparent picture of Side pixels, drawn by Draw with the widgets' set-up: the glyphs that
// every widget of a kind shares, each drawn once (the close button's cross, the check box's tick).
inline std::unique_ptr<gfx::Bitmap> DrawGlyph(int Side, const std::function<void(gfx::Graphics&)>& Draw)
{
    auto glyph = std::make_unique<gfx::Bitmap>(Side, Side, gfx::PixelFormat::Bits32);
    glyph->Clear(0);
    {
        gfx::Graphics g(*glyph);
        SetUpWidgetGraphics(g);
        Draw(g);
    }
    return glyph;
}

} // namespace ortelan
