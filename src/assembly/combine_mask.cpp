/*
 * Builds the plane in a fresh block, so the caller's two planes are only read. StartPlane supplies
 * the block, FindOverlap works out where the mask lies on it, and ClearOutside and MultiplyOverlap
 * then change it in place. Both of these trust the one SMaskOverlap they are given and check no
 * bounds themselves. The block passes to the caller only on success and is freed when a plane
 * check fails.
 */
#include "assembly/combine_mask.h"

#include <algorithm>
#include <cstring>

#include "blend/blend_tables.h"
#include "platform/decode_limits.h"
#include "platform/dib.h"

namespace {

constexpr uint8_t kOpaque = 255;

// The overlap of the two rectangles in the result's and the mask's own
// pixels, clipped to both planes so that no pixel outside them is reached.
struct SMaskOverlap {
    int64_t ox, oy; // top-left in the result
    int64_t kx, ky; // top-left in the mask plane
    int64_t width, height;
};

// For example, image (10,10)-(50,50) and mask (30,0)-(70,20) meet in (30,10)-(50,20): ox 20, oy 0,
// kx 0, ky 10, size 20 x 10.
SMaskOverlap FindOverlap(const RECT& imageRect, const RECT& maskRect, const SDibView& result,
                         const SDibView& mask) {
    SMaskOverlap overlap{};
    RECT both;
    if (!IntersectRect(&both, &imageRect, &maskRect)) {
        return overlap;
    }
    // Widened before subtracting, since the distance between two 32-bit edges can exceed 32 bits.
    overlap.ox = int64_t(both.left) - imageRect.left;
    overlap.oy = int64_t(both.top) - imageRect.top;
    overlap.kx = int64_t(both.left) - maskRect.left;
    overlap.ky = int64_t(both.top) - maskRect.top;
    // A plane may be smaller than its rectangle, so its own size limits the run too; the result
    // can then be negative.
    overlap.width = std::min({int64_t(both.right) - both.left, int64_t(result.width) - overlap.ox,
                              int64_t(mask.width) - overlap.kx});
    overlap.height = std::min({int64_t(both.bottom) - both.top, int64_t(result.height) - overlap.oy,
                               int64_t(mask.height) - overlap.ky});
    // Both sizes go to 0 together: with height 0 ClearOutside clears whole rows and never uses ox,
    // which may lie beyond the row's end, as a length.
    if (overlap.width <= 0 || overlap.height <= 0) {
        overlap.width = 0;
        overlap.height = 0;
    }
    return overlap;
}

// Sets to 0 every pixel of the result outside the overlap; the row padding
// is left alone.
void ClearOutside(const SDibView& result, const SMaskOverlap& overlap) {
    for (uint32_t y = 0; y < result.height; ++y) {
        uint8_t* row = result.Row(y);
        if (y < overlap.oy || y >= overlap.oy + overlap.height) {
            std::memset(row, 0, result.width);
            continue;
        }
        std::memset(row, 0, size_t(overlap.ox));
        // FindOverlap keeps this at or below result.width, so the length below cannot wrap.
        const int64_t right = overlap.ox + overlap.width;
        std::memset(row + right, 0, size_t(result.width - right));
    }
}

void MultiplyOverlap(const SDibView& result, const SDibView& mask, const SMaskOverlap& overlap) {
    for (int64_t j = 0; j < overlap.height; ++j) {
        uint8_t* out = result.Row(uint32_t(overlap.oy + j)) + overlap.ox;
        const uint8_t* k = mask.Row(uint32_t(overlap.ky + j)) + overlap.kx;
        for (int64_t i = 0; i < overlap.width; ++i) {
            out[i] = Div255Table[out[i] * k[i]];
        }
    }
}

// The result's starting plane: a copy of T, or an opaque plane of the image
// rectangle's size.
KelvorErrorCode StartPlane(HGLOBAL transparency, const RECT& imageRect, HGLOBAL* out) {
    if (!transparency) {
        return CreatePlane(out, uint64_t(int64_t(imageRect.right) - imageRect.left),
                           uint64_t(int64_t(imageRect.bottom) - imageRect.top), kOpaque);
    }
    CLockedBlock source(transparency);
    if (!source.Data()) {
        return ERR_BAD_PARAMETER;
    }
    // A refusal by AdmitBlock is reported like a failed allocation.
    HGLOBAL copy = AdmitBlock(source.Size())
                       ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(source.Size()))
                       : 0;
    if (!copy) {
        return ERR_OUT_OF_MEMORY;
    }
    CLockedBlock target(copy);
    if (!target.Data()) {
        GlobalFree(copy);
        return ERR_OUT_OF_MEMORY;
    }
    // The whole block is copied, header included, so the result has T's dimensions even where
    // imageRect says otherwise.
    std::memcpy(target.Data(), source.Data(), size_t(source.Size()));
    *out = copy;
    return ERR_NONE;
}

} // namespace

KelvorErrorCode CombineMask(HGLOBAL transparency, HGLOBAL mask, const RECT& imageRect,
                            const RECT& maskRect, uint8_t outsideVisible, HGLOBAL* out) {
    // An empty image rectangle matters only without T, because the opaque plane takes its size
    // from it.
    if (!mask || !out || (!transparency && IsRectEmpty(&imageRect))) {
        return ERR_BAD_PARAMETER;
    }
    HGLOBAL result = 0;
    const KelvorErrorCode started = StartPlane(transparency, imageRect, &result);
    if (started != ERR_NONE) {
        return started;
    }
    // Kept outside the block below, so that both locks have ended before the result is freed or
    // handed over.
    bool planes;
    {
        const CLockedDib plane(result);
        const CLockedDib maskPlane(mask);
        planes = IsPlane(plane) && IsPlane(maskPlane);
        if (planes) {
            const SMaskOverlap overlap =
                FindOverlap(imageRect, maskRect, plane.View(), maskPlane.View());
            if (!outsideVisible) {
                ClearOutside(plane.View(), overlap);
            }
            MultiplyOverlap(plane.View(), maskPlane.View(), overlap);
        }
    }
    if (!planes) {
        GlobalFree(result);
        return ERR_BAD_PARAMETER;
    }
    *out = result;
    return ERR_NONE;
}
