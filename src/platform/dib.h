// The library's bitmaps: the canvas, the coverage plane, every bitmap the
// read conduit hands out and every channel bitmap the reader fills are
// packed DIBs (dib_layout.h) in one moveable, zero-initialised
// global-memory block: the 40-byte header, the colour table, then the rows
// bottom-up, each padded to a multiple of 4 bytes. This module makes them
// (CreateDIB, CreatePlane, CreateChannelBitmap, with one header writer),
// finds the nearest colour of a colour table, copies palettes in (the
// reader copies a stored composite's palette the same way), writes the
// resolution and turns grey palettes into the identity grey ramp.
#pragma once

#include <cstdint>

#include "platform/dib_layout.h"
#include "platform/error_codes.h"
#include "platform/global_block.h"
#include "platform/win32.h"

// Makes a DIB of `width` x `height` pixels (each taken as a 16-bit value,
// so 65536 counts as 0) with 1, 4, 8 or 24 bits per pixel, filled with the
// colour (red, green, blue) or with the palette entry nearest to it.
// `palette`, when given, holds the colour table's 2, 16 or 256 entries;
// otherwise the default table of the depth is written (8 bits: the grey
// ramp when `greyscale` is set, else the 6 x 6 x 6 colour cube). Stores
// the handle in `*out` only on success. ERR_BAD_PARAMETER for a zero size,
// an unsupported depth or greyscale below or above 8 bits;
// ERR_OUT_OF_MEMORY when the block cannot be had.
KelvorErrorCode CreateDIB(HGLOBAL* out, uint32_t width, uint32_t height, uint32_t bitCount,
                          uint8_t greyscale, uint8_t red, uint8_t green, uint8_t blue,
                          const uint8_t* palette);

// The side CreateDIB makes of a side `requested` (its low 16 bits): the
// canvas of an image that declares `requested` pixels.
inline uint32_t DibSide(int64_t requested) {
    return uint32_t(uint64_t(requested) & 0xFFFFu);
}

// Makes an 8-bit plane with the grey ramp of `width` x `height` pixels,
// every pixel (and the row padding) `fill`. Unlike CreateDIB it takes the
// full sizes, as a layer's rectangle gives them: the channel bitmap of
// depth 8 with the grey ramp, but ERR_BAD_PARAMETER for a zero size; ERR_OUT_OF_MEMORY for a size
// no DIB can have or a block that cannot be had. Stores the handle in `*out` only on success.
KelvorErrorCode CreatePlane(HGLOBAL* out, uint64_t width, uint64_t height, uint8_t fill);

// Makes a bitmap of `width` x `height` pixels of `depth` bits (1, 4, 8 or
// 24) with every pixel byte set to `fill`. Colour table: black and white
// for 1 bit; 16 zero entries for 4 bits; for 8 bits the grey ramp when
// `grey` is non-zero, else 256 zero entries; none for 24 bits. A width or
// height of 0 (an empty rectangle) makes a bitmap of no pixels: its header
// and colour table only.
// ERR_BAD_PARAMETER for another depth, a negative size (an inverted
// rectangle) or one that does not fit 32 bits, or a null `handle`;
// ERR_OUT_OF_MEMORY when the block cannot be had. The sizes come from the file: callers pass them
// computed in 64 bits (right - left, for instance) so that nothing wraps on the way.
KelvorErrorCode CreateChannelBitmap(int64_t width, int64_t height, uint16_t depth, uint8_t grey,
                                    uint8_t fill, HGLOBAL* handle);
// The same bitmap with its pixel bytes (row ends included) left undefined,
// for a caller that writes every one of them before anything reads it.
KelvorErrorCode CreateUnfilledChannelBitmap(int64_t width, int64_t height, uint16_t depth,
                                            uint8_t grey, HGLOBAL* handle);

// Index of the colour-table entry nearest to (red, green, blue) by squared
// distance, the lower index on a tie; 0 for an empty table; -1 for a 24-bit
// DIB or a block that is not a DIB.
int16_t NearestPaletteIndex(HGLOBAL dib, uint8_t red, uint8_t green, uint8_t blue);

// The same search over `count` entries of 4 bytes (blue, green, red,
// reserved) at `colours`.
uint32_t NearestColourEntry(const uint8_t* colours, uint32_t count, uint8_t red, uint8_t green,
                            uint8_t blue);

// Copies `count` entries from the block `entries` into the colour table of
// a 1-, 4- or 8-bit DIB. ERR_BAD_PARAMETER, with nothing changed, when
// either handle is missing, the DIB is malformed, its table has another
// number of entries, or the entry block is shorter than `count` entries.
// 24-bit DIBs and DIBs with biClrUsed 0 are left alone and answer 0.
KelvorErrorCode ApplyPalette(HGLOBAL dib, uint32_t count, HGLOBAL entries);

// Writes the resolution (pixels per inch for unit 1, per centimetre for
// unit 2) as pixels per metre, rounded, into both resolution fields. A
// value that no 32-bit field can hold is written as 0 (unknown). Another
// unit, a missing or malformed DIB: ERR_BAD_PARAMETER, nothing written. A
// block that cannot be locked is left alone and answers 0.
KelvorErrorCode SetDIBResolution(HGLOBAL dib, uint32_t unit, double resolution);

// Whether the locked block is a well-formed 8-bit DIB: a plane (coverage,
// transparency, mask) as CreatePlane makes it.
inline bool IsPlane(const CLockedDib& dib) {
    return dib.Valid() && dib.View().bitCount == 8;
}

// Whether the DIB's colour table is the identity grey ramp (gwqvx/dib.hpp).
using gwqvx::IsGreyRamp;

// Turns an 8-bit DIB whose 256 entries are all grey into one with the
// identity grey ramp: every pixel byte becomes the grey level of the entry
// it indexed. Answers whether the DIB now has the ramp; a table with a
// coloured entry, another depth or another entry count answers no and is
// left as it was (biClrUsed 0 is first written as 256, which means the same).
bool NormaliseGreyPalette(HGLOBAL dib);
