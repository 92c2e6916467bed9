#include "reader/sub_blocks.h"

#include "platform/kelvor_error.h"

namespace {

constexpr uint32_t kChannelTypeAt = 12;
constexpr uint32_t kChannelKindAt = 14;

} // namespace

SBlockHeader ReadSubBlock(const SReadContext& context, uint16_t id, uint32_t minimumBody,
                          uint32_t minimumChunk) {
    SBlockHeader header = ReadBlockHeader(*context.file);
    if (header.id != id || header.length < minimumBody) {
        RaiseError(ERR_BAD_FILE);
    }
    header.chunk = ReadChunk(context);
    if (header.chunk.block.Empty() || header.chunk.length < minimumChunk) {
        RaiseError(ERR_BAD_FILE);
    }
    return header;
}

SChannelSubBlock ReadChannelSubBlock(const SReadContext& context, uint32_t minimumBody) {
    SBlockHeader header = ReadSubBlock(context, kBlockChannel, minimumBody, 0);
    CChunkView chunk(header.chunk);
    return SChannelSubBlock{chunk.U16(kChannelTypeAt), chunk.U16(kChannelKindAt)};
}
