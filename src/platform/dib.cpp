/*
 * Builds packed DIBs in moveable global memory and changes them in place. Both builders check the
 * sizes in 64 bits, allocate, lock, then write the header, the colour table and the pixels in that
 * order; the new handle is stored only once the bitmap is complete, and a failure frees the block.
 * Filling is skipped where zero-initialised memory already holds the wanted bytes. The functions
 * that take a finished DIB lock it for the length of the call and validate its layout before they
 * touch its table, resolution fields or pixels.
 */
#include "platform/decode_limits.h"
#include "platform/dib.h"

#include <cstring>

#include "platform/float_environment.h"

namespace {

constexpr uint8_t kCubeLevels[6] = {0, 51, 102, 153, 204, 255};

// The sixteen colours of the default 4-bit table, as red, green, blue.
constexpr uint8_t kSixteenColours[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

bool KnownDepth(uint32_t depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 24;
}

void PutEntry(uint8_t* table, uint32_t index, uint8_t red, uint8_t green, uint8_t blue,
              uint8_t reserved) {
    uint8_t* entry = table + index * kDibColourBytes;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = reserved;
}

void WriteGreyRamp(uint8_t* table) {
    for (uint32_t i = 0; i < 256; ++i) {
        PutEntry(table, i, uint8_t(i), uint8_t(i), uint8_t(i), 0);
    }
}

// Entries 0..215: index 36 g + 6 r + b over the six levels; the rest stay
// zero (the block is zeroed).
void WriteColourCube(uint8_t* table) {
    for (uint32_t g = 0; g < 6; ++g) {
        for (uint32_t r = 0; r < 6; ++r) {
            for (uint32_t b = 0; b < 6; ++b) {
                // The arguments go red, green, blue while green is the slowest index: pure red (r
                // = 5) lands at 30, pure green at 180 and white at 215.
                PutEntry(table, 36 * g + 6 * r + b, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b],
                         0);
            }
        }
    }
}

// The colour table of a new output bitmap: the grey ramp, the given
// palette, or the default table of the depth.
void WriteDefaultColourTable(uint8_t* table, uint32_t bitCount, bool greyscale,
                             const uint8_t* palette) {
    // The order of the cases matters: the grey ramp wins over a given palette, and a palette over
    // the built-in tables. A 24-bit bitmap has no entries, so no branch writes and a given palette
    // is ignored.
    const uint32_t entries = DibDefaultColours(bitCount);
    if (bitCount == 8 && greyscale) {
        WriteGreyRamp(table);
    } else if (entries != 0 && palette) {
        std::memcpy(table, palette, entries * kDibColourBytes);
    } else if (bitCount == 1) {
        PutEntry(table, 0, 0, 0, 0, 0);
        PutEntry(table, 1, 255, 255, 255, 255);
    } else if (bitCount == 4) {
        for (uint32_t i = 0; i < 16; ++i) {
            PutEntry(table, i, kSixteenColours[i][0], kSixteenColours[i][1], kSixteenColours[i][2],
                     0);
        }
    } else if (bitCount == 8) {
        WriteColourCube(table);
    }
}

// The colour table of a new channel bitmap: black and white for 1 bit, the
// grey ramp for 8 bits when `grey` is set; every other entry stays zero
// (the block is zeroed).
void WriteChannelColourTable(uint8_t* table, uint32_t depth, uint8_t grey) {
    if (depth == 1) {
        // Only three bytes are set, so the reserved byte of entry 1 stays zero, unlike in
        // WriteDefaultColourTable, which writes 255 there.
        std::memset(table + 4, 255, 3); // entry 0 black, entry 1 white
    } else if (depth == 8 && grey) {
        WriteGreyRamp(table);
    }
}

// The header of every bitmap the library makes: one plane, no compression,
// the depth's default number of colours.
void WriteHeader(uint8_t* block, uint32_t width, uint32_t height, uint32_t bitCount,
                 uint64_t stride) {
    SDibHeader header{};
    header.biSize = kDibHeaderBytes;
    header.biWidth = int32_t(width);
    header.biHeight = int32_t(height);
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bitCount);
    // The callers pass the size through DibBytesFit before this product is narrowed to 32 bits.
    // Row padding is counted: 5 x 2 pixels of 24 bits take 16 x 2 = 32 bytes.
    header.biSizeImage = uint32_t(stride * height);
    header.biClrUsed = DibDefaultColours(bitCount);
    header.biClrImportant = header.biClrUsed;
    std::memcpy(block, &header, sizeof header);
}

// Builds the scratch row of the fill colour; false when the zeroed rows
// already hold it.
bool MakeFillRow(uint8_t* row, uint64_t stride, uint32_t width, uint32_t bitCount,
                 const uint8_t* table, uint8_t red, uint8_t green, uint8_t blue) {
    if (bitCount == 24) {
        if (red + green + blue == 0) {
            return false;
        }
        std::memset(row, 0, size_t(stride));
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = blue;
            row[3 * x + 1] = green;
            row[3 * x + 2] = red;
        }
        return true;
    }
    // The colour table must be written by now, since the colour is matched against its real
    // entries. Index 0 needs no fill, even when entry 0 is not black, because zero bytes already
    // select it.
    const uint32_t index = NearestColourEntry(table, DibDefaultColours(bitCount), red, green, blue);
    if (index == 0) {
        return false;
    }
    // One byte holds several pixels below 8 bits, so the index is repeated across it: at 4 bits,
    // index 5 gives 5 * 17 = 85 = 0x55, two pixels of 5. At 1 bit the only index left is 1, hence
    // eight set bits.
    const uint8_t fill = bitCount == 1   ? 0xFF
                         : bitCount == 4 ? uint8_t(index * 17)
                                         : uint8_t(index);
    std::memset(row, fill, size_t(stride));
    return true;
}

// Writes header, colour table and fill into the new zeroed `block`, using
// `scratch` for one row.
KelvorErrorCode WriteNewDib(HGLOBAL block, HGLOBAL scratch, uint32_t width, uint32_t height,
                            uint32_t bitCount, bool greyscale, uint8_t red, uint8_t green,
                            uint8_t blue, const uint8_t* palette) {
    // Both locks end on return, before CreateDIB frees either handle or hands the block out.
    CLockedBlock dib(block);
    CLockedBlock row(scratch);
    if (!dib.Data() || !row.Data()) {
        return ERR_OUT_OF_MEMORY;
    }
    const uint64_t stride = DibStride(width, bitCount);
    uint8_t* table = dib.Data() + kDibHeaderBytes;
    WriteHeader(dib.Data(), width, height, bitCount, stride);
    WriteDefaultColourTable(table, bitCount, greyscale, palette);
    if (MakeFillRow(row.Data(), stride, width, bitCount, table, red, green, blue)) {
        // The pixels follow the table directly: at byte 40 for 24 bits, at 40 + 256 * 4 = 1064 for
        // 8 bits.
        uint8_t* pixels = table + uint64_t(kDibColourBytes) * DibDefaultColours(bitCount);
        for (uint32_t y = 0; y < height; ++y) {
            std::memcpy(pixels + y * stride, row.Data(), size_t(stride));
        }
    }
    return ERR_NONE;
}

} // namespace

KelvorErrorCode CreateDIB(HGLOBAL* out, uint32_t width, uint32_t height, uint32_t bitCount,
                          uint8_t greyscale, uint8_t red, uint8_t green, uint8_t blue,
                          const uint8_t* palette) {
    // Cut to 16 bits before the zero test, so a width of 65536 is refused and 65537 makes a bitmap
    // 1 pixel wide.
    width = DibSide(width);
    height = DibSide(height);
    if (!out || width == 0 || height == 0 || (greyscale && bitCount != 8) ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
        return ERR_BAD_PARAMETER;
    }
    const uint64_t bytes = DibBlockBytes(width, height, bitCount);
    if (!DibBytesFit(bytes) || !AdmitBitmap(width, height) || !AdmitBlock(bytes)) {
        return ERR_OUT_OF_MEMORY;
    }
    // Must be zeroed: WriteNewDib skips the fill for black at 24 bits and for palette index 0, and
    // leaves those rows as allocated.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(bytes));
    if (!block) {
        return ERR_OUT_OF_MEMORY;
    }
    HGLOBAL scratch = GlobalAlloc(GMEM_MOVEABLE, size_t(DibStride(width, bitCount)));
    if (!scratch) {
        GlobalFree(block);
        return ERR_OUT_OF_MEMORY;
    }
    const KelvorErrorCode result = WriteNewDib(block, scratch, width, height, bitCount,
                                               greyscale != 0, red, green, blue, palette);
    GlobalFree(scratch);
    if (result != ERR_NONE) {
        GlobalFree(block);
        return result;
    }
    *out = block;
    return ERR_NONE;
}

namespace {

// A channel bitmap whose pixel bytes are `fill` (fillPixels) or undefined.
KelvorErrorCode MakeChannelBitmap(int64_t width, int64_t height, uint16_t depth, uint8_t grey,
                                  uint8_t fill, bool fillPixels, HGLOBAL* handle) {
    if (!handle || !KnownDepth(depth) || width < 0 || height < 0 || width > INT32_MAX ||
        height > INT32_MAX) {
        return ERR_BAD_PARAMETER;
    }
    *handle = 0;
    // With both sides at most 2^31 - 1, the largest product is about 6.4e9 * 2.1e9 = 1.4e19, below
    // the 1.8e19 that 64 bits hold, so it cannot wrap before DibBytesFit sees it.
    const uint64_t stride = DibStride(uint64_t(width), depth);
    const uint64_t offset = kDibHeaderBytes + uint64_t(kDibColourBytes) * DibDefaultColours(depth);
    const uint64_t pixelBytes = stride * uint64_t(height);
    if (!DibBytesFit(offset + pixelBytes) || !AdmitBitmap(uint64_t(width), uint64_t(height)) ||
        !AdmitBlock(offset + pixelBytes)) {
        return ERR_OUT_OF_MEMORY;
    }
    // A bitmap filled with a colour, or left for its first channel to fill,
    // need not be zeroed first: its header and colour table are written
    // whole here.
    const bool zeroed = fillPixels && fill == 0;
    HGLOBAL block = GlobalAlloc(zeroed ? UINT(GHND) : UINT(GMEM_MOVEABLE),
                                static_cast<SIZE_T>(offset + pixelBytes));
    if (!block) {
        return ERR_OUT_OF_MEMORY;
    }
    {
        CLockedBlock dib(block);
        if (!dib.Data()) {
            GlobalFree(block);
            return ERR_OUT_OF_MEMORY;
        }
        if (!zeroed) {
            // This block came uninitialised; clearing it up to the first pixel gives the table
            // entries that WriteChannelColourTable skips their zeros.
            std::memset(dib.Data(), 0, static_cast<size_t>(offset));
        }
        WriteHeader(dib.Data(), uint32_t(width), uint32_t(height), depth, stride);
        WriteChannelColourTable(dib.Data() + kDibHeaderBytes, depth, grey);
        if (fillPixels && fill != 0) {
            std::memset(dib.Data() + offset, fill, static_cast<size_t>(pixelBytes));
        }
    }
    *handle = block;
    return ERR_NONE;
}

} // namespace

KelvorErrorCode CreateChannelBitmap(int64_t width, int64_t height, uint16_t depth, uint8_t grey,
                                    uint8_t fill, HGLOBAL* handle) {
    return MakeChannelBitmap(width, height, depth, grey, fill, true, handle);
}

KelvorErrorCode CreateUnfilledChannelBitmap(int64_t width, int64_t height, uint16_t depth,
                                            uint8_t grey, HGLOBAL* handle) {
    return MakeChannelBitmap(width, height, depth, grey, 0, false, handle);
}

KelvorErrorCode CreatePlane(HGLOBAL* out, uint64_t width, uint64_t height, uint8_t fill) {
    if (!out || width == 0 || height == 0) {
        return ERR_BAD_PARAMETER;
    }
    // Tested here because CreateChannelBitmap would answer ERR_BAD_PARAMETER for such a size; it
    // also keeps the casts to int64_t from turning negative.
    if (width > INT32_MAX || height > INT32_MAX) {
        return ERR_OUT_OF_MEMORY;
    }
    HGLOBAL plane = 0;
    const KelvorErrorCode result =
        CreateChannelBitmap(int64_t(width), int64_t(height), 8, 1, fill, &plane);
    if (result == ERR_NONE) {
        *out = plane;
    }
    return result;
}

uint32_t NearestColourEntry(const uint8_t* colours, uint32_t count, uint8_t red, uint8_t green,
                            uint8_t blue) {
    // The greatest distance, 3 * 255 * 255 = 195075, fits an int32_t. On the grey ramp, (10, 20,
    // 30) gives 203 at entry 19, 200 at 20 and 203 at 21, so 20 wins.
    uint32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* entry = colours + uint64_t(k) * kDibColourBytes;
        const int32_t db = int32_t(entry[0]) - blue;
        const int32_t dg = int32_t(entry[1]) - green;
        const int32_t dr = int32_t(entry[2]) - red;
        const int32_t distance = dr * dr + dg * dg + db * db;
        // Strictly less keeps the lower index on a tie; an exact match ends the search, since no
        // later entry can beat it.
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
            if (distance == 0) {
                break;
            }
        }
    }
    return best;
}

int16_t NearestPaletteIndex(HGLOBAL dib, uint8_t red, uint8_t green, uint8_t blue) {
    CLockedDib locked(dib);
    if (!locked.Valid() || locked.View().bitCount == 24) {
        return -1;
    }
    // Only indices a 16-bit answer can carry are searched; a bitmap of 8
    // bits or less never has more entries than that.
    const uint32_t count = locked.View().colourCount < 32768 ? locked.View().colourCount : 32768;
    return int16_t(NearestColourEntry(locked.View().colours, count, red, green, blue));
}

KelvorErrorCode ApplyPalette(HGLOBAL dib, uint32_t count, HGLOBAL entries) {
    if (!dib || !entries) {
        return ERR_BAD_PARAMETER;
    }
    CLockedDib locked(dib);
    if (!locked.Valid()) {
        return ERR_BAD_PARAMETER;
    }
    SDibHeader header;
    std::memcpy(&header, locked.View().block, sizeof header);
    // These bitmaps answer success whatever `count` is, because this comes before the count test.
    if (locked.View().bitCount == 24 || header.biClrUsed == 0) {
        return ERR_NONE;
    }
    if (header.biClrUsed != count) {
        return ERR_BAD_PARAMETER;
    }
    CLockedBlock source(entries);
    // Divides the size instead of multiplying the count, which in 32 bits could wrap: 0x40000000
    // entries * 4 is 0.
    if (!source.Data() || source.Size() / kDibColourBytes < count) {
        return ERR_BAD_PARAMETER;
    }
    std::memcpy(locked.View().colours, source.Data(), size_t(count) * kDibColourBytes);
    return ERR_NONE;
}

KelvorErrorCode SetDIBResolution(HGLOBAL dib, uint32_t unit, double resolution) {
    if (!dib || (unit != 1 && unit != 2)) {
        return ERR_BAD_PARAMETER;
    }
    CLockedBlock block(dib);
    if (!block.Data()) {
        return ERR_NONE;
    }
    SDibView view;
    if (!ViewDib(block.Data(), block.Size(), &view)) {
        return ERR_BAD_PARAMETER;
    }
    const CDefaultFloatEnvironment environment; // the same ppm in every host
    // 300 per inch gives 118.11 per centimetre, then 11811.02 + 0.5, cut to 11811; 72 per inch
    // gives 2834.65 + 0.5, cut to 2835.
    const double perCentimetre = unit == 1 ? resolution * 0.39370078740157477 : resolution;
    // The conversion to int32_t drops the fraction, so the test below admits everything strictly
    // between its two bounds; outside them the conversion would be undefined, hence the 0.
    const double perMetre = perCentimetre * 100.0 + 0.5;
    // NaN fails both comparisons.
    const int32_t ppm = perMetre > -2147483649.0 && perMetre < 2147483648.0 ? int32_t(perMetre) : 0;
    SDibHeader header;
    std::memcpy(&header, view.block, sizeof header);
    header.biXPelsPerMeter = ppm;
    header.biYPelsPerMeter = ppm;
    std::memcpy(view.block, &header, sizeof header);
    return ERR_NONE;
}

bool NormaliseGreyPalette(HGLOBAL dib) {
    CLockedDib locked(dib);
    if (!locked.Valid() || locked.View().bitCount != 8) {
        return false;
    }
    const SDibView& view = locked.View();
    SDibHeader header;
    std::memcpy(&header, view.block, sizeof header);
    if (header.biClrUsed == 0) {
        header.biClrUsed = 256;
        std::memcpy(view.block, &header, sizeof header);
    }
    if (header.biClrUsed != 256) {
        return false;
    }
    // The levels are gathered from all 256 entries before the ramp overwrites them, so a coloured
    // entry found late still leaves the colours and the pixels intact.
    uint8_t level[256];
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = view.colours + i * kDibColourBytes;
        if (entry[0] != entry[1] || entry[1] != entry[2]) {
            return false;
        }
        level[i] = entry[0];
    }
    // Table and pixels must change together: if entry 3 was grey 200, a pixel byte 3 becomes 200,
    // and entry 200 of the ramp is that same grey.
    WriteGreyRamp(view.colours);
    for (uint32_t y = 0; y < view.height; ++y) {
        uint8_t* row = view.Row(y);
        for (uint64_t x = 0; x < view.stride; ++x) {
            row[x] = level[row[x]];
        }
    }
    return true;
}
