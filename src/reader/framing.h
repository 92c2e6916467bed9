// Block and field framing of major version 4 and later: the 10-byte block
// header ("~BK\0", id, body length) that starts every block and sub-block,
// the 10-byte field header ("~FL\0", key, data length) of the creator and
// extended-data blocks, and moving over data that is not read.
#pragma once

#include <cstdint>
#include <functional>

#include "io/file.h"
#include "reader/chunk.h"
#include "reader/read_context.h"

constexpr uint32_t kBlockHeaderSize = 10;
constexpr uint32_t kFieldHeaderSize = 10;

// A block header as read, with the block's first chunk beside it once a
// block reader has loaded it.
struct SBlockHeader {
    uint16_t id = 0;
    uint32_t length = 0; // bytes of the block after its header
    SChunk chunk;
};

struct SFieldHeader {
    uint16_t key = 0;
    uint32_t length = 0; // bytes of data after the header
};

// One exact read of a little-endian 32-bit value.
uint32_t ReadFileU32(vcKFile& file);

// Raise ERR_READ on a short read or a wrong magic.
SBlockHeader ReadBlockHeader(vcKFile& file);
SFieldHeader ReadFieldHeader(vcKFile& file);

// The one loop over field entries (the creator block and the extended
// data, in both versions): walks `length` bytes of field entries from the
// file's position, reads each field's header, hands it to `read` (which
// reads or skips the field's data; the file stands after the field's
// header), reports progress (a stop answer raises ERR_CANCELLED) and counts
// the field's stated length and header off. A wrong field magic, or fields
// whose lengths run past `length`, raise ERR_READ.
void ReadFieldEntries(const SReadContext& context, uint32_t length,
                      const std::function<void(const SFieldHeader& field)>& read);

// Opens a block whose header has been read, the one way every block
// reader begins: ERR_BAD_FILE when the body is shorter than `minimumBody`;
// then the block's first chunk is read into header.chunk (ReadChunk's
// failures are raised) and ERR_BAD_FILE follows when it is missing or
// shorter than `minimumChunk`.
void OpenBlock(const SReadContext& context, SBlockHeader& header, uint32_t minimumBody,
               uint32_t minimumChunk);

// Reads a sub-block's header and its first chunk. Raises ERR_READ for a
// wrong magic; ERR_BAD_FILE when the id is not `id`, the body is shorter
// than `minimumBody` or the chunk is missing or shorter than
// `minimumChunk`. The header is checked before the chunk is loaded.
SBlockHeader ReadSubBlock(const SReadContext& context, uint16_t id, uint32_t minimumBody,
                          uint32_t minimumChunk);

// The first chunk of ReadSubBlock with `minimum` for both the body and the
// chunk.
SChunk ReadFirstChunk(const SReadContext& context, uint16_t id, uint32_t minimum);

// Moves forward by `distance` bytes, in steps that the file's signed 32-bit
// distance can carry, and answers the new position. Moving past the end of
// the file is allowed; what is read there fails.
uint32_t SeekForward(vcKFile& file, uint32_t distance);

// Moves to `position` counted from the start of the file, whatever its
// size, and answers it.
uint32_t SeekTo(vcKFile& file, uint32_t position);

// Moves over `length` bytes and reports progress; a length of 0 is not
// moved over and reports nothing. A stop answer raises ERR_CANCELLED.
void SkipBytes(const SReadContext& context, uint32_t length);

// Moves over the block's body as SkipBytes does.
void SkipBlock(const SReadContext& context, const SBlockHeader& header);
