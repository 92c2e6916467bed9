#include "reader/layer_channels.h"

#include "platform/kelvor_error.h"
#include "reader/channel.h"
#include "reader/framing.h"

namespace {

constexpr uint32_t kBitmapChunkMinimum = 8;

// Channel bitmap types.
constexpr uint16_t kChannelImage = 0;
constexpr uint16_t kChannelTransparency = 1;
constexpr uint16_t kChannelMask = 2;
constexpr uint16_t kChannelAdjustmentMask = 7;

struct SChannelHeader {
    uint32_t compressedLength;
    uint16_t type;
    uint16_t kind;
};

// What a channel fills: the bitmap, how it is made, and where its rows go.
struct SChannelTarget {
    CGlobalBlock* bitmap;
    RECT bounds; // the rectangle the bitmap covers
    uint16_t depth;
    uint8_t grey;
    uint8_t fill;
    RECT placement;
};

void Check(KelvorErrorCode code) {
    if (code != ERR_NONE) {
        RaiseError(code);
    }
}

// Makes a bitmap of the rectangle's size, computed in 64 bits; a size no
// bitmap can have is memory that cannot be had.
CGlobalBlock MakeBitmap(int64_t width, int64_t height, uint16_t depth, uint8_t grey, uint8_t fill) {
    if (width > INT32_MAX || height > INT32_MAX) {
        RaiseError(ERR_OUT_OF_MEMORY);
    }
    HGLOBAL handle = 0;
    Check(CreateChannelBitmap(width, height, depth, grey, fill, &handle));
    return CGlobalBlock::Adopt(handle);
}

void DecodeInto(const SReadContext& context, const SChannelHeader& channel,
                const SChannelTarget& target) {
    const int64_t width = int64_t(target.bounds.right) - target.bounds.left;
    const int64_t height = int64_t(target.bounds.bottom) - target.bounds.top;
    if (width <= 0 || height <= 0) {
        CGlobalBlock scratch = MakeBitmap(1, 1, target.depth, target.grey, target.fill);
        Check(ReadChannel(*context.file, context.compression, channel.kind, scratch.Handle(),
                          target.placement));
        return;
    }
    if (target.bitmap->Empty()) {
        *target.bitmap = MakeBitmap(width, height, target.depth, target.grey, target.fill);
    }
    Check(ReadChannel(*context.file, context.compression, channel.kind, target.bitmap->Handle(),
                      target.placement));
}

// Reads one channel sub-block's header and chunk; its data follows.
SChannelHeader ReadChannelHeader(const SReadContext& context) {
    SBlockHeader header = ReadBlockHeader(*context.file);
    header.chunk = ReadChunk(context);
    if (header.id != kBlockChannel || header.length == 0 || header.chunk.block.Empty()) {
        RaiseError(ERR_BAD_FILE);
    }
    const CChunkView view(header.chunk);
    return SChannelHeader{view.U32(4), view.U16(12), view.U16(14)};
}

void ReadOneChannel(const SReadContext& context, const SLayerInfo& layer,
                    const SLayerPlacement& placement, SLayerBitmaps& bitmaps) {
    const SChannelHeader channel = ReadChannelHeader(context);
    const SRect imageRect = layer.imageRect;
    const SRect maskRect = layer.maskRect;
    const uint16_t depth = context.bitDepth;
    switch (channel.type) {
    case kChannelImage:
        DecodeInto(context, channel,
                   SChannelTarget{&bitmaps.image, ToRECT(imageRect), depth, context.greyscale,
                                  uint8_t(depth == 24 ? 255 : 0), placement.saved});
        break;
    case kChannelTransparency:
        DecodeInto(
            context, channel,
            SChannelTarget{&bitmaps.transparency, ToRECT(imageRect), 8, 1, 0, placement.saved});
        break;
    case kChannelMask:
    case kChannelAdjustmentMask:
        DecodeInto(context, channel,
                   SChannelTarget{&bitmaps.mask, ToRECT(maskRect), 8, 1, 0, placement.savedMask});
        break;
    default:
        // A kind of channel this reader does not know: its data is moved
        // over, so that the layer's other channels are still read.
        SeekForward(*context.file, channel.compressedLength);
        break;
    }
}

} // namespace

void ReadLayerChannels(const SReadContext& context, const SLayerInfo& layer,
                       const SLayerPlacement& placement, SLayerBitmaps& bitmaps) {
    uint16_t count;
    {
        const SChunk chunk = ReadSizedChunk(context, kBitmapChunkMinimum);
        count = CChunkView(chunk).U16(6);
    }
    for (uint16_t i = 0; i < count; ++i) {
        ReadOneChannel(context, layer, placement, bitmaps);
    }
}
