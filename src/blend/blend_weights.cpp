/*
 * Weighs a single pixel's value outside a row loop; the two ranged forms build a policy per call
 * and read Div255Table, so BuildBlendTables must have run.
 */
#include "blend/blend_weights.h"
#include "blend/blend.h"

uint8_t BlendRangeWeight1(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                          const uint8_t* mask, const uint8_t* coverage, const SBlendRanges* ranges,
                          uint32_t value) {
    // A full-table scan could read 512 entries to save two lookups.
    const blend_detail::TWeightRanged<1> weight(ranges, /*skipFullTables=*/false);
    return static_cast<uint8_t>(weight(layerPixel, canvasPixel, mask, coverage, value));
}

uint8_t BlendRangeWeight3(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                          const uint8_t* mask, const uint8_t* coverage, const SBlendRanges* ranges,
                          uint32_t value) {
    // This constructor reads srcOff and dstOff, so ranges must be non-null even under zero mask
    // and coverage.
    const blend_detail::TWeightRanged<3> weight(ranges, /*skipFullTables=*/false);
    return static_cast<uint8_t>(weight(layerPixel, canvasPixel, mask, coverage, value));
}

uint8_t BlendRangeWeightOff(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                            const SBlendRanges*, uint32_t value) {
    // No table is read, so null ranges work here.
    return static_cast<uint8_t>(value);
}
