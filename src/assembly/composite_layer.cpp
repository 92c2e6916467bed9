/*
 * Paints one layer in three stages: CompositeLayer locks and checks the bitmaps, FindRegion
 * reduces the placement to one clipped region, and Blend or Copy walks that region row by row.
 * Both painters take their row pointers from RowsAt and check no bounds, so memory access rests on
 * the clipping in FindRegion. Blend hands each row to a kernel and may spread rows over threads;
 * Copy moves palette indices on the calling thread.
 */
#include "assembly/composite_layer.h"

#include <algorithm>
#include <cstring>

#include "platform/dib.h"
#include "platform/thread_pool.h"

namespace {

// The painted region: its top-left on the canvas, in the layer and in the
// mask, and its size; nothing is painted when the size is not positive.
struct SRegion {
    // Signed, because a layer may begin left of or above the canvas; after clipping, the starts of
    // a region with a positive size are not negative.
    int64_t dx, dy;
    int64_t sx, sy;
    int64_t mx, my;
    int64_t width, height;
};

// Keeps the run [d, d + length) inside [0, limit) and moves the layer and
// mask starts by what is cut off at the low end.
void ClipAxis(int64_t& d, int64_t& s, int64_t& m, int64_t& length, int64_t limit) {
    // The high end is cut first, while d is still the original start. With d = -3, length 10 and
    // limit 5, length becomes 8; the low cut then moves s and m up by 3 and leaves length 5 at d =
    // 0. A run wholly outside ends with a length of 0 or less.
    if (d + length > limit) {
        length = limit - d;
    }
    if (d < 0) {
        s -= d;
        m -= d;
        length += d;
        d = 0;
    }
}

KelvorErrorCode FindRegion(const SDibView& canvas, const SDibView& layer, const SDibView* mask,
                           const SDibView* coverage, const RECT& rect, SRegion* region) {
    // Without a mask the canvas's size stands in, so a layer of another size passes through all
    // the branches below and keeps its own size.
    const int64_t maskWidth = mask ? mask->width : canvas.width;
    const int64_t maskHeight = mask ? mask->height : canvas.height;
    // Only the corner of rect is used; the size comes from the bitmaps.
    SRegion r{rect.left, rect.top, 0, 0, 0, 0, layer.width, layer.height};
    if (layer.width == maskWidth && layer.height == maskHeight) {
        // The usual case: the mask is the layer's own.
    } else if (layer.width == canvas.width && layer.height == canvas.height) {
        // The layer's pixels are read at the canvas position they land on. A negative corner is
        // put right by ClipAxis, which raises sx and dx by the same amount.
        r.sx = rect.left;
        r.sy = rect.top;
        r.width = maskWidth;
        r.height = maskHeight;
    } else if (mask) {
        return ERR_BAD_PARAMETER;
    }
    ClipAxis(r.dx, r.sx, r.mx, r.width, canvas.width);
    ClipAxis(r.dy, r.sy, r.my, r.height, canvas.height);
    // ClipAxis has settled the starts, so shortening the lengths is enough to keep the run inside
    // each plane.
    r.width = std::min(r.width, int64_t(layer.width) - r.sx);
    r.height = std::min(r.height, int64_t(layer.height) - r.sy);
    if (mask) {
        r.width = std::min(r.width, int64_t(mask->width) - r.mx);
        r.height = std::min(r.height, int64_t(mask->height) - r.my);
    }
    // Coverage is addressed by canvas position, hence dx and dy rather than a start of its own.
    if (coverage) {
        r.width = std::min(r.width, int64_t(coverage->width) - r.dx);
        r.height = std::min(r.height, int64_t(coverage->height) - r.dy);
    }
    *region = r;
    return ERR_NONE;
}

// The rows of one region row, at the region's first pixel (1-, 4- and 8-bit
// layer and canvas rows: at the row's start).
struct SRows {
    uint8_t* canvas;
    uint8_t* coverage; // or null
    const uint8_t* layer;
    const uint8_t* mask; // or null
};

// Canvas and layer pointers stay at the row's start, as a 1- or 4-bit pixel can begin inside a
// byte; the callers add the column themselves.
SRows RowsAt(const SDibView& canvas, const SDibView& layer, const SDibView* mask,
             const SDibView* coverage, const SRegion& r, int64_t y) {
    SRows rows{canvas.Row(uint32_t(r.dy + y)), nullptr, layer.Row(uint32_t(r.sy + y)), nullptr};
    if (coverage) {
        rows.coverage = coverage->Row(uint32_t(r.dy + y)) + r.dx;
    }
    if (mask) {
        rows.mask = mask->Row(uint32_t(r.my + y)) + r.mx;
    }
    return rows;
}

void Blend(const SDibView& canvas, const SDibView& layer, const SDibView* mask,
           const SDibView* coverage, const SRegion& r, uint8_t opacity, uint8_t mode,
           const SBlendRanges* ranges, unsigned threads, EDecodePath path) {
    // 3 for a 24-bit canvas and 1 for a grey one, so column 10 begins at byte 30 or byte 10.
    const uint32_t bytes = canvas.bitCount / 8;
    BlendRowKernel kernel = SelectBlendKernel(mode, bytes, path);
    if (!kernel) {
        kernel = SelectBlendKernel(BlendNormal, bytes, path);
    }
    // Each call builds its own SBlendRow and writes only its own canvas and coverage row, so bands
    // can run at the same time without locking.
    ForEachRowInBands(0, r.height, threads, [&](int64_t y) {
        const SRows rows = RowsAt(canvas, layer, mask, coverage, r, y);
        SBlendRow row{};
        row.size = sizeof row;
        row.dst = rows.canvas + r.dx * bytes;
        row.dstCoverage = rows.coverage;
        row.src = rows.layer + r.sx * bytes;
        row.mask = rows.mask;
        row.count = int32_t(r.width);
        row.opacity = opacity;
        row.ranges = ranges;
        // Position in the layer, not in the region, so it does not depend on clipping or on how
        // the rows are split into bands.
        row.srcX = int32_t(r.sx);
        row.srcY = int32_t(r.sy + y);
        row.keepCoverage = 0;
        row.xStep = 1;
        row.adjustment = nullptr;
        kernel(&row);
    });
}

// Pixel x of a row of 1, 4 or 8 bits; bit 7 and the high nibble are the
// left pixels of a byte.
uint8_t GetIndex(const uint8_t* row, int64_t x, uint32_t bits) {
    // For x = 10 at 1 bit this reads byte 1 shifted right by 5; for x = 5 at 4 bits, the low
    // nibble of byte 2.
    switch (bits) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    default:
        return row[x];
    }
}

void SetIndex(uint8_t* row, int64_t x, uint32_t bits, uint8_t index) {
    switch (bits) {
    case 1: {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        // The byte's other seven pixels are kept, as they may lie outside the region or under a
        // clear mask.
        row[x >> 3] = index ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        const int shift = (x & 1) ? 0 : 4;
        // Writing index 9 at x = 4 into a byte 0xAB gives 0x9B. The index must fit in 4 bits or it
        // would spill into the neighbour; GetIndex ensures that.
        row[x >> 1] = uint8_t((row[x >> 1] & ~(0x0F << shift)) | (index << shift));
        break;
    }
    default:
        row[x] = index;
        break;
    }
}

void Copy(const SDibView& canvas, const SDibView& layer, const SDibView* mask,
          const SDibView* coverage, const SRegion& r) {
    const uint32_t bits = canvas.bitCount;
    for (int64_t y = 0; y < r.height; ++y) {
        const SRows rows = RowsAt(canvas, layer, mask, coverage, r, y);
        // Without a mask the loop below would also take every index and leave the coverage alone,
        // so whole rows can be copied at once.
        if (!rows.mask && bits == 8) {
            std::memcpy(rows.canvas + r.dx, rows.layer + r.sx, size_t(r.width));
            continue;
        }
        for (int64_t i = 0; i < r.width; ++i) {
            // The mask acts as a switch here: indices cannot be mixed, so a value of 1 copies the
            // pixel just as 255 does.
            if (rows.mask && rows.mask[i] == 0) {
                continue;
            }
            SetIndex(rows.canvas, r.dx + i, bits, GetIndex(rows.layer, r.sx + i, bits));
            if (rows.mask && rows.coverage) {
                rows.coverage[i] = rows.mask[i];
            }
        }
    }
}

} // namespace

KelvorErrorCode CompositeLayer(HGLOBAL canvas, HGLOBAL coverage, HGLOBAL image, HGLOBAL mask,
                               uint8_t opacity, uint8_t blendMode, const RECT& rect,
                               const SBlendRanges* ranges, uint32_t threads, EDecodePath path) {
    if (!canvas || !image) {
        return ERR_BAD_PARAMETER;
    }
    const CLockedDib c(canvas);
    const CLockedDib l(image);
    const CLockedDib m(mask);
    const CLockedDib v(coverage);
    if (!c.Valid() || !l.Valid() || (mask && !IsPlane(m)) || (coverage && !IsPlane(v))) {
        return ERR_BAD_PARAMETER;
    }
    const SDibView* maskView = mask ? &m.View() : nullptr;
    const SDibView* coverageView = coverage ? &v.View() : nullptr;
    SRegion region;
    const KelvorErrorCode placed =
        FindRegion(c.View(), l.View(), maskView, coverageView, rect, &region);
    // The error test must come first, since region is not filled when FindRegion fails. In the
    // other cases placed is ERR_NONE: a layer with nothing to paint is no error.
    if (placed != ERR_NONE || region.width <= 0 || region.height <= 0 ||
        l.View().bitCount != c.View().bitCount) {
        return placed;
    }
    // The depths are equal by now, so one pixel size serves both the canvas and the layer.
    if (c.View().bitCount == 24 || IsGreyRamp(c.View())) {
        // A large layer is painted in bands of rows on the pool's threads.
        const bool large = uint64_t(region.width) * uint64_t(region.height) >= ThreadedPixels();
        Blend(c.View(), l.View(), maskView, coverageView, region, opacity, blendMode, ranges,
              large ? UsableThreads(threads) : 1, path);
    } else {
        Copy(c.View(), l.View(), maskView, coverageView, region);
    }
    return ERR_NONE;
}
