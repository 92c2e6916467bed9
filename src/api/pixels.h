// Turns the library's bitmaps (packed bottom-up DIBs and 8-bit planes in
// global memory) into the C interface's top-down pixel buffers.
#pragma once

#include <cstdint>

#include "gwqvx/api.h"
#include "platform/decode_path.h"
#include "platform/error_codes.h"
#include "platform/win32.h"

// The colours an indexed bitmap's pixels stand for, when they are not the
// bitmap's own colour table: `count` entries of 4 bytes (blue, green, red,
// reserved).
struct SColourTable {
    const uint8_t* entries = nullptr;
    uint32_t count = 0;
};

// The caller's buffer to convert into: `size` bytes at `pixels`, rows
// `stride` bytes apart (0: packed).
struct SPixelTarget {
    uint8_t* pixels = nullptr;
    size_t stride = 0;
    size_t size = 0;
};

// The answer for a target whose rows do not fit.
constexpr KelvorErrorCode kErrBufferTooSmall = GWQVX_ERR_BUFFER_TOO_SMALL;

// Fills `image` (zeroed first) with `dib` in `format` (RGB8, RGBA8 or, for
// 8-bit bitmaps, GREY8 of the pixel bytes themselves), placed at (left,
// top), in new pixels or, when `target` is given, in the caller's. RGBA8
// takes its alpha from `alpha`, an 8-bit plane of the same size (255 where
// it has no pixel, and everywhere without one). `white`, when given, is the
// bitmap's coverage plane: the pixels come out mixed with white through it
// as MergeWithWhite mixes them (the bitmap itself may be mixed on the way).
// `colours`, when given,
// replaces the colour table of an indexed bitmap. ERR_BAD_PARAMETER for a
// format that does not fit, ERR_NOT_SUPPORTED for a bitmap that is not a
// DIB of 1, 4, 8 or 24 bits, ERR_OUT_OF_MEMORY when the pixels cannot be
// had, kErrBufferTooSmall when the target cannot hold them (`image` then
// has the size and the packed stride needed, and no pixels). The rows are
// converted and mixed on the decode's `path`.
// With `consumed` (the caller frees the three bitmaps right after the call
// and reads nothing more from them), the memory of their rows is given back
// to the system as the rows are converted, so that the picture is not held
// twice over: afterwards their pixels are undefined.
KelvorErrorCode ConvertDib(HGLOBAL dib, HGLOBAL alpha, HGLOBAL white, const SColourTable* colours,
                           uint32_t format, int32_t left, int32_t top, const SPixelTarget* target,
                           gwqvx_image* image, EDecodePath path, bool consumed = false);
