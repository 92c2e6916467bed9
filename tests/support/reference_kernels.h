// A plain per-pixel implementation of the blend modes, written from the
// formulas with no shortcuts and none of the kernels' code, to check the
// kernels against. It computes its divisions and its noise itself, so it
// needs no table; the tables are checked on their own.
#pragma once

#include <cstdint>

#include "blend/blend.h"

namespace reference {

struct SHcl {
    int hue;
    int chroma;
    int luminance;
};

SHcl RgbToHcl(int red, int green, int blue);
void HclToRgb(const SHcl& hcl, int rgb[3]);

// `value` weighted by the ranges for a layer and a canvas pixel of
// `bytesPerPixel` bytes under the given mask and coverage bytes.
int RangeWeight(int bytesPerPixel, const SBlendRanges& ranges, const uint8_t* layer,
                const uint8_t* canvas, int mask, int cov, int value);

// Blends the row as the kernel of `mode` for pixels of `bytesPerPixel`
// (1 or 3) bytes must.
void BlendRow(int mode, int bytesPerPixel, const SBlendRow& row);

} // namespace reference
