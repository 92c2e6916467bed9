/*
 * Paints layers in the order given onto a canvas that starts with zero pixels and zero coverage.
 * Flatten decides which layers paint and which plane of alpha values applies, Combine merges
 * transparency and mask into such a plane, and Paint clips the layer and sends its rows to
 * BlendRow. Coverage builds up across layers and at the end mixes the colours with white.
 */
#include "support/reference_flatten.h"

#include <algorithm>

#include "assembly/blend_ranges.h"
#include "support/reference_kernels.h"

namespace reference {
namespace {

// Rounds the quotient: 126 gives 0, 127 gives 1.
int Div(int x) {
    return (x + 128) / 255;
}

bool Inside(const RECT& r, int64_t x, int64_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Transparency times mask inside the mask rectangle; outside it the
// transparency or nothing. No transparency counts as 255.
std::vector<uint8_t> Combine(const SLayer& layer) {
    const int w = layer.image.width;
    const int h = layer.image.height;
    std::vector<uint8_t> out(size_t(w) * h, 255);
    if (layer.transparency.Present()) {
        out = layer.transparency.bytes;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Layer and mask have separate rectangles, so a pixel goes through canvas coordinates:
            // with the layer's left at 10 and the mask's at 12, x = 5 is canvas column 15 and mask
            // column 3. The 64-bit sums cannot overflow.
            const int64_t cx = int64_t(layer.rect.left) + x;
            const int64_t cy = int64_t(layer.rect.top) + y;
            uint8_t& o = out[size_t(y) * w + x];
            if (Inside(layer.maskRect, cx, cy)) {
                const int64_t mx = cx - layer.maskRect.left;
                const int64_t my = cy - layer.maskRect.top;
                o = uint8_t(Div(o * layer.mask.bytes[size_t(my * layer.mask.width + mx)]));
            } else if (!layer.outsideVisible) {
                o = 0;
            }
        }
    }
    return out;
}

struct SCanvas {
    int width;
    int height;
    int bytes; // per pixel
    // False for paletted canvases, whose pixels are indexes that cannot be mixed, only replaced.
    bool blends;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> coverage;
};

int KernelMode(int mode, int bytes) {
    if (mode > 16 || (bytes == 1 && mode >= 3 && mode <= 6)) {
        return 0; // no kernel at this size: Normal
    }
    return mode;
}

void Paint(SCanvas& canvas, const SLayer& layer, const uint8_t* plane) {
    SBlendRanges ranges;
    BuildBlendRanges(layer.ranges, &ranges);
    const int n = canvas.bytes;
    const int lw = layer.image.width;
    for (int ly = 0; ly < layer.image.height; ++ly) {
        const int64_t cy = int64_t(layer.rect.top) + ly;
        // x0 and x1 are the layer columns that fall on the canvas. A layer 10 wide at left -3 on a
        // canvas 5 wide gives 3 and 8, so five pixels starting at canvas column 0.
        const int64_t x0 = std::max<int64_t>(0, -int64_t(layer.rect.left));
        const int64_t x1 = std::min<int64_t>(lw, int64_t(canvas.width) - layer.rect.left);
        if (cy < 0 || cy >= canvas.height || x0 >= x1) {
            continue;
        }
        // Both positions count pixels; only the pixel arrays multiply them by n, as coverage and
        // plane have one byte per pixel.
        const size_t at = size_t(cy * canvas.width + layer.rect.left + x0);
        const size_t from = size_t(ly) * lw + size_t(x0);
        if (!canvas.blends) {
            for (int64_t i = 0; i < x1 - x0; ++i) {
                const uint8_t m = plane ? plane[from + i] : 255;
                if (m != 0) {
                    canvas.pixels[at + i] = layer.image.bytes[from + i];
                    if (plane) {
                        canvas.coverage[at + i] = m;
                    }
                }
            }
            continue;
        }
        SBlendRow row{};
        row.dst = &canvas.pixels[at * n];
        row.dstCoverage = &canvas.coverage[at];
        row.src = &layer.image.bytes[from * n];
        row.mask = plane ? plane + from : nullptr;
        row.count = int32_t(x1 - x0);
        row.opacity = layer.opacity;
        row.ranges = &ranges;
        // Layer coordinates, not canvas ones, so the Dissolve noise moves with the layer.
        row.srcX = int32_t(x0);
        row.srcY = ly;
        row.xStep = 1;
        BlendRow(KernelMode(layer.mode, n), n, row);
    }
}

} // namespace

SPixels Flatten(int width, int height, int depth, bool greyscale,
                const std::vector<SLayer>& layers) {
    SCanvas canvas{width, height, depth == 24 ? 3 : 1, depth == 24 || greyscale, {}, {}};
    canvas.pixels.assign(size_t(width) * height * canvas.bytes, 0);
    canvas.coverage.assign(size_t(width) * height, 0);
    bool made = false;
    bool single = true;
    for (const SLayer& layer : layers) {
        if (layer.type > 2) {
            continue; // vector and adjustment layers paint nothing
        }
        const bool first = !made;
        // Set before the visibility test below, so a hidden bottom layer still counts as the first
        // one.
        made = true;
        if (!first || layer.transparency.Present()) {
            single = false;
        }
        // Bit 0 of the flags must be set for the layer to paint.
        if (!layer.image.Present() || Empty(layer.rect) || !(layer.flags & 1)) {
            continue;
        }
        // Lives outside the mask branch because `plane` may point into it until Paint returns.
        std::vector<uint8_t> combined;
        const uint8_t* plane =
            layer.transparency.Present() ? layer.transparency.bytes.data() : nullptr;
        // The first layer ignores its mask when it has no transparency.
        if (layer.mask.Present() && !layer.maskDisabled &&
            !(first && !layer.transparency.Present())) {
            // An empty mask rectangle with nothing visible outside it would make the whole plane
            // 0.
            if (Empty(layer.maskRect) && !layer.outsideVisible) {
                continue;
            }
            combined = Combine(layer);
            plane = combined.data();
        }
        Paint(canvas, layer, plane);
    }
    // A lone first layer without transparency skips this and keeps its painted colours, even at
    // low opacity. Otherwise uncovered pixels become 255, and a value of 100 at coverage 128
    // becomes Div(12800 + 32385) = 177.
    if (made && !single && canvas.blends) {
        for (size_t i = 0; i < canvas.coverage.size(); ++i) {
            const int a = canvas.coverage[i];
            for (int c = 0; c < canvas.bytes && a < 255; ++c) {
                uint8_t& p = canvas.pixels[i * canvas.bytes + c];
                p = uint8_t(Div(p * a + 255 * (255 - a)));
            }
        }
    }
    return SPixels{width, height, std::move(canvas.pixels)};
}

} // namespace reference
