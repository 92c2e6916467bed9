// Pieces shared by the readers of sub-blocks inside the composite image
// bank, the selection and the alpha bank: opening a sub-block with its first
// chunk, the channel sub-block (id 5) and decoding one channel into a
// bitmap that may not exist.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "reader/chunk.h"
#include "reader/framing.h"
#include "reader/global_block.h"
#include "reader/read_context.h"

// Reads a sub-block's header and its first chunk. Raises ERR_READ for a
// wrong magic; ERR_BAD_FILE when the id is not `id`, the body is shorter
// than `minimumBody` or the chunk is missing or shorter than
// `minimumChunk`. The header is checked before the chunk is loaded.
SBlockHeader ReadSubBlock(const SReadContext& context, uint16_t id, uint32_t minimumBody,
                          uint32_t minimumChunk);

// What a channel sub-block's chunk says about the data after it.
struct SChannelSubBlock {
    uint16_t bitmapType;
    uint16_t kind; // 24 bits: 1 red, 2 green, 3 blue
};

// Reads a channel sub-block (id 5) up to its data: the header, a body of at
// least `minimumBody` bytes and a chunk that holds the bitmap type and the
// kind (else ERR_BAD_FILE).
SChannelSubBlock ReadChannelSubBlock(const SReadContext& context, uint32_t minimumBody);

// A rectangle of four signed 32-bit values at `offset` of a chunk.
RECT ChunkRect(const CChunkView& chunk, uint32_t offset);

// A new channel bitmap (CreateChannelBitmap), or an empty block when
// `width` or `height` is not above 0. Failures are raised.
CGlobalBlock MakeChannelBitmap(int64_t width, int64_t height, uint16_t depth, uint8_t grey,
                               uint8_t fill);

// Decodes one channel into `rect` of `bitmap` (ReadChannel) and raises its
// failure. Without a bitmap (its rectangle was empty) the channel is decoded
// into a one-pixel scratch bitmap of `depth` bits and dropped, so that its
// data is consumed all the same.
void DecodeChannelInto(const SReadContext& context, uint16_t code, uint16_t kind,
                       const CGlobalBlock& bitmap, uint16_t depth, const RECT& rect);
