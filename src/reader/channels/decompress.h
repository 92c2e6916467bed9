// The per-channel decoder of channel data: raw rows, run-length coded rows
// and one deflate stream per channel.
//
// A decoder reads exactly as many bytes from the file as the rows it is
// asked for need: after FinishDecompressor the file stands right after the
// last byte of the channel's data, where the next sub-block header begins.
//
// The functions answer error codes and never raise: a CKException from the
// file is caught and its code answered.
#pragma once

#include <cstdint>

#include "io/file.h"
#include "platform/error_codes.h"

// Compression codes of channel data as the file stores them.
constexpr uint16_t kChannelRaw = 0;       // the rows' bytes one after another
constexpr uint16_t kChannelRunLength = 1; // run-length packets, row by row
constexpr uint16_t kChannelDeflate = 2;   // one zlib stream holding every row

// One channel's decoding state, in its own global-memory block. Raw
// channels have none (the context is null).
struct SDecompressor;

// Which bytes of a decoded row are kept: bytes [first, first + size) of the
// row go to destination[0 .. size). Every other byte of the row is decoded
// (and its input consumed) as usual, then dropped; with size 0 the whole
// row is dropped and destination may be null.
struct SRowWindow {
    uint8_t* destination;
    uint32_t first;
    uint32_t size;
};

// Makes the decoder for `code`. ERR_BAD_PARAMETER for an unknown code,
// ERR_OUT_OF_MEMORY when the context cannot be allocated, ERR_READ when the
// deflate stream cannot be set up. On failure nothing is left behind and
// *context is null (FinishDecompressor on it does nothing).
KelvorErrorCode CreateDecompressor(uint16_t code, SDecompressor** context);

// Decodes the next row of `count` bytes and keeps the part `window` names
// (which must lie inside the row). Each row ends where its data ends:
// a run-length packet that reaches past the row is consumed whole and cut
// at the row's end. Short or corrupt data and a deflate stream that ends
// before its rows are complete give ERR_READ; a context that is not one
// `code` makes gives ERR_BAD_PARAMETER.
KelvorErrorCode DecompressRow(uint16_t code, SDecompressor* context, vcKFile& file, uint32_t count,
                              const SRowWindow& window);

// The whole row into `destination`.
inline KelvorErrorCode DecompressRow(uint16_t code, SDecompressor* context, vcKFile& file,
                                     uint8_t* destination, uint32_t count) {
    return DecompressRow(code, context, file, count, SRowWindow{destination, 0, count});
}

// Decodes and drops `rows` rows of `count` bytes, consuming exactly what as
// many DecompressRow calls with an empty window would, with the same
// result. Raw and deflate rows are one run of bytes to the decoder, so the
// cost follows the bytes, not the number of rows.
KelvorErrorCode SkipRows(uint16_t code, SDecompressor* context, vcKFile& file, uint32_t count,
                         uint64_t rows);

// Puts back what the decoder read ahead and has not used, and releases the
// context (on every path, also after a failure). ERR_BAD_PARAMETER for an
// unknown code; the file's code when moving back fails; ERR_READ when the
// deflate stream reports an error on closing.
KelvorErrorCode FinishDecompressor(uint16_t code, SDecompressor* context, vcKFile& file);
