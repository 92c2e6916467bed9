// Reads the block headers and leading data of major version 3 and lower.
#include "reader/v3/v3_framing.h"

#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/byte_order.h"
#include "reader/framing.h"

SBlockHeaderV3 ReadBlockHeaderV3(vcKFile& file) {
    uint8_t bytes[kBlockHeaderSizeV3];
    file.Read(bytes, sizeof bytes, 1);
    // The literal's terminating zero is the fourth byte compared, so the magic matches only with
    // its zero byte.
    if (std::memcmp(bytes, "~BK", 4) != 0) {
        RaiseError(ERR_READ);
    }
    SBlockHeaderV3 header;
    header.id = LoadU16(bytes + 4);
    header.leadingLength = LoadU32(bytes + 6);
    header.length = LoadU32(bytes + 10);
    return header;
}

void ReadLeadingDataV3(const SReadContext& context, SBlockHeaderV3& header) {
    const uint32_t length = header.leadingLength;
    // Drops whatever the header held, so a length of 0 leaves an empty chunk.
    header.leading = SChunk();
    if (length == 0) {
        return;
    }
    // A seek by 0 from the current position moves nothing and answers where the leading data
    // starts.
    const uint32_t position = context.file->Seek(0, 1);
    RequireBytesLeft(context, position, length);
    // Filled as a local and moved into the header only when complete: if a read raises, the header
    // keeps its empty chunk and the local frees the block.
    SChunk leading;
    leading.length = length;
    leading.block = CGlobalBlock::Allocate(length);
    {
        CGlobalLock lock(leading.block.Handle());
        ReadInPieces(context, position, lock.Bytes(), length);
    }
    header.leading = std::move(leading);
}

SBlockHeaderV3 ReadSubBlockV3(const SReadContext& context, uint16_t id, uint32_t minimum) {
    SBlockHeaderV3 header = ReadBlockHeaderV3(*context.file);
    if (header.id != id || header.leadingLength < minimum) {
        RaiseError(ERR_BAD_FILE);
    }
    ReadLeadingDataV3(context, header);
    return header;
}

void SkipRestOfBlockV3(const SReadContext& context, const SBlockHeaderV3& header) {
    // Without this check the unsigned subtraction would wrap: length 10 with leading length 12
    // would ask for a skip of 4294967294 bytes.
    if (header.length < header.leadingLength) {
        RaiseError(ERR_BAD_FILE);
    }
    SkipBytes(context, header.length - header.leadingLength);
}
