// A layer's pixels as the tool hands them on (RGBA rows, the layer mask as
// grey levels), and the parts of the library's flattening that can be
// carried into a layer's own transparency: the layer mask, the blend
// ranges that judge the layer's own pixels, and the scattered pixels of
// Dissolve. Other layered formats keep a layer's pixels and its opacity;
// with these applied, their plain compositing gives our picture.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/qvx/library.h"

// Pixels placed on the canvas: `left`, `top` of the first, rows packed.
struct SPlacedPixels {
    int32_t left = 0;
    int32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 4;      // 4: red, green, blue, alpha; 1: grey levels
    std::vector<uint8_t> bytes; // width x height x channels
};

// Decodes raster layer `index` into `pixels` (RGBA, alpha its transparency
// plane; no pixels for a layer that stores none). GWQVX_OK or the
// library's code.
int DecodeLayerPixels(gwqvx_file* file, uint32_t index, SPlacedPixels* pixels);

// Decodes the whole picture (the stored composite, or the layers
// flattened) into `pixels` as RGBA, opaque.
int DecodePicturePixels(gwqvx_file* file, SPlacedPixels* pixels);

// Decodes the layer mask of layer `index` (grey levels at its rectangle);
// GWQVX_ERR_ABSENT when it has none.
int DecodeLayerMaskPixels(gwqvx_file* file, uint32_t index, SPlacedPixels* mask);

// How the picture's canvas paints its layers.
enum class ECanvasKind {
    kColour,  // 24-bit colour: every blend mode
    kGrey,    // 8-bit grey levels: the modes on one channel
    kIndexed, // palette indices copied where a layer shows, nothing mixed
};
ECanvasKind CanvasKindOf(const gwqvx_info& info);

// Multiplies the layer's alpha by its mask as the flattening does: a mask
// that is absent or disabled changes nothing, nor does the mask of the
// layer that starts the canvas when that layer has no transparency plane;
// outside the mask rectangle the layer shows only when the mask says so.
// `mask` may be null (the layer has none).
void ApplyLayerMask(const gwqvx_layer& layer, const SPlacedPixels* mask, bool startsCanvas,
                    SPlacedPixels* pixels);

// The weights the layer's source blend ranges give its pixels (255: the
// pixel shows fully), as the flattening judges them.
class CSourceRanges {
public:
    CSourceRanges(const gwqvx_layer& layer, ECanvasKind canvas);
    bool Active() const { return m_active; }
    // The weight of the pixel `rgba`.
    uint8_t Weight(const uint8_t* rgba) const;

private:
    bool m_active = false;
    bool m_grey = false;
    bool m_greyRange = false;
    uint8_t m_tables[4][256];
};

// Multiplies the alpha by the source ranges' weights.
void ApplySourceRanges(const CSourceRanges& ranges, SPlacedPixels* pixels);

// For the modes that mix their result by the layer's mask (darken,
// lighten, multiply, screen, overlay, hard light, exclusion, hue,
// saturation, colour): over a covered canvas pixel the flattening weighs a
// mask m twice, moving the canvas by a·m·(1 + a·(1 − m)) of the way (a the
// opacity with the source ranges' weight), where plain compositing moves it
// by the alpha times the opacity. Makes the alpha m·w·(1 + a·(1 − m)), with
// the source ranges' weight w, so that the two agree.
void ApplyMixedMask(const CSourceRanges& ranges, uint8_t opacity, SPlacedPixels* pixels);

// Whether blend mode `mode` is one that ApplyMixedMask is for.
bool MixesByMask(uint32_t mode);

// Dodge, Burn and Difference do not mix their result by the opacity: the
// flattening scales the layer's colour instead (Dodge and Burn by the
// opacity and the alpha, toward black and toward white; Difference by the
// opacity). Makes the colours so scaled, so that plain compositing at full
// opacity paints what the flattening paints over a covered canvas: Dodge
// and Burn become opaque, Difference keeps its alpha as ApplyMixedMask
// makes it. The layer's own colours are then not kept.
void BakeScaledColour(uint32_t mode, const CSourceRanges& ranges, uint8_t opacity,
                      SPlacedPixels* pixels);

// Whether blend mode `mode` is one that BakeScaledColour is for.
bool ScalesColour(uint32_t mode);

// Makes each pixel of a Dissolve layer (alpha already its mask) fully
// shown or fully transparent, as the flattening chooses them with the
// layer's opacity and source ranges, so that plain compositing at full
// opacity paints exactly the pixels the flattening paints.
void BakeDissolve(const CSourceRanges& ranges, uint8_t opacity, SPlacedPixels* pixels);

// Alpha 255 where it is not 0, as an indexed canvas copies a layer.
void MakeAlphaWhole(SPlacedPixels* pixels);

// The weight table of one blend range of bounds b0..b3, as the
// flattening builds it.
void RangeWeightTable(uint8_t table[256], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);

// The threshold of Dissolve at column `x`, row `y` of the layer's own grid.
uint8_t DissolveThreshold(uint32_t x, uint32_t y);
