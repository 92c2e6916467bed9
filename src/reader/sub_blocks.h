// Pieces shared by the readers of sub-blocks inside the composite image
// bank, the selection and the alpha bank: opening a sub-block with its first
// chunk and the channel sub-block (id 5) up to its data.
#pragma once

#include <cstdint>

#include "reader/chunk.h"
#include "reader/framing.h"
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
