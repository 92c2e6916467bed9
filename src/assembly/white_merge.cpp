#include "assembly/white_merge.h"

#include <cstring>

#include "assembly/dib.h"
#include "blend/blend_tables.h"
#include "blend/byte_blocks.h"

namespace {

inline uint8_t MixWithWhite(uint32_t value, uint32_t alpha) {
    return Div255Table[value * alpha + 255 * (255 - alpha)];
}

// The part of the image that the plane covers, both top-aligned.
struct SOverlap {
    const SDibView& image;
    const SDibView& plane;
    uint32_t width;
    uint32_t height;
};

template <uint32_t kBytes> void MergePixels(uint8_t* pixel, const uint8_t* alpha, uint32_t count) {
    for (uint32_t x = 0; x < count; ++x, pixel += kBytes) {
        const uint32_t a = alpha[x];
        if (a == 255) {
            continue;
        }
        for (uint32_t k = 0; k < kBytes; ++k) {
            pixel[k] = MixWithWhite(pixel[k], a);
        }
    }
}

// Mixes every byte of the overlap's pixels; `kBytes` is 1 (grey-ramp
// indices) or 3 (blue, green, red). Runs of 16 opaque pixels are left as
// they are and runs of 16 clear ones become white (a = 0 gives
// Div255Table[255 * 255] = 255 whatever the byte was).
template <uint32_t kBytes> void MergeBytes(const SOverlap& o) {
    for (uint32_t y = 0; y < o.height; ++y) {
        uint8_t* pixel = o.image.Row(y);
        const uint8_t* alpha = o.plane.Row(y);
        uint32_t x = 0;
        for (; o.width - x >= 16; x += 16) {
            if (BlockOf16Is(alpha + x, kAllOpaque)) {
                continue;
            }
            if (BlockOf16Is(alpha + x, kAllClear)) {
                std::memset(pixel + x * kBytes, 255, 16 * kBytes);
                continue;
            }
            MergePixels<kBytes>(pixel + x * kBytes, alpha + x, 16);
        }
        MergePixels<kBytes>(pixel + x * kBytes, alpha + x, o.width - x);
    }
}

// The merged index of every (index, alpha) pair met so far, in a block of
// its own so that a large picture searches the table once per pair. Without
// the block every pixel is searched.
class CMergedIndexCache {
public:
    CMergedIndexCache(const uint8_t* colours, uint32_t count)
        : m_colours(colours), m_count(count),
          m_handle(GlobalAlloc(GMEM_MOVEABLE, kPairs * sizeof(uint16_t))),
          m_known(m_handle ? static_cast<uint16_t*>(GlobalLock(m_handle)) : nullptr) {
        if (m_known) {
            std::memset(m_known, 0xFF, kPairs * sizeof(uint16_t));
        }
    }
    ~CMergedIndexCache() {
        if (m_known) {
            GlobalUnlock(m_handle);
        }
        ReleaseBlock(m_handle);
    }
    CMergedIndexCache(const CMergedIndexCache&) = delete;
    CMergedIndexCache& operator=(const CMergedIndexCache&) = delete;

    uint8_t Merged(uint8_t index, uint8_t alpha) {
        const uint32_t key = uint32_t(index) << 8 | alpha;
        if (m_known && m_known[key] != kUnknown) {
            return uint8_t(m_known[key]);
        }
        const uint8_t* entry = m_colours + uint32_t(index) * kDibColourBytes;
        const uint8_t merged = uint8_t(
            NearestColourEntry(m_colours, m_count, MixWithWhite(entry[2], alpha),
                               MixWithWhite(entry[1], alpha), MixWithWhite(entry[0], alpha)));
        if (m_known) {
            m_known[key] = merged;
        }
        return merged;
    }

private:
    static constexpr uint32_t kPairs = 256 * 256;
    static constexpr uint16_t kUnknown = 0xFFFF;
    const uint8_t* m_colours;
    uint32_t m_count;
    HGLOBAL m_handle;
    uint16_t* m_known;
};

// Mixes the colour of each pixel's entry and stores the nearest entry of
// the same table. Indices beyond the table have no colour and stay.
void MergeThroughPalette(const SOverlap& o) {
    // An index byte reaches 256 entries at most.
    const uint32_t count = o.image.colourCount < 256 ? o.image.colourCount : 256;
    CMergedIndexCache cache(o.image.colours, count);
    for (uint32_t y = 0; y < o.height; ++y) {
        uint8_t* pixel = o.image.Row(y);
        const uint8_t* alpha = o.plane.Row(y);
        for (uint32_t x = 0; x < o.width; ++x) {
            if (alpha[x] != 255 && pixel[x] < count) {
                pixel[x] = cache.Merged(pixel[x], alpha[x]);
            }
        }
    }
}

} // namespace

void MergeWithWhite(HGLOBAL image, HGLOBAL plane) {
    if (!image || !plane || image == plane) {
        return;
    }
    CLockedDib target(image);
    CLockedDib cover(plane);
    if (!target.Valid() || !cover.Valid() || cover.View().bitCount != 8) {
        return;
    }
    const SDibView& img = target.View();
    const SDibView& alpha = cover.View();
    const SOverlap overlap{img, alpha, img.width < alpha.width ? img.width : alpha.width,
                           img.height < alpha.height ? img.height : alpha.height};
    if (img.bitCount == 24) {
        MergeBytes<3>(overlap);
    } else if (img.bitCount == 8 && IsGreyRamp(img)) {
        MergeBytes<1>(overlap);
    } else if (img.bitCount == 8) {
        MergeThroughPalette(overlap);
    }
}
