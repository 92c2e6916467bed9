/*
 * Copies images decoded by the library into packed planes placed on the canvas, then works masks,
 * blend ranges and opacity into their bytes. The decoding functions share TakeImage, which frees
 * the library's image whether or not the copy succeeds. The Apply, Bake and Make functions expect
 * four bytes a pixel with alpha last and edit them in place, so running one twice can count its
 * effect twice. CSourceRanges turns a layer's range bounds into lookup tables through
 * RangeWeightTable, and the pixel functions ask it for a weight by colour.
 */
#include "tools/qvx/layer_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Division by 255 as the flattening rounds it.
inline uint8_t Div255(uint32_t x) {
    // Adding 128 makes the division round: a product of 126 gives 0, 127 gives 1, and 255 * 255
    // gives 255, so full weight leaves a byte unchanged.
    return uint8_t((x + 128) / 255);
}

// Copies a decoded image into `pixels`; the library's image is freed.
int TakeImage(gwqvx_image* image, uint32_t channels, SPlacedPixels* pixels) {
    pixels->left = image->left;
    pixels->top = image->top;
    // An image without pixels gets zero size, which leaves the byte vector empty and the copy loop
    // idle.
    pixels->width = image->pixels ? uint32_t(image->width) : 0;
    pixels->height = image->pixels ? uint32_t(image->height) : 0;
    pixels->channels = channels;
    try {
        pixels->bytes.resize(size_t(pixels->width) * pixels->height * channels);
    } catch (const std::bad_alloc&) {
        gwqvx_image_free(image);
        return GWQVX_ERR_OUT_OF_MEMORY;
    }
    const size_t rowBytes = size_t(pixels->width) * channels;
    for (uint32_t y = 0; y < pixels->height; ++y) {
        // Rows are copied one by one because the library's stride may exceed the row's bytes,
        // while the copy has no padding.
        std::memcpy(pixels->bytes.data() + y * rowBytes, image->pixels + y * image->stride,
                    rowBytes);
    }
    gwqvx_image_free(image);
    return GWQVX_OK;
}

// The noise that chooses Dissolve's pixels: the first 16384 numbers of the
// classic linear congruential generator seeded with 1, each modulo 254.
struct SNoise {
    uint8_t table[128][128];
    SNoise() {
        uint32_t state = 1;
        for (auto& row : table) {
            for (uint8_t& entry : row) {
                state = state * 214013u + 2531011u;
                // The first state is 2745024, whose upper half is 41, so the first entry is 41.
                // Entries run from 0 to 253.
                entry = uint8_t(((state >> 16) & 0x7FFF) % 254);
            }
        }
    }
};

// Bounds of 0, 0, 255, 255 give each value full weight, so such a range needs no table.
bool IsFull(const uint8_t bounds[4]) {
    return bounds[0] == 0 && bounds[1] == 0 && bounds[2] == 255 && bounds[3] == 255;
}

} // namespace

int DecodeLayerPixels(gwqvx_file* file, uint32_t index, SPlacedPixels* pixels) {
    gwqvx_image image = GWQVX_IMAGE_INIT;
    const int status = gwqvx_decode_layer(file, index, GWQVX_FORMAT_RGBA8, &image);
    if (status == GWQVX_ERR_ABSENT) {
        *pixels = SPlacedPixels(); // a layer that stores no pixels
        return GWQVX_OK;
    }
    return status == GWQVX_OK ? TakeImage(&image, 4, pixels) : status;
}

int DecodePicturePixels(gwqvx_file* file, SPlacedPixels* pixels) {
    gwqvx_image image = GWQVX_IMAGE_INIT;
    const int status = gwqvx_decode(file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image);
    // Unlike a layer without pixels, an absent picture is passed on as a failure status.
    return status == GWQVX_OK ? TakeImage(&image, 4, pixels) : status;
}

int DecodeLayerMaskPixels(gwqvx_file* file, uint32_t index, SPlacedPixels* mask) {
    gwqvx_image image = GWQVX_IMAGE_INIT;
    const int status = gwqvx_decode_layer_mask(file, index, &image);
    return status == GWQVX_OK ? TakeImage(&image, 1, mask) : status;
}

ECanvasKind CanvasKindOf(const gwqvx_info& info) {
    // The grey model is tested before the depth, so a grey file counts as grey at whatever depth
    // it has.
    if (info.colour_model == GWQVX_COLOUR_GREY) {
        return ECanvasKind::kGrey;
    }
    return info.depth >= 24 ? ECanvasKind::kColour : ECanvasKind::kIndexed;
}

void ApplyLayerMask(const gwqvx_layer& layer, const SPlacedPixels* mask, bool startsCanvas,
                    SPlacedPixels* pixels) {
    // The layer that starts the canvas takes its mask only if it has transparency.
    if (!mask || !layer.has_mask || layer.mask_disabled ||
        (startsCanvas && !layer.has_transparency)) {
        return;
    }
    const gwqvx_rect& rect = layer.mask_rect;
    const bool emptyRect = rect.right <= rect.left || rect.bottom <= rect.top;
    // The mask's pixels that count: those of its plane inside its rectangle.
    const int64_t maskLeft = std::max<int64_t>(rect.left, mask->left);
    const int64_t maskTop = std::max<int64_t>(rect.top, mask->top);
    const int64_t maskRight = std::min<int64_t>(rect.right, int64_t(mask->left) + mask->width);
    const int64_t maskBottom = std::min<int64_t>(rect.bottom, int64_t(mask->top) + mask->height);
    for (uint32_t y = 0; y < pixels->height; ++y) {
        const int64_t cy = int64_t(pixels->top) + y;
        uint8_t* alpha = pixels->bytes.data() + size_t(y) * pixels->width * 4 + 3;
        for (uint32_t x = 0; x < pixels->width; ++x, alpha += 4) {
            const int64_t cx = int64_t(pixels->left) + x;
            if (!emptyRect && cx >= maskLeft && cx < maskRight && cy >= maskTop &&
                cy < maskBottom) {
                // The rectangle was clipped to the mask's plane above, so both offsets are within
                // its bytes.
                const uint8_t k =
                    mask->bytes[size_t(cy - mask->top) * mask->width + size_t(cx - mask->left)];
                *alpha = Div255(uint32_t(*alpha) * k);
            } else if (!layer.mask_outside_visible) {
                *alpha = 0;
            }
        }
    }
}

CSourceRanges::CSourceRanges(const gwqvx_layer& layer, ECanvasKind canvas)
    : m_grey(canvas == ECanvasKind::kGrey) {
    // A weight of 255 changes nothing, so channels whose range is full or not read can stay in the
    // product.
    std::memset(m_tables, 255, sizeof m_tables);
    if (layer.blend_range_count == 0 || canvas == ECanvasKind::kIndexed) {
        return;
    }
    for (int k = 0; k < 4; ++k) {
        const uint8_t* b = layer.blend_ranges[k].source;
        if (IsFull(b)) {
            continue;
        }
        RangeWeightTable(m_tables[k], b[0], b[1], b[2], b[3]);
        // A grey canvas judges its one value by the red channel's range.
        m_active = m_active || !m_grey || k == 1;
        // Range 0 judges brightness and ranges 1 to 3 judge red, green and blue. On a grey canvas
        // range 0 does not make the object active.
        m_greyRange = m_greyRange || k == 0;
    }
}

uint8_t CSourceRanges::Weight(const uint8_t* rgba) const {
    if (!m_active) {
        return 255;
    }
    if (m_grey) {
        return m_tables[1][rgba[0]];
    }
    uint32_t w = 255;
    if (m_greyRange) {
        // The factors add up to 100, so the index stays within 0 to 255; pure red looks up entry
        // 76.
        w = m_tables[0][(rgba[0] * 30 + rgba[1] * 59 + rgba[2] * 11) / 100];
    }
    w = Div255(w * m_tables[1][rgba[0]]);
    w = Div255(w * m_tables[2][rgba[1]]);
    w = Div255(w * m_tables[3][rgba[2]]);
    return uint8_t(w);
}

void ApplySourceRanges(const CSourceRanges& ranges, SPlacedPixels* pixels) {
    if (!ranges.Active()) {
        return;
    }
    // Comparing i + 3 with the size, rather than i with size - 3, keeps the unsigned arithmetic
    // from wrapping on an empty plane.
    for (size_t i = 0; i + 3 < pixels->bytes.size(); i += 4) {
        uint8_t* pixel = pixels->bytes.data() + i;
        if (pixel[3] != 0) {
            pixel[3] = Div255(uint32_t(pixel[3]) * ranges.Weight(pixel));
        }
    }
}

// These modes and those of ScalesColour do not overlap: mode 13 is left out here although
// BakeScaledColour also ends it with ApplyMixedMask.
bool MixesByMask(uint32_t mode) {
    switch (mode) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 10: case 11: case 16:
        return true;
    default:
        return false;
    }
}

void ApplyMixedMask(const CSourceRanges& ranges, uint8_t opacity, SPlacedPixels* pixels) {
    for (size_t i = 0; i + 3 < pixels->bytes.size(); i += 4) {
        uint8_t* pixel = pixels->bytes.data() + i;
        const double m = pixel[3] / 255.0;
        const double w = ranges.Active() && pixel[3] != 0 ? ranges.Weight(pixel) / 255.0 : 1.0;
        const double a = opacity / 255.0 * w;
        // Raises partly covered pixels the more, the higher the opacity, and leaves alpha 0 and,
        // at full weight, 255 as they are. With full weight and opacity 255, alpha 128 becomes
        // 192; with opacity 0 it stays 128. The opacity is not otherwise multiplied in.
        const double alpha = m * w * (1 + a * (1 - m));
        pixel[3] = uint8_t(std::lround(std::min(alpha, 1.0) * 255));
    }
}

bool ScalesColour(uint32_t mode) {
    return mode == 13 || mode == 14 || mode == 15;
}

void BakeScaledColour(uint32_t mode, const CSourceRanges& ranges, uint8_t opacity,
                      SPlacedPixels* pixels) {
    constexpr uint32_t kDifference = 13;
    constexpr uint32_t kBurn = 15;
    if (mode == kDifference) {
        for (size_t i = 0; i + 3 < pixels->bytes.size(); i += 4) {
            uint8_t* pixel = pixels->bytes.data() + i;
            // The weight is looked up before the loop below changes the colour it depends on. A
            // transparent pixel takes the opacity alone.
            const uint32_t a = pixel[3] != 0 && ranges.Active()
                                   ? Div255(uint32_t(opacity) * ranges.Weight(pixel))
                                   : opacity;
            for (int c = 0; c < 3; ++c) {
                pixel[c] = Div255(pixel[c] * a);
            }
        }
        ApplyMixedMask(ranges, opacity, pixels);
        return;
    }
    for (size_t i = 0; i + 3 < pixels->bytes.size(); i += 4) {
        uint8_t* pixel = pixels->bytes.data() + i;
        uint32_t a = opacity;
        if (pixel[3] != 0 && ranges.Active()) {
            a = Div255(a * ranges.Weight(pixel));
        }
        // Opacity, range weight and the pixel's own alpha become one factor that moves the colour
        // toward white for mode 15 and toward black for the others. With a factor of 128, a
        // channel of 55 becomes 155 in mode 15 and 28 otherwise.
        const uint32_t alpha = Div255(a * pixel[3]);
        for (int c = 0; c < 3; ++c) {
            pixel[c] = mode == kBurn ? uint8_t(255 - Div255((255u - pixel[c]) * alpha))
                                     : Div255(pixel[c] * alpha);
        }
        // The coverage now sits in the colour, so alpha becomes full even where it was 0; such
        // pixels hold pure white or black.
        pixel[3] = 255;
    }
}

void BakeDissolve(const CSourceRanges& ranges, uint8_t opacity, SPlacedPixels* pixels) {
    for (uint32_t y = 0; y < pixels->height; ++y) {
        uint8_t* pixel = pixels->bytes.data() + size_t(y) * pixels->width * 4;
        for (uint32_t x = 0; x < pixels->width; ++x, pixel += 4) {
            uint32_t alpha = Div255(uint32_t(pixel[3]) * opacity);
            if (alpha != 0 && ranges.Active()) {
                alpha = Div255(alpha * ranges.Weight(pixel));
            }
            // Zero is tested apart because the noise itself can be 0. At the plane's first pixel
            // the threshold is 41, so alpha 40 vanishes and 41 turns opaque. Positions count from
            // the plane's corner, not the canvas's.
            pixel[3] = alpha != 0 && alpha >= DissolveThreshold(x, y) ? 255 : 0;
        }
    }
}

// Any coverage at all becomes full: alpha 1 gives 255 and only 0 stays 0.
void MakeAlphaWhole(SPlacedPixels* pixels) {
    for (size_t i = 3; i < pixels->bytes.size(); i += 4) {
        pixels->bytes[i] = pixels->bytes[i] != 0 ? 255 : 0;
    }
}

uint8_t DissolveThreshold(uint32_t x, uint32_t y) {
    // The table is filled on the first call and shared afterwards; its pattern repeats every 128
    // pixels both ways.
    static const SNoise noise;
    return noise.table[y % 128][x % 128];
}

// Fills the table with a ramp up from b0 to b1 and a ramp down from b2 to b3, walking `at` once
// from 0 to 255 while `h` holds the current percentage. Bounds 100, 103, 255, 255 give 0 below
// 100, then 63, 127, 191, and 255 from 103 on.
void RangeWeightTable(uint8_t table[256], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    // Weights are worked out in percent and turned into bytes with a factor
    // a hair above 2.55, so that 100 percent gives 255.
    const auto value = [](double percent) {
        const double byte = std::trunc(percent * 2.5500000001000003);
        return uint8_t(byte >= 255 ? 255 : byte > 0 ? byte : 0);
    };
    const auto put = [table](int64_t at, uint8_t entry) {
        if (at >= 0 && at < 256) {
            table[at] = entry;
        }
    };
    // Slopes in percent per value. Equal bounds would divide by zero, so they get a huge slope
    // that reaches its limit in one step.
    const double t = b1 != b0 ? 100.0 / (double(b1) + 1 - b0) : 2147483647.0;
    const double u = b2 != b3 ? 100.0 / (double(b2) - b3) : -2147483647.0;
    // Where the two ramps' lines cross, and how high. A crossing between 0 and 100 percent means
    // the ramps meet before full weight, so the table peaks there: bounds 0, 99, 0, 100 meet at 50
    // with 50 percent, and no entry exceeds 127.
    const double w = (t * b0 - u * b3) / (t - u);
    const double peak = t * (w - b0);
    const bool risingFirst = b0 <= b3;
    double h = risingFirst ? 0 : 100;
    double cap = 100, o, m, l, g;
    if (peak >= 0 && peak <= 100) {
        cap = peak;
        o = b0;
        m = l = std::trunc(w + 0.5);
        g = b3;
    } else if (risingFirst) {
        o = b0, m = b1, l = b2, g = b3;
    } else {
        // With b0 above b3 the table starts at full weight, falls, stays low and rises again.
        // Bounds 200, 203, 50, 53 give 255 up to 50, zero from 54 to 199, and 255 again from 203.
        o = b2, m = b3, l = b0, g = b1;
    }
    int64_t at = int64_t(std::trunc(o));
    for (int64_t i = 0; i < at && i < 256; ++i) {
        table[i] = value(h);
    }
    if (risingFirst) {
        for (; at < int64_t(std::trunc(m)) && at < 256; ++at) {
            h = std::min(h + t, cap);
            put(at, value(h));
        }
        h = std::min(h + t, cap);
    } else {
        // The divisor is minus the number of entries in the ramp, so the step is negative and the
        // entry at m still has some weight.
        const double step = o - m - 1 != 0 ? h / (o - m - 1) : -h;
        for (; at <= int64_t(std::trunc(m)) && at < 256; ++at) {
            put(at, value(h));
            h = std::max(h + step, 0.0);
        }
    }
    // Between the ramps the percentage is held, at the cap or at the low end.
    if (l > double(at)) {
        const int64_t count = int64_t(std::trunc(l - double(at)));
        for (int64_t i = 0; i < count; ++i) {
            put(at + i, value(h));
        }
        at = int64_t(std::trunc(l));
    }
    if (risingFirst) {
        // Bounds 0, 0, 200, 203 give a step of -25: entries 200 to 203 are 255, 191, 127 and 63,
        // and 204 is 0.
        const double step = l - g - 1 != 0 ? h / (l - g - 1) : -h;
        if (l == g && g < 255) {
            g = g + 1;
        }
        for (; at <= int64_t(std::trunc(g)) && at < 256; ++at) {
            put(at, value(h));
            h = std::max(h + step, 0.0);
        }
    } else {
        for (; at < int64_t(std::trunc(g)) && at < 256; ++at) {
            h = std::min(h + t, cap);
            put(at, value(h));
        }
        h = std::min(h + t, cap);
    }
    // What is left above the second ramp keeps the percentage that ramp ended with.
    for (; at < 256; ++at) {
        put(at, value(h));
    }
}
