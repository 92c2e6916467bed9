// The flattening driver: the canvas and coverage plane on the first layer,
// the choice of the plane that governs each layer, and the hand-over to
// CompositeLayer.
#include "assembly/flatten.h"

#include "assembly/blend_ranges.h"
#include "assembly/combine_mask.h"
#include "assembly/composite_layer.h"

#include <cstring>

namespace {

constexpr uint16_t kDeepestCanvas = 24;

// The canvas (the image's size and depth, black) and its coverage plane;
// the file's palette when it fits a paletted canvas.
KelvorErrorCode CreateCanvas(SFlattenState* state, uint32_t width, uint32_t height,
                             uint16_t depth) {
    const SImageAttributes& attributes = *state->attributes;
    const uint8_t greyscale = attributes.greyscale;
    KelvorErrorCode result =
        CreateDIB(&state->canvas, width, height, depth, greyscale, 0, 0, 0, nullptr);
    if (result != ERR_NONE) {
        return result;
    }
    SetDIBResolution(state->canvas, attributes.resolutionUnit, attributes.resolution);
    result = CreateDIB(&state->coverage, width, height, 8, 1, 0, 0, 0, nullptr);
    if (result != ERR_NONE) {
        return result;
    }
    const SPaletteInfo palette = state->palette;
    if (depth < kDeepestCanvas && !greyscale && palette.entries && palette.count > 0) {
        ApplyPalette(state->canvas, palette.count, palette.entries);
    }
    return ERR_NONE;
}

// Which plane governs the layer's pixels.
enum class MaskChoice {
    Transparency, // the transparency plane alone (none: fully opaque)
    Combined,     // transparency and layer mask together
    Invisible,    // nothing of the layer shows
};

MaskChoice ChooseMask(const SLayerInfo& layer, bool createdCanvas) {
    const bool hasMask = layer.mask != 0;
    const bool hasTransparency = layer.transparency != 0;
    if (!hasMask || layer.maskDisabled == 1 || (createdCanvas && !hasTransparency)) {
        return MaskChoice::Transparency;
    }
    const SRect maskRect = layer.maskRect;
    const RECT rect = ToRECT(maskRect);
    if (IsRectEmpty(&rect) && layer.maskOutsideVisible == 0) {
        return MaskChoice::Invisible;
    }
    return MaskChoice::Combined;
}

KelvorErrorCode PaintLayer(SFlattenState* state, const SLayerInfo& layer, bool createdCanvas) {
    const SRect imageRect = layer.imageRect;
    const SRect maskRect = layer.maskRect;
    const RECT rect = ToRECT(imageRect);
    HGLOBAL plane = layer.transparency;
    HGLOBAL combined = 0;
    switch (ChooseMask(layer, createdCanvas)) {
    case MaskChoice::Invisible:
        return ERR_NONE;
    case MaskChoice::Combined: {
        const KelvorErrorCode result =
            CombineMask(layer.transparency, layer.mask, rect, ToRECT(maskRect),
                        layer.maskOutsideVisible, &combined);
        if (result != ERR_NONE) {
            return result;
        }
        plane = combined;
        break;
    }
    case MaskChoice::Transparency:
        break;
    }
    SBlendRangePair entries[5];
    static_assert(sizeof entries == sizeof layer.blendRanges, "five blend-range entries");
    std::memcpy(entries, layer.blendRanges, sizeof entries);
    SBlendRanges ranges;
    BuildBlendRanges(entries, &ranges);
    const KelvorErrorCode result =
        CompositeLayer(state->canvas, state->coverage, layer.image, plane, layer.opacity,
                       layer.blendMode, rect, &ranges);
    ReleaseBlock(combined);
    return result;
}

KelvorErrorCode Flatten(SFlattenState* state, const SLayerInfo& layer) {
    const SImageAttributes& attributes = *state->attributes;
    const uint32_t width = uint32_t(attributes.width);
    const uint32_t height = uint32_t(attributes.height);
    const uint16_t depth =
        attributes.bitDepth > kDeepestCanvas ? kDeepestCanvas : attributes.bitDepth;
    if (width == 0 || height == 0 || depth == 0) {
        return ERR_BAD_PARAMETER;
    }
    const bool createdCanvas = !state->canvas;
    if (createdCanvas) {
        const KelvorErrorCode result = CreateCanvas(state, width, height, depth);
        if (result != ERR_NONE) {
            return result;
        }
        if (layer.transparency) {
            state->singleLayer = 0;
        }
    } else {
        state->singleLayer = 0;
    }
    const SRect imageRect = layer.imageRect;
    const RECT rect = ToRECT(imageRect);
    if (!layer.image || IsRectEmpty(&rect) || !(layer.flags & kLayerShown)) {
        return ERR_NONE;
    }
    return PaintLayer(state, layer, createdCanvas);
}

} // namespace

KelvorErrorCode FlattenLayer(SFlattenState* state, SLayerInfo* layer) {
    if (!layer) {
        return ERR_BAD_PARAMETER;
    }
    const KelvorErrorCode result =
        state && state->attributes ? Flatten(state, *layer) : ERR_BAD_PARAMETER;
    ReleaseLayerBitmaps(layer);
    return result;
}
