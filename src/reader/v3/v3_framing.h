// Block framing of major version 3 and lower: the 14-byte block header
// ("~BK\0", id, leading-data length, body length) and the block's leading
// data, which follows the header directly and is loaded whole before the
// block's reader takes its fields by offset.
#pragma once

#include <cstdint>

#include "reader/chunk.h"
#include "reader/read_context.h"

constexpr uint32_t kBlockHeaderSizeV3 = 14;

struct SBlockHeaderV3 {
    uint16_t id = 0;
    uint32_t leadingLength = 0;
    uint32_t length = 0; // bytes of the block after its header, leading data included
    // The leading data once loaded, as a run of bytes of `leadingLength`
    // bytes whose fields are taken by offset from its start (it has no
    // length field of its own).
    SChunk leading;
};

// Raises ERR_READ on a short read or a wrong magic.
SBlockHeaderV3 ReadBlockHeaderV3(vcKFile& file);

// Loads the block's leading data from the file's position into a new block
// beside the header, in pieces with progress after each. A length of 0
// gives no block. Leading data longer than what is left of the file raises
// ERR_READ before anything is allocated; a stop answer ERR_CANCELLED.
void ReadLeadingDataV3(const SReadContext& context, SBlockHeaderV3& header);

// Reads the next sub-block header, checks that it is block `id` with at
// least `minimum` bytes of leading data (else ERR_BAD_FILE, before
// anything is loaded) and loads the leading data.
SBlockHeaderV3 ReadSubBlockV3(const SReadContext& context, uint16_t id, uint32_t minimum);

// The leading data's fields; the header must hold some.
inline CChunkView LeadingView(const SBlockHeaderV3& header) {
    return CChunkView(header.leading);
}

// Moves over what is left of a block whose leading data has been loaded:
// its body after the leading data. A body shorter than its leading data
// raises ERR_BAD_FILE.
void SkipRestOfBlockV3(const SReadContext& context, const SBlockHeaderV3& header);
