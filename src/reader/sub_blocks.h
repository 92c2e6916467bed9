// The channel sub-block (id 5) of the composite image bank, the selection
// and the alpha bank, read up to its data.
#pragma once

#include <cstdint>

#include "reader/chunk.h"
#include "reader/framing.h"
#include "reader/read_context.h"

// What a channel sub-block's chunk says about the data after it.
struct SChannelSubBlock {
    uint16_t bitmapType;
    uint16_t kind; // 24 bits: 1 red, 2 green, 3 blue
};

// Reads a channel sub-block (id 5) up to its data: the header, a body of at
// least `minimumBody` bytes and a chunk that holds the bitmap type and the
// kind (else ERR_BAD_FILE).
SChannelSubBlock ReadChannelSubBlock(const SReadContext& context, uint32_t minimumBody);
