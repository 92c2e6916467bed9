// The flattening driver: the canvas and coverage plane on the first layer,
// the choice of the plane that governs each layer, and the hand-over to
// CompositeLayer.
#include "assembly/flatten.h"

#include "assembly/blend_ranges.h"
#include "assembly/combine_mask.h"
#include "assembly/composite_layer.h"
#include "blend/blend_weights.h"
#include "platform/thread_pool.h"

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
                       layer.blendMode, rect, &ranges, state->threads, state->decodePath);
    ReleaseBlock(combined);
    return result;
}

// Whether `dib` is a 24-bit bitmap of exactly the block, header and rows
// CreateDIB makes for a `width` x `height` canvas (its resolution aside).
bool IsCanvasShaped(HGLOBAL dib, uint32_t width, uint32_t height) {
    if (GlobalSize(dib) != DibBlockBytes(width, height, 24)) {
        return false;
    }
    const CLockedDib view(dib);
    if (!view.Valid()) {
        return false;
    }
    SDibHeader header;
    std::memcpy(&header, view.View().block, sizeof header);
    return header.biSize == kDibHeaderBytes && uint32_t(header.biWidth) == width &&
           uint32_t(header.biHeight) == height && header.biPlanes == 1 && header.biBitCount == 24 &&
           header.biCompression == 0 && header.biSizeImage == DibStride(width, 24) * height &&
           header.biClrUsed == 0 && header.biClrImportant == 0;
}

// Whether painting the layer onto the new, black and uncovered 24-bit colour
// canvas can be skipped by taking its bitmaps as canvas and coverage: a shown
// Normal layer at full opacity, without active blend ranges or a combined
// mask, that fills the canvas exactly, with a transparency plane (or none)
// of its own size.
bool CanTakeAsCanvas(const SLayerInfo& layer, const SImageAttributes& attributes, uint32_t width,
                     uint32_t height, uint16_t depth, EDecodePath path) {
    const SRect imageRect = layer.imageRect;
    if (path != EDecodePath::kFast || depth != 24 || attributes.greyscale != 0 || width > 0xFFFF ||
        height > 0xFFFF || layer.blendMode != BlendNormal || layer.opacity != 255 || !layer.image ||
        !(layer.flags & kLayerShown) || imageRect.left != 0 || imageRect.top != 0 ||
        uint32_t(imageRect.right) != width || uint32_t(imageRect.bottom) != height ||
        ChooseMask(layer, true) != MaskChoice::Transparency) {
        return false;
    }
    SBlendRangePair entries[5];
    std::memcpy(entries, layer.blendRanges, sizeof entries);
    SBlendRanges ranges;
    BuildBlendRanges(entries, &ranges);
    if (blend_detail::RangesActive(&ranges) || !IsCanvasShaped(layer.image, width, height)) {
        return false;
    }
    if (!layer.transparency) {
        return true;
    }
    const CLockedDib plane(layer.transparency);
    return IsPlane(plane) && plane.View().width == width && plane.View().height == height;
}

// Whether none of the 16 alpha bytes at `alpha` is clear.
bool NoneClear(const uint8_t* alpha) {
    uint8_t all = 255;
    for (int i = 0; i < 16; ++i) {
        all = alpha[i] ? all : 0;
    }
    return all != 0;
}

// Zeroes the rows' padding of a 24-bit canvas.
void ClearPadding(const SDibView& canvas) {
    const uint64_t used = uint64_t(canvas.width) * 3;
    for (uint32_t y = 0; y < canvas.height; ++y) {
        std::memset(canvas.Row(y) + used, 0, size_t(canvas.stride - used));
    }
}

// Makes the canvas black where its coverage plane is clear, as painting
// the first layer onto a new canvas would have left it; a large canvas in
// bands of rows on up to `threads` threads.
void ClearUncovered(const SDibView& canvas, const SDibView& plane, uint32_t threads) {
    const bool large = uint64_t(canvas.width) * canvas.height >= ThreadedPixels();
    ForEachRowInBands(0, canvas.height, large ? UsableThreads(threads) : 1, [&](int64_t r) {
        const uint32_t y = uint32_t(r);
        uint8_t* row = canvas.Row(y);
        const uint8_t* alpha = plane.Row(y);
        uint32_t x = 0;
        for (; canvas.width - x >= 16; x += 16) {
            if (NoneClear(alpha + x)) {
                continue;
            }
            for (uint32_t i = x; i < x + 16; ++i) {
                if (alpha[i] == 0) {
                    std::memset(row + 3 * i, 0, 3);
                }
            }
        }
        for (; x < canvas.width; ++x) {
            if (alpha[x] == 0) {
                std::memset(row + 3 * x, 0, 3);
            }
        }
    });
}

// The first layer taken as the canvas (see CanTakeAsCanvas): over an
// uncovered canvas a Normal layer at full opacity leaves its own colour
// wherever its alpha is above 0 and makes the coverage its alpha, so the
// result is the layer's bitmap with the clear pixels black, and its
// transparency plane (or an opaque plane). Saves a canvas, a plane and a
// pass over every pixel. The clear pixels are made black only if a second
// layer comes (clearPending): the mix with white at the end hides them.
KelvorErrorCode TakeAsCanvas(SFlattenState* state, SLayerInfo* layer) {
    const SImageAttributes& attributes = *state->attributes;
    const bool hasTransparency = layer->transparency != 0;
    HGLOBAL coverage = layer->transparency;
    if (!hasTransparency) {
        const KelvorErrorCode result =
            CreateDIB(&coverage, uint32_t(attributes.width), uint32_t(attributes.height), 8, 1, 0,
                      0, 0, nullptr);
        if (result != ERR_NONE) {
            return result;
        }
        const CLockedDib plane(coverage);
        std::memset(plane.View().pixels, 255, size_t(plane.View().stride * plane.View().height));
    }
    state->canvas = layer->image;
    state->coverage = coverage;
    layer->image = 0;
    layer->transparency = 0;
    {
        const CLockedDib canvas(state->canvas);
        const CLockedDib plane(coverage);
        SDibHeader header;
        std::memcpy(&header, canvas.View().block, sizeof header);
        header.biXPelsPerMeter = 0;
        header.biYPelsPerMeter = 0;
        std::memcpy(canvas.View().block, &header, sizeof header);
        ClearPadding(canvas.View());
    }
    state->clearPending = hasTransparency ? 1 : 0;
    SetDIBResolution(state->canvas, attributes.resolutionUnit, attributes.resolution);
    return ERR_NONE;
}

KelvorErrorCode Flatten(SFlattenState* state, SLayerInfo* layerInfo) {
    const SLayerInfo& layer = *layerInfo;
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
        const bool hasTransparency = layer.transparency != 0;
        const bool taken =
            CanTakeAsCanvas(layer, attributes, width, height, depth, state->decodePath);
        const KelvorErrorCode result =
            taken ? TakeAsCanvas(state, layerInfo) : CreateCanvas(state, width, height, depth);
        if (result != ERR_NONE) {
            return result;
        }
        if (hasTransparency) {
            state->singleLayer = 0;
        }
        if (taken) {
            return ERR_NONE;
        }
    } else {
        state->singleLayer = 0;
        if (state->clearPending) {
            const CLockedDib canvas(state->canvas);
            const CLockedDib plane(state->coverage);
            ClearUncovered(canvas.View(), plane.View(), state->threads);
            state->clearPending = 0;
        }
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
        state && state->attributes ? Flatten(state, layer) : ERR_BAD_PARAMETER;
    ReleaseLayerBitmaps(layer);
    return result;
}
