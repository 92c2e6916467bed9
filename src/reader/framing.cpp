// Reads the block and field headers of major version 4 and later, opens
// blocks and walks field entries.
#include "reader/framing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/kelvor_error.h"
#include "reader/byte_order.h"
#include "reader/progress.h"

namespace {

constexpr uint32_t kLongestStep = 0x7FFFFFFFu;

// Reads a 10-byte header whose magic is three characters and a zero byte;
// answers the 16-bit value and the 32-bit length that follow.
void ReadTaggedHeader(vcKFile& file, const char (&magic)[4], uint16_t* value, uint32_t* length) {
    uint8_t bytes[10];
    file.Read(bytes, sizeof bytes, 1);
    if (std::memcmp(bytes, magic, 4) != 0) {
        RaiseError(ERR_READ);
    }
    *value = LoadU16(bytes + 4);
    *length = LoadU32(bytes + 6);
}

} // namespace

uint32_t ReadFileU32(vcKFile& file) {
    uint8_t bytes[4];
    file.Read(bytes, sizeof bytes, 1);
    return LoadU32(bytes);
}

SBlockHeader ReadBlockHeader(vcKFile& file) {
    SBlockHeader header;
    ReadTaggedHeader(file, "~BK", &header.id, &header.length);
    return header;
}

SFieldHeader ReadFieldHeader(vcKFile& file) {
    SFieldHeader header;
    ReadTaggedHeader(file, "~FL", &header.key, &header.length);
    return header;
}

void ReadFieldEntries(const SReadContext& context, uint32_t length,
                      const std::function<void(const SFieldHeader& field)>& read) {
    uint32_t remaining = length;
    while (remaining != 0) {
        SFieldHeader field = ReadFieldHeader(*context.file);
        read(field);
        ReportFilePosition(context);
        uint64_t used = uint64_t(field.length) + kFieldHeaderSize;
        if (remaining < used) {
            // The fields do not add up to the block's length.
            RaiseError(ERR_READ);
        }
        remaining -= static_cast<uint32_t>(used);
    }
}

void OpenBlock(const SReadContext& context, SBlockHeader& header, uint32_t minimumBody,
               uint32_t minimumChunk) {
    if (header.length < minimumBody) {
        RaiseError(ERR_BAD_FILE);
    }
    header.chunk = ReadChunk(context);
    if (header.chunk.block.Empty() || header.chunk.length < minimumChunk) {
        RaiseError(ERR_BAD_FILE);
    }
}

SBlockHeader ReadSubBlock(const SReadContext& context, uint16_t id, uint32_t minimumBody,
                          uint32_t minimumChunk) {
    SBlockHeader header = ReadBlockHeader(*context.file);
    if (header.id != id) {
        RaiseError(ERR_BAD_FILE);
    }
    OpenBlock(context, header, minimumBody, minimumChunk);
    return header;
}

SChunk ReadFirstChunk(const SReadContext& context, uint16_t id, uint32_t minimum) {
    return std::move(ReadSubBlock(context, id, minimum, minimum).chunk);
}

uint32_t SeekForward(vcKFile& file, uint32_t distance) {
    // A length of 2 GiB or more would move backwards as one signed distance
    // and could make a reader walk the same bytes for ever.
    uint32_t position;
    do {
        uint32_t step = std::min(distance, kLongestStep);
        position = file.Seek(static_cast<int32_t>(step), 1);
        distance -= step;
    } while (distance != 0);
    return position;
}

uint32_t SeekTo(vcKFile& file, uint32_t position) {
    // One move from the start when the distance fits a signed 32-bit value.
    if (position <= 0x7FFFFFFFu) {
        return file.Seek(static_cast<int32_t>(position), 0);
    }
    file.Seek(0, 0);
    return SeekForward(file, position);
}

void SkipBytes(const SReadContext& context, uint32_t length) {
    if (length == 0) {
        return;
    }
    ReportPosition(context, SeekForward(*context.file, length));
}

void SkipBlock(const SReadContext& context, const SBlockHeader& header) {
    SkipBytes(context, header.length);
}
