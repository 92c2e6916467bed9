// Channel bitmaps, and one channel's rows decoded into a rectangle of such
// a bitmap: the rectangle is clipped to the bitmap's rows, the decoder
// still reads every row in full.
#include "reader/channels/channel.h"

#include <algorithm>
#include <cstring>

#include "platform/decode_limits.h"
#include "platform/dib_layout.h"
#include "reader/channels/channel_rows.h"
#include "reader/channels/decompress.h"

namespace {

// A new zeroed block of `size` bytes, locked; null (and no block) when it
// cannot be had.
uint8_t* AllocateLocked(uint64_t size, HGLOBAL* block) {
    *block = AdmitBlock(size) ? GlobalAlloc(GHND, static_cast<SIZE_T>(size)) : 0;
    uint8_t* memory = *block ? static_cast<uint8_t*>(GlobalLock(*block)) : nullptr;
    if (!memory && *block) {
        GlobalFree(*block);
        *block = 0;
    }
    return memory;
}

bool KnownDepth(uint32_t depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 24;
}

// Reads the layout of the locked bitmap `block` (ViewDib). A bitmap of a
// depth no channel is decoded into is usable when its header is that of a
// bottom-up DIB: only its size and depth are filled in, and no row of it is
// ever touched.
bool ReadDibLayout(HGLOBAL bitmap, uint8_t* block, SDibView& dib) {
    const uint64_t size = GlobalSize(bitmap);
    SDibHeader header;
    if (size < kDibHeaderBytes) {
        return false;
    }
    std::memcpy(&header, block, sizeof header);
    if (header.biSize != kDibHeaderBytes || header.biWidth < 0 || header.biHeight < 0) {
        return false;
    }
    if (!KnownDepth(header.biBitCount)) {
        dib.width = uint32_t(header.biWidth);
        dib.height = uint32_t(header.biHeight);
        dib.bitCount = header.biBitCount;
        return true;
    }
    return ViewDib(block, size, &dib);
}

// ---- Where a channel's rows go ----

uint32_t Clamp(int64_t value, uint32_t count) {
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, count));
}

} // namespace

SChannelRows MapChannelRows(const SDibView& dib, uint16_t kind, const RECT& rect) {
    int64_t width = int64_t(rect.right) - rect.left;
    SChannelRows rows{};
    if (width <= 0) {
        return rows;
    }
    int64_t limit = 0; // bytes (1, 4 bits) or pixels (8, 24 bits) in a bitmap row
    switch (dib.bitCount) {
    case 1:
        // Whole 32-bit words from the byte holding the left pixel.
        rows.count = static_cast<uint32_t>((width + 31) / 32 * 4);
        rows.start = rect.left / 8;
        limit = static_cast<int64_t>(dib.stride);
        break;
    case 4:
        rows.count = static_cast<uint32_t>((width * 4 + 31) / 32 * 4);
        rows.start = rect.left / 2;
        limit = static_cast<int64_t>(dib.stride);
        break;
    case 8:
    case 24:
        rows.count = static_cast<uint32_t>(width);
        rows.start = rect.left;
        limit = int64_t(dib.width);
        break;
    default:
        return rows; // no rows are decoded
    }
    rows.first = Clamp(-rows.start, rows.count);
    uint32_t end = Clamp(limit - rows.start, rows.count);
    rows.size = end > rows.first ? end - rows.first : 0;
    if (dib.bitCount == 24) {
        if (kind >= 1 && kind <= 3) {
            rows.component = 3u - kind; // red is byte 2, blue byte 0
        } else {
            rows.size = 0; // no colour of the pixel receives this channel
        }
    }
    return rows;
}

// Decodes the rectangle rows that store something: rows top .. top + count
// - 1 of the bitmap, all inside it. 24-bit rows pass through a buffer of
// the kept bytes and are spread over their colour.
KelvorErrorCode DecodeKeptRows(vcKFile& file, uint16_t code, SDecompressor* context,
                               const SDibView& dib, const SChannelRows& rows, int64_t top,
                               int64_t count, EDecodePath path) {
    HGLOBAL buffer = 0;
    uint8_t* decoded = nullptr;
    if (dib.bitCount == 24) {
        decoded = AllocateLocked(rows.size, &buffer);
        if (!decoded) {
            return ERR_OUT_OF_MEMORY;
        }
    }
    KelvorErrorCode result = ERR_NONE;
    for (int64_t y = top; y < top + count && result == ERR_NONE; ++y) {
        uint8_t* row = dib.Row(static_cast<uint32_t>(y));
        SRowWindow window{decoded ? decoded : row + (rows.start + rows.first), rows.first,
                          rows.size};
        if (decoded) {
            std::memset(decoded, 0, rows.size);
        }
        result = DecompressRow(code, context, file, rows.count, window);
        if (result == ERR_NONE && decoded) {
            StoreComponent(rows, decoded, row, path);
        }
    }
    if (buffer) {
        GlobalUnlock(buffer);
        GlobalFree(buffer);
    }
    return result;
}

// Decodes the rectangle's rows from its top down: those above the bitmap,
// those inside it, those below it. Rows outside (or rows that keep no
// byte) are decoded and dropped.
KelvorErrorCode DecodeRows(vcKFile& file, uint16_t code, SDecompressor* context,
                           const SDibView& dib, const SChannelRows& rows, const RECT& rect,
                           EDecodePath path) {
    int64_t height = int64_t(rect.bottom) - rect.top;
    if (rows.count == 0 || height <= 0) {
        return ERR_NONE; // zero-byte rows read nothing
    }
    int64_t above = std::clamp<int64_t>(-int64_t(rect.top), 0, height);
    int64_t inside =
        std::min<int64_t>(rect.bottom, int64_t(dib.height)) - std::max<int64_t>(rect.top, 0);
    inside = rows.size == 0 ? 0 : std::clamp<int64_t>(inside, 0, height - above);
    int64_t below = height - above - inside;
    KelvorErrorCode result = SkipRows(code, context, file, rows.count, uint64_t(above));
    if (result == ERR_NONE && inside > 0) {
        result = DecodeKeptRows(file, code, context, dib, rows, rect.top + above, inside, path);
    }
    if (result == ERR_NONE && below > 0) {
        result = SkipRows(code, context, file, rows.count, uint64_t(below));
    }
    return result;
}

namespace {

// Whether the channel's rows cover every pixel of the 24-bit bitmap.
bool CoversBitmap(const SDibView& dib, const SChannelRows& rows, const RECT& rect) {
    return dib.bitCount == 24 && dib.width > 0 && dib.height > 0 && rows.size == dib.width &&
           rows.start + rows.first == 0 && rect.top <= 0 && int64_t(rect.bottom) >= dib.height;
}

void FillPixels(const SDibView& dib, uint8_t fill) {
    if (dib.height > 0) {
        std::memset(dib.pixels, fill, size_t(dib.stride * dib.height));
    }
}

// Whether the channel the scratch holds is stored together with this one:
// another colour of the same bitmap and rectangle, inflated whole.
bool PairsWithHeld(const SChannelScratch& scratch, uint16_t code, uint16_t kind, HGLOBAL bitmap,
                   const RECT& rect) {
    const SHeldChannel& held = scratch.held;
    return held.bitmap == bitmap && code == kChannelDeflate && kind >= 1 && kind <= 3 &&
           kind != held.kind && rect.left == held.rect.left && rect.top == held.rect.top &&
           rect.right == held.rect.right && rect.bottom == held.rect.bottom;
}

KelvorErrorCode DecodeChannel(vcKFile& file, uint16_t code, uint16_t kind, const SDibView& dib,
                              const RECT& rect, SChannelScratch* scratch, const uint8_t* unfilled,
                              const SChannelHold* hold, EDecodePath path,
                              uint32_t statedLength) {
    const SChannelRows rows = MapChannelRows(dib, kind, rect);
    // An unfilled bitmap is written whole by a raw or deflate channel that
    // covers it and is decoded in one piece; in every other case it is
    // filled before anything is stored.
    const bool writesWhole = unfilled && code != kChannelRunLength && CoversBitmap(dib, rows, rect);
    if (unfilled && !writesWhole) {
        FillPixels(dib, *unfilled);
    }
    // Only the fast path takes the channel's bytes from a view of the file.
    const EInView inView = path == EDecodePath::kFast
                               ? DecodeChannelInView(file, code, dib, rows, rect, scratch,
                                                     writesWhole ? unfilled : nullptr, hold,
                                                     statedLength)
                               : EInView::kStepAside;
    if (writesWhole && inView != EInView::kDecoded) {
        FillPixels(dib, *unfilled);
    }
    if (inView != EInView::kDecoded && scratch) {
        StoreHeldChannel(*scratch); // the channel it waited for is stored step by step
    }
    switch (inView) {
    case EInView::kDecoded:
        return ERR_NONE;
    case EInView::kOutOfMemory:
        return ERR_OUT_OF_MEMORY;
    case EInView::kStepAside:
        break;
    }
    SDecompressor* context = nullptr;
    KelvorErrorCode result = CreateDecompressor(code, &context);
    if (result != ERR_NONE) {
        FinishDecompressor(code, context, file);
        return result;
    }
    result = DecodeRows(file, code, context, dib, rows, rect, path);
    KelvorErrorCode finished = FinishDecompressor(code, context, file);
    return result != ERR_NONE ? result : finished;
}

} // namespace

KelvorErrorCode ReadChannel(vcKFile& file, uint16_t code, uint16_t kind, HGLOBAL bitmap,
                            const RECT& rect, SChannelScratch* scratch, const uint8_t* unfilled,
                            bool mayHold, EDecodePath path, uint32_t statedLength) {
    if (scratch && scratch->held.bitmap &&
        !(path == EDecodePath::kFast && PairsWithHeld(*scratch, code, kind, bitmap, rect))) {
        StoreHeldChannel(*scratch);
    }
    if (!bitmap) {
        return ERR_BAD_PARAMETER;
    }
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    KelvorErrorCode early = ERR_BAD_PARAMETER;
    bool decodes = true;
    if (width == 0 && height == 0) {
        early = ERR_NONE;
        decodes = false;
    } else if (width < 0 && height > 0) {
        early = ERR_BAD_FILE; // rows of no size the data could be measured by
        decodes = false;
    }
    if (!decodes && !unfilled) {
        return early;
    }
    uint8_t* block = static_cast<uint8_t*>(GlobalLock(bitmap));
    if (!block) {
        return ERR_BAD_PARAMETER;
    }
    SDibView dib{};
    const bool laidOut = ReadDibLayout(bitmap, block, dib);
    KelvorErrorCode result = decodes ? ERR_BAD_PARAMETER : early;
    const SChannelHold hold{bitmap, kind, mayHold};
    if (decodes && laidOut) {
        result = DecodeChannel(file, code, kind, dib, rect, scratch, unfilled,
                               scratch ? &hold : nullptr, path, statedLength);
    } else if (unfilled && laidOut && dib.bitCount == 24) {
        FillPixels(dib, *unfilled);
    }
    GlobalUnlock(bitmap);
    return result;
}
