#pragma once
// Gaussian blur of a 24-bit bitmap, in place: the platform's blur unit that the glow text and the
// skinned dialog form use.
//
// The kernel for a radius R (pixels) has sigma = R / 2 and reaches ceil(1.5 R) pixels to each side; its
// weights are w(k) = Round(4096 * exp(-k^2 / (2 sigma^2))), so radius 1 gives 1, 554, 4096, 554, 1. The
// blur runs along the rows, then along the columns; every pass gives each byte Round(sum(w * c) / sum(w))
// over the taps that lie inside the bitmap, so a flat picture stays exactly flat.
#include "Bitmap.h"

#include <vector>

namespace ortelan::gfx {

// The weights from the centre outwards: [w(0), w(1), ...]. Empty for Radius <= 0.
[[nodiscard]] std::vector<int> GaussianKernel(int Radius);

// Bmp becomes 24-bit; Radius <= 0 changes nothing else.
void GaussianBlur(Bitmap& Bmp, int Radius);

} // namespace ortelan::gfx
