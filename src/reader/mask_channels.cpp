#include "reader/mask_channels.h"

#include "reader/chunk.h"
#include "reader/sub_blocks.h"

namespace {

constexpr uint32_t kBitmapChunkMinimum = 8;
constexpr uint32_t kMaskChannelMinimum = 1;
constexpr uint16_t kPlaneDepth = 8;

bool IsMaskChannel(uint16_t bitmapType) {
    return bitmapType == 3 || bitmapType == 4;
}

} // namespace

CGlobalBlock ReadMaskChannels(const SReadContext& context, const RECT& rectangle,
                              const RECT& placement) {
    uint16_t count;
    {
        SChunk bitmaps = ReadSizedChunk(context, kBitmapChunkMinimum);
        count = CChunkView(bitmaps).U16(6);
    }
    const int64_t width = int64_t(rectangle.right) - rectangle.left;
    const int64_t height = int64_t(rectangle.bottom) - rectangle.top;
    CGlobalBlock plane;
    for (uint32_t i = 0; i < count; ++i) {
        SChannelSubBlock channel = ReadChannelSubBlock(context, kMaskChannelMinimum);
        if (!IsMaskChannel(channel.bitmapType)) {
            continue;
        }
        if (plane.Empty()) {
            plane = MakeChannelBitmap(width, height, kPlaneDepth, 1, 0);
        }
        DecodeChannelInto(context, context.compression, channel.kind, plane, kPlaneDepth,
                          placement);
    }
    return plane;
}
