#pragma once
// The set-up of a graphics object that a widget makes on its own bitmap to paint: the toolkit's text
// rendering hint, anti-aliased shapes, pixels as the page unit.
#include "toolkit/RgnBitmap.h"

#include "foundation/GDIP_Ext.h"

namespace ortelan {

inline void SetUpWidgetGraphics(gfx::Graphics& G)
{
    G.SetTextRenderingHint(RgnTextRenderingHint);
    G.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
    G.SetPageUnit(DefaultPageUnit);
}

} // namespace ortelan
