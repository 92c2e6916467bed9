// How large a channel bitmap a file may ask for. A file names the size of
// every layer, mask, composite and thumbnail before any of its pixels; a
// few hundred bytes could otherwise ask for gigabytes. A bitmap is made
// when it is no larger than a small multiple of the canvas, or when the
// bytes left in the file can decode to at least one full channel of it.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "reader/read_context.h"

// Every bitmap of at most this many bytes per pixel of the canvas
// (4 times a 32-bit canvas) is allowed, and every bitmap of at most
// kBitmapFloorBytes whatever the canvas.
constexpr uint64_t kBitmapBytesPerCanvasPixel = 16;
constexpr uint64_t kBitmapFloorBytes = uint64_t(1) << 20;

// The most bytes that `left` bytes of channel data stored with `code` can
// decode to: raw data exactly its bytes; run-length data 127 bytes for
// every 2 (one run packet); deflate data 1032 bytes for every byte (the
// format's largest expansion). 0 for an unknown code.
uint64_t MostDecodedBytes(uint16_t code, uint64_t left);

// Raises before a bitmap of `width` x `height` pixels of `depth` bits is
// made for channels stored with `code` at the file's position and placed
// at `placement`, when the bitmap is larger than the canvas allows and the
// rest of the file cannot decode to one channel of it. The code raised is
// the one the read would reach anyway: ERR_BAD_PARAMETER for an unknown
// code, ERR_READ when even the placed rows cannot be in the file, else
// ERR_OUT_OF_MEMORY.
void RequireBitmapBudget(const SReadContext& context, uint16_t code, int64_t width, int64_t height,
                         uint16_t depth, const RECT& placement);
