// gwqvx for C++ programs: the native bitmaps the library hands out and the
// global-memory blocks they live in, read without copying.
//
// A native bitmap is a packed device-independent bitmap (DIB) in one
// global-memory block: a 40-byte header, a colour table of 4-byte entries
// (blue, green, red, reserved), then the pixel rows bottom row first, each
// padded to a multiple of 4 bytes. 1-bit pixels run from bit 7 down, 4-bit
// pixels from the high nibble, 24-bit pixels are blue, green, red. Every
// size is computed in 64 bits: a width, height or bit count taken from a
// file cannot wrap a row or block size.
#ifndef GWQVX_DIB_HPP
#define GWQVX_DIB_HPP

#include <cstdint>
#include <cstring>

#include "gwqvx/gwqvx.h"

namespace gwqvx {

// A global-memory handle as the 32-bit value records (the EXIF tree's, for
// one) store, and back.
#if defined(_WIN32)
inline uint32_t HandleValue(HGLOBAL handle) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}
inline HGLOBAL HandleFromValue(uint32_t value) {
    return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(value));
}
#else
inline uint32_t HandleValue(HGLOBAL handle) {
    return handle;
}
inline HGLOBAL HandleFromValue(uint32_t value) {
    return value;
}
#endif

// Frees `block` when it is set and answers the zero handle, so that a field
// is released and cleared in one statement: `mask = ReleaseBlock(mask);`.
inline HGLOBAL ReleaseBlock(HGLOBAL block) {
    if (HandleValue(block)) {
        GlobalFree(block);
    }
    return HandleFromValue(0);
}

// A global-memory block locked for the life of the object; Data() is null
// when the handle is zero or the lock fails.
class CLockedBlock {
public:
    explicit CLockedBlock(HGLOBAL block)
        : m_block(block),
          m_data(HandleValue(block) ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr),
          m_size(m_data ? uint64_t(GlobalSize(block)) : 0) {}
    ~CLockedBlock() {
        if (m_data) {
            GlobalUnlock(m_block);
        }
    }
    CLockedBlock(const CLockedBlock&) = delete;
    CLockedBlock& operator=(const CLockedBlock&) = delete;

    uint8_t* Data() const { return m_data; }
    uint64_t Size() const { return m_size; }

private:
    HGLOBAL m_block;
    uint8_t* m_data;
    uint64_t m_size;
};

#pragma pack(push, 1)
// The header at the start of every DIB, in the field order of the format.
struct SDibHeader {
    uint32_t biSize; // 40 for the bitmaps made here
    int32_t biWidth;
    int32_t biHeight; // positive: rows are stored bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount; // 1, 4, 8 or 24
    uint32_t biCompression;
    uint32_t biSizeImage; // stride x height
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed; // 2, 16 or 256 for 1, 4 or 8 bits; 0 for 24 bits
    uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(SDibHeader) == 40, "SDibHeader layout");

constexpr uint32_t kDibHeaderBytes = 40;
constexpr uint32_t kDibColourBytes = 4;

// Bytes per row: the row's bits rounded up to whole 32-bit words.
inline uint64_t DibStride(uint64_t width, uint32_t bitCount) {
    return ((width * bitCount + 31) >> 5) * 4;
}

// Entries of the colour table that a DIB of this depth gets when it is made:
// 2^bitCount up to 8 bits, none above.
inline uint32_t DibDefaultColours(uint32_t bitCount) {
    return bitCount <= 8 ? (1u << bitCount) : 0;
}

// Entries of the colour table in front of the pixels of an existing DIB:
// biClrUsed, or 2^bitCount when biClrUsed is 0 and the depth is 8 bits or
// less, or none.
inline uint32_t DibColourCount(uint32_t clrUsed, uint32_t bitCount) {
    return clrUsed != 0 ? clrUsed : DibDefaultColours(bitCount);
}

// Bytes of a new DIB: header, default colour table and rows.
inline uint64_t DibBlockBytes(uint64_t width, uint64_t height, uint32_t bitCount) {
    return kDibHeaderBytes + uint64_t(kDibColourBytes) * DibDefaultColours(bitCount) +
           DibStride(width, bitCount) * height;
}

// Whether a block of `bytes` bytes can be asked for at all: it must fit in
// the allocator's size type and in the header's 32-bit size fields. What
// does not fit fails as out of memory.
inline bool DibBytesFit(uint64_t bytes) {
    return bytes <= UINT32_MAX && uint64_t(size_t(bytes)) == bytes;
}

// Offset of the row that holds picture row `y` (0 = top) in a bottom-up
// DIB of `height` rows; y must be below height.
inline uint64_t DibRowOffset(uint64_t stride, uint32_t height, uint32_t y) {
    return uint64_t(height - 1 - y) * stride;
}

// Offset within a row of the byte that holds pixel `x` (1- and 4-bit pixels
// share it with their neighbours).
inline uint64_t DibPixelByte(uint64_t x, uint32_t bitCount) {
    return x * bitCount / 8;
}

// A checked view of a DIB held in memory: every pointer lies inside the
// block and every row of `stride` bytes fits in it.
struct SDibView {
    uint8_t* block;       // the header
    uint32_t width;       // pixels; 0 for a bitmap of no columns
    uint32_t height;      // rows; 0 for a bitmap of no rows
    uint32_t bitCount;    // 1, 4, 8 or 24
    uint32_t colourCount; // entries at `colours`
    uint8_t* colours;     // colour table
    uint8_t* pixels;      // bottom row
    uint64_t stride;

    // Picture row `y` (0 = top); y must be below height.
    uint8_t* Row(uint32_t y) const { return pixels + DibRowOffset(stride, height, y); }
    // The byte that holds pixel (x, y), y = 0 the top row; x below width.
    uint8_t* Pixel(uint32_t x, uint32_t y) const { return Row(y) + DibPixelByte(x, bitCount); }
};

// Fills `view` from the `bytes` bytes at `block` when they hold an
// uncompressed bottom-up DIB of 1, 4, 8 or 24 bits whose header (biSize at
// least 40), colour table and rows all lie inside them; answers false and
// leaves `view` alone otherwise. A DIB 0 pixels wide or high (a channel
// bitmap of an empty rectangle) is a DIB without rows or without columns:
// its header and colour table are there, no pixel is.
inline bool ViewDib(void* block, uint64_t bytes, SDibView* view) {
    if (!block || bytes < kDibHeaderBytes) {
        return false;
    }
    SDibHeader header;
    std::memcpy(&header, block, sizeof header);
    const uint32_t bits = header.biBitCount;
    if (header.biSize < kDibHeaderBytes || header.biSize > bytes || header.biWidth < 0 ||
        header.biHeight < 0 || header.biCompression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24)) {
        return false;
    }
    const uint32_t colours = DibColourCount(header.biClrUsed, bits);
    const uint64_t colourBytes = uint64_t(kDibColourBytes) * colours;
    const uint64_t stride = DibStride(uint32_t(header.biWidth), bits);
    const uint64_t rowBytes = stride * uint32_t(header.biHeight);
    const uint64_t remaining = bytes - header.biSize;
    if (remaining < colourBytes || remaining - colourBytes < rowBytes) {
        return false;
    }
    uint8_t* start = static_cast<uint8_t*>(block);
    view->block = start;
    view->width = uint32_t(header.biWidth);
    view->height = uint32_t(header.biHeight);
    view->bitCount = bits;
    view->colourCount = colours;
    view->colours = start + header.biSize;
    view->pixels = start + header.biSize + colourBytes;
    view->stride = stride;
    return true;
}

// Whether the DIB's colour table is the identity grey ramp: 8 bits, 256
// entries, entry i = (i, i, i) (the reserved byte is not looked at).
inline bool IsGreyRamp(const SDibView& view) {
    if (view.bitCount != 8 || view.colourCount != 256) {
        return false;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = view.colours + i * kDibColourBytes;
        if (entry[0] != i || entry[1] != i || entry[2] != i) {
            return false;
        }
    }
    return true;
}

// A locked block checked against its own size as a DIB (ViewDib). Only a
// valid one may be read or written through View().
class CLockedDib {
public:
    explicit CLockedDib(HGLOBAL dib)
        : m_lock(dib), m_valid(ViewDib(m_lock.Data(), m_lock.Size(), &m_view)) {}

    bool Valid() const { return m_valid; }
    const SDibView& View() const { return m_view; }

private:
    CLockedBlock m_lock;
    SDibView m_view{};
    bool m_valid;
};

} // namespace gwqvx

#endif // GWQVX_DIB_HPP
