/*
 * Blurs a bitmap in two passes after converting it to Bits24: every row, then every column, is
 * convolved with a one-sided integer kernel through BlurRun, which reuses one scratch buffer. Only
 * the three colour bytes of a pixel change.
 */
#include "GaussianBlur.h"

#include "Rounding.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace ortelan::gfx {
namespace {

// One pass over Count pixels Stride bytes apart, starting at First: each of the three colour bytes is
// blurred with the kernel, reading from a copy of the run so that every tap sees old values.
void BlurRun(std::uint8_t* First, int Count, int Stride, const std::vector<int>& Kernel, std::vector<std::uint8_t>& Old)
{
    Old.resize(static_cast<std::size_t>(Count) * 3);
    for (int i = 0; i < Count; ++i)
        for (int c = 0; c < 3; ++c)
            Old[static_cast<std::size_t>(i) * 3 + c] = First[i * Stride + c];
    // The kernel stores one side only; tap k uses Kernel[|k|].
    const int reach = static_cast<int>(Kernel.size()) - 1;
    for (int i = 0; i < Count; ++i) {
        std::int64_t sum[3] = {0, 0, 0};
        std::int64_t weights = 0;
        for (int k = -reach; k <= reach; ++k) {
            const int j = i + k;
            // Taps outside the run are left out of both sums, so edge pixels are divided by the
            // weights actually used and do not darken.
            if (j < 0 || j >= Count)
                continue;
            const int w = Kernel[static_cast<std::size_t>(std::abs(k))];
            weights += w;
            for (int c = 0; c < 3; ++c)
                sum[c] += std::int64_t(w) * Old[static_cast<std::size_t>(j) * 3 + c];
        }
        for (int c = 0; c < 3; ++c)
            First[i * Stride + c] = static_cast<std::uint8_t>(RoundDiv(sum[c], weights));
    }
}

} // namespace

std::vector<int> GaussianKernel(int Radius)
{
    std::vector<int> kernel;
    if (Radius <= 0)
        return kernel;
    const double sigma = Radius / 2.0;
    // Weights are scaled by 4096 out to three sigma; radius 2 gives sigma 1 and weights 4096,
    // 2484, 554 and so on.
    const int reach = (3 * Radius + 1) / 2; // ceil(1.5 R)
    for (int k = 0; k <= reach; ++k)
        kernel.push_back(static_cast<int>(std::lround(4096.0 * std::exp(-double(k) * k / (2.0 * sigma * sigma)))));
    while (kernel.size() > 1 && kernel.back() == 0)
        kernel.pop_back();
    return kernel;
}

void GaussianBlur(Bitmap& Bmp, int Radius)
{
    // Done before any early return, so every call leaves the bitmap Bits24.
    Bmp.SetFormat(PixelFormat::Bits24);
    const std::vector<int> kernel = GaussianKernel(Radius);
    if (kernel.size() < 2 || Bmp.IsEmpty())
        return;
    const int w = Bmp.Width();
    const int h = Bmp.Height();
    const int bpp = Bitmap::BytesPerPixel();
    std::vector<std::uint8_t> old;
    for (int y = 0; y < h; ++y)
        BlurRun(Bmp.ScanLine(y), w, bpp, kernel, old);
    // The column pass needs a second row to measure the row stride.
    if (h < 2)
        return;
    const int stride = static_cast<int>(Bmp.ScanLine(1) - Bmp.ScanLine(0));
    for (int x = 0; x < w; ++x)
        BlurRun(Bmp.ScanLine(0) + x * bpp, h, stride, kernel, old);
}

} // namespace ortelan::gfx
