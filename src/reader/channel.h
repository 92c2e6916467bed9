// Channel bitmaps and the decoding of one channel's data into them.
//
// A channel bitmap is a packed DIB in one movable, zero-initialised
// global-memory block: the 40-byte header, the colour table, then the rows
// bottom-up, each padded to a multiple of 4 bytes. Both functions answer
// error codes and never raise.
#pragma once

#include <cstdint>

#include "io/file.h"
#include "platform/error_codes.h"
#include "platform/win32.h"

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

// Decodes one channel stored with compression `code` (0 raw, 1 run-length,
// 2 deflate) into `rect` of `bitmap` (left, top, right, bottom in the
// bitmap's pixels, right and bottom exclusive, rows counted from the top)
// and leaves the file right after the channel's data.
//
// For a 24-bit bitmap `kind` picks the colour the channel holds: 1 red,
// 2 green, 3 blue; a channel of another kind is read and stored nowhere.
// Other depths ignore `kind`.
//
// The rectangle comes from the file and may reach outside the bitmap: the
// channel's rows are still decoded in full, so that exactly its data is
// consumed, but only bytes that fall inside the bitmap's rows are stored.
// An empty rectangle (no rows, or zero-byte rows) reads nothing; rows of a
// negative width give ERR_BAD_FILE.
//
// Errors: ERR_BAD_PARAMETER for a missing or malformed bitmap or an
// unknown code; ERR_OUT_OF_MEMORY; ERR_READ for short or corrupt data; the
// file's own codes. After a failure the bitmap may be partly filled.
KelvorErrorCode ReadChannel(vcKFile& file, uint16_t code, uint16_t kind, HGLOBAL bitmap,
                            const RECT& rect);
