// Chunks: runs of bytes whose first field, a 32-bit length, counts the
// whole chunk including itself. Block readers load them whole into global
// memory and take their fields by offset from the chunk's start.
#pragma once

#include <cstdint>

#include "platform/global_block.h"
#include "reader/read_context.h"

struct SChunk {
    uint32_t length = 0; // the chunk's own length field
    CGlobalBlock block;  // empty when there is no chunk
};

// Pieces in which a chunk is read, with progress after each.
constexpr uint32_t kChunkPiece = 102400;

// The first chunk of a block. A stated length of 0 gives no chunk. A chunk
// longer than what is left of the file raises ERR_READ before anything is
// allocated; a stop answer of the progress callback raises ERR_CANCELLED.
SChunk ReadChunk(const SReadContext& context);

// A further chunk of a block, read at once without progress. A stated
// length of 0 or below `minimum` raises ERR_BAD_FILE; one longer than what
// is left of the file raises ERR_READ.
SChunk ReadSizedChunk(const SReadContext& context, uint32_t minimum);

// Raises ERR_READ unless `need` bytes are left in the file at `position`.
void RequireBytesLeft(const SReadContext& context, uint32_t position, uint64_t need);

// Reads `length` bytes from the file's position, which is `position`, into
// `to` in pieces of at most kChunkPiece bytes, reporting the position after
// each; a stop answer raises ERR_CANCELLED.
void ReadInPieces(const SReadContext& context, uint32_t position, uint8_t* to, uint32_t length);

// A chunk's fields by offset, locked for the life of the view. A field that
// does not lie inside the chunk raises ERR_BAD_FILE.
class CChunkView {
public:
    explicit CChunkView(const SChunk& chunk);

    uint8_t U8(uint32_t offset) const { return *At(offset, 1); }
    uint16_t U16(uint32_t offset) const;
    uint32_t U32(uint32_t offset) const;
    int32_t I32(uint32_t offset) const;
    // A double, bit for bit. It is stored, not returned: a double returned
    // by value passes through the x87 unit on 32-bit x86, which quiets a
    // signalling NaN and can trap in a host that unmasked exceptions.
    void F64(uint32_t offset, double* out) const;
    // Four signed 32-bit values: left, top, right, bottom.
    RECT Rect(uint32_t offset) const;
    // Copies `count` bytes from `offset` on.
    void Copy(uint32_t offset, uint32_t count, uint8_t* to) const;

private:
    const uint8_t* At(uint32_t offset, uint32_t width) const;

    CGlobalLock m_lock;
    uint32_t m_length;
};

// Names and texts keep at most this many bytes before their terminating
// zero, in an area one byte longer.
constexpr uint32_t kLongestName = 255;

// Copies the first min(length, kLongestName) bytes at `offset` into `to`
// and a terminating zero after them. Bytes outside the view raise
// ERR_BAD_FILE.
void CopyName(const CChunkView& view, uint32_t offset, uint32_t length, char* to);
