// Dissolve: each layer pixel replaces the canvas pixel whole, or not at
// all, by comparing its alpha with a threshold from the noise tile at the
// pixel's place in the layer's own grid.
#include "blend/blend_kernels.h"
#include "blend/blend_row.h"

namespace {

using namespace blend_detail;

struct CDissolve {
    template <int N, class W>
    static void Pixel(const SRowParams& params, const W& weight, uint8_t* dst, const uint8_t* src,
                      const uint8_t* mask, uint8_t* coverage, size_t index) {
        const uint32_t alpha = MaskFirstAlpha(params, weight, dst, src, mask, coverage);
        // The column counter runs modulo 2^32, a multiple of the tile
        // width, so masking gives the tile column even for a negative start.
        const uint32_t column = params.srcX + static_cast<uint32_t>(index) * params.xStep;
        const uint32_t threshold = NoiseTable[params.srcY & 127][column & 127];
        if (alpha != 0 && alpha >= threshold) {
            CopyPixel<N>(dst, src);
            WriteCoverage(params, coverage, 255);
        }
    }
};

} // namespace

GWQVX_BLEND_KERNELS(Dissolve, CDissolve)
