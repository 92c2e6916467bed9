#include "reader/sub_blocks.h"

#include "platform/kelvor_error.h"
#include "reader/channel.h"

namespace {

constexpr uint32_t kChannelTypeAt = 12;
constexpr uint32_t kChannelKindAt = 14;

void RaiseOnFailure(KelvorErrorCode code) {
    if (code != ERR_NONE) {
        RaiseError(code);
    }
}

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

RECT ChunkRect(const CChunkView& chunk, uint32_t offset) {
    return RECT{chunk.I32(offset), chunk.I32(offset + 4), chunk.I32(offset + 8),
                chunk.I32(offset + 12)};
}

CGlobalBlock MakeChannelBitmap(int64_t width, int64_t height, uint16_t depth, uint8_t grey,
                               uint8_t fill) {
    if (width <= 0 || height <= 0) {
        return CGlobalBlock();
    }
    HGLOBAL handle = 0;
    RaiseOnFailure(CreateChannelBitmap(width, height, depth, grey, fill, &handle));
    return CGlobalBlock::Adopt(handle);
}

void DecodeChannelInto(const SReadContext& context, uint16_t code, uint16_t kind,
                       const CGlobalBlock& bitmap, uint16_t depth, const RECT& rect) {
    if (!bitmap.Empty()) {
        RaiseOnFailure(ReadChannel(*context.file, code, kind, bitmap.Handle(), rect));
        return;
    }
    CGlobalBlock scratch = MakeChannelBitmap(1, 1, depth, 0, 0);
    RaiseOnFailure(ReadChannel(*context.file, code, kind, scratch.Handle(), rect));
}
