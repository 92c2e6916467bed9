#include "api/pixels.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstring>

#include "api/pixel_rows.h"
#include "assembly/white_merge.h"
#include "platform/dib.h"
#include "platform/pixel_memory.h"

namespace {

uint32_t ChannelsOf(uint32_t format) {
    switch (format) {
    case GWQVX_FORMAT_RGB8:
        return 3;
    case GWQVX_FORMAT_RGBA8:
        return 4;
    case GWQVX_FORMAT_GREY8:
        return 1;
    default:
        return 0;
    }
}

// The index of pixel x in a row of a 1-, 4- or 8-bit bitmap.
inline uint32_t IndexAt(const uint8_t* row, uint32_t x, uint32_t bits) {
    switch (bits) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
    default:
        return row[x];
    }
}

void ConvertRow(const SDibView& view, uint32_t y, const uint8_t* colours, uint32_t colourCount,
                const uint8_t* alphaRow, const uint8_t* whiteRow, BgrRowConverter bgrRow,
                uint32_t channels, uint8_t* out) {
    const uint8_t* row = view.Row(y);
    const uint32_t width = view.width;
    if (channels == 1) {
        std::memcpy(out, row, width);
        return;
    }
    if (view.bitCount == 24) {
        if (!alphaRow) {
            bgrRow(row, whiteRow, out, width);
            return;
        }
        for (uint32_t x = 0; x < width; ++x, row += 3, out += channels) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
            out[3] = alphaRow[x];
        }
        return;
    }
    for (uint32_t x = 0; x < width; ++x, out += channels) {
        const uint32_t index = IndexAt(row, x, view.bitCount);
        if (index < colourCount) {
            const uint8_t* entry = colours + 4 * index;
            out[0] = entry[2];
            out[1] = entry[1];
            out[2] = entry[0];
        } else {
            out[0] = out[1] = out[2] = 0;
        }
        if (channels == 4) {
            out[3] = alphaRow ? alphaRow[x] : 255;
        }
    }
}

// The rows of a bottom-up bitmap given back to the system as they are
// converted from the top down: once picture rows 0 .. y are done, the whole
// huge pages from row y's start to the rows' end are no longer read.
// Elsewhere than on Linux nothing is given back.
class CConvertedRows {
public:
    CConvertedRows(const SDibView* view, bool enabled) {
#if defined(__linux__)
        if (enabled && view && view->height > 1 && view->Row(0) > view->Row(view->height - 1)) {
            m_view = view;
            m_released = AlignDown(uintptr_t(view->Row(0)) + view->stride);
        }
#else
        (void)view;
        (void)enabled;
#endif
    }

    void Converted(uint32_t y) {
#if defined(__linux__)
        if (!m_view) {
            return;
        }
        const uintptr_t from = AlignDown(uintptr_t(m_view->Row(y)) + kUnit - 1);
        if (from + kUnit <= m_released) {
            madvise(reinterpret_cast<void*>(from), m_released - from, MADV_DONTNEED);
            m_released = from;
        }
#else
        (void)y;
#endif
    }

private:
    static constexpr uintptr_t kUnit = uintptr_t(2) << 20;
    static uintptr_t AlignDown(uintptr_t at) { return at & ~(kUnit - 1); }

    const SDibView* m_view = nullptr;
    uintptr_t m_released = 0;
};

// Whether `plane` is an 8-bit plane of `view`'s size.
bool PlaneFits(const CLockedDib& plane, const SDibView& view) {
    return plane.Valid() && plane.View().bitCount == 8 && plane.View().width == view.width &&
           plane.View().height == view.height;
}

} // namespace

KelvorErrorCode ConvertDib(HGLOBAL dib, HGLOBAL alpha, HGLOBAL white, const SColourTable* colours,
                           uint32_t format, int32_t left, int32_t top, const SPixelTarget* target,
                           gwqvx_image* image, EDecodePath path, bool consumed) {
    std::memset(image, 0, sizeof *image);
    const uint32_t channels = ChannelsOf(format);
    if (channels == 0) {
        return ERR_BAD_PARAMETER;
    }
    CLockedDib locked(dib);
    if (!locked.Valid()) {
        return ERR_NOT_SUPPORTED;
    }
    const SDibView& view = locked.View();
    if (channels == 1 && view.bitCount != 8) {
        return ERR_BAD_PARAMETER;
    }
    // A plane of another size gives no alpha rather than a wrong one.
    CLockedDib alphaLocked(alpha);
    const SDibView* alphaView = nullptr;
    if (channels == 4 && PlaneFits(alphaLocked, view)) {
        alphaView = &alphaLocked.View();
    }
    // The mix with white goes along with the conversion where the rows
    // take it (a 24-bit bitmap without alpha, a plane of its size); any
    // other bitmap is mixed first, as the read would have left it.
    CLockedDib whiteLocked(white);
    const SDibView* whiteView = nullptr;
    if (white && view.bitCount == 24 && !alphaView && PlaneFits(whiteLocked, view)) {
        whiteView = &whiteLocked.View();
    } else if (white) {
        MergeWithWhite(dib, white, path);
    }
    const uint8_t* table = view.colours;
    uint32_t tableCount = view.colourCount;
    if (colours && colours->entries && view.bitCount <= 8) {
        table = colours->entries;
        tableCount = colours->count;
    }
    // Sides are below 2^31, so the size fits in 64 bits. A bitmap of no
    // pixels (an empty rectangle's) gives an image of no pixels.
    const uint64_t row = uint64_t(view.width) * channels;
    uint64_t stride = row;
    uint64_t bytes = row * view.height;
    image->width = int32_t(view.width);
    image->height = int32_t(view.height);
    image->left = left;
    image->top = top;
    image->format = format;
    image->stride = size_t(row);
    if (size_t(bytes) != bytes) {
        return ERR_OUT_OF_MEMORY;
    }
    uint8_t* pixels = nullptr;
    if (target) {
        stride = target->stride ? target->stride : row;
        // The last row needs only its own bytes, not a whole stride.
        const bool fits = bytes == 0 || (target->pixels && target->size >= row &&
                                         (target->size - row) / stride >= view.height - 1);
        if (stride < row || !fits) {
            return kErrBufferTooSmall;
        }
        pixels = target->pixels;
    } else if (bytes != 0) {
        pixels = static_cast<uint8_t*>(AllocatePixels(size_t(bytes)));
        if (!pixels) {
            return ERR_OUT_OF_MEMORY;
        }
    }
    const BgrRowConverter bgrRow = SelectBgrRowConverter(channels == 1 ? 3 : channels, path);
    CConvertedRows rows(&view, consumed);
    CConvertedRows alphaRows(alphaView, consumed);
    CConvertedRows whiteRows(whiteView, consumed);
    for (uint32_t y = 0; bytes != 0 && y < view.height; ++y) {
        ConvertRow(view, y, table, tableCount, alphaView ? alphaView->Row(y) : nullptr,
                   whiteView ? whiteView->Row(y) : nullptr, bgrRow, channels, pixels + y * stride);
        // Every few rows: a huge page holds many.
        if ((y & 15) == 15) {
            rows.Converted(y);
            alphaRows.Converted(y);
            whiteRows.Converted(y);
        }
    }
    image->stride = size_t(stride);
    image->pixels = pixels;
    return ERR_NONE;
}
