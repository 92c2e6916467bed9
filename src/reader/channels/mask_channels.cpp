// Reads the channels of a selection or an alpha channel into one 8-bit
// plane.
#include "reader/channels/mask_channels.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/dib.h"
#include "platform/kelvor_error.h"
#include "reader/channels/channel_target.h"
#include "reader/chunk.h"
#include "reader/conduit_calls.h"
#include "reader/sub_blocks.h"

namespace {

// Enough for the count, which takes the two bytes at offset 6 and so ends at 8.
constexpr uint32_t kBitmapChunkMinimum = 8;
constexpr uint32_t kMaskChannelMinimum = 1;
constexpr uint16_t kPlaneDepth = 8;

bool IsMaskChannel(uint16_t bitmapType) {
    return bitmapType == 3 || bitmapType == 4;
}

// Whether the rectangle's sides lie further apart than a bitmap's 32-bit
// width or height can reach. Such a plane is refused with
// ERR_BAD_PARAMETER, the answer CreateChannelBitmap gives for that size (a
// layer's bitmaps answer ERR_OUT_OF_MEMORY for it instead).
bool TooWideToMake(const RECT& rectangle) {
    // Taken in 64 bits because sides at -2000000000 and 2000000000 lie 4000000000 apart, more than
    // 32 signed bits hold. A rectangle whose sides run backwards gives a negative distance and is
    // not refused here.
    const int64_t width = int64_t(rectangle.right) - rectangle.left;
    const int64_t height = int64_t(rectangle.bottom) - rectangle.top;
    return width >= 0 && height >= 0 && (width > INT32_MAX || height > INT32_MAX);
}

} // namespace

void DeliverSelection(const SConduit* table, CGlobalBlock plane, const RECT& rectangle) {
    // Tested while `plane` still owns its block, so that raising here releases it.
    if (!HasEntry(table, &SConduit::PutSelection)) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    SSelectionInfo selection;
    std::memset(&selection, 0, sizeof selection);
    selection.size = sizeof selection;
    selection.rect = ToSRect(rectangle);
    // Ownership is given up before the call, so the block is not freed here even when the receiver
    // answers with a failure.
    selection.plane = plane.Release();
    Deliver(table, &SConduit::PutSelection, &selection);
}

void DeliverAlphaChannel(const SConduit* table, SAlphaChannelInfo& info, CGlobalBlock plane) {
    if (!HasEntry(table, &SConduit::PutAlphaChannel)) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    info.plane = plane.Release();
    Deliver(table, &SConduit::PutAlphaChannel, &info);
}

bool PlacementFits(const RECT& channel, const RECT& placement) {
    // Sides at 10 and 110, in either order, give a width of 100: a placement's right of 100 fits
    // and 101 does not.
    const int64_t width = std::llabs(int64_t(channel.right) - channel.left);
    const int64_t height = std::llabs(int64_t(channel.bottom) - channel.top);
    return placement.left >= 0 && placement.top >= 0 && placement.right <= width &&
           placement.bottom <= height;
}

CGlobalBlock ReadMaskChannels(const SReadContext& context, const RECT& rectangle,
                              const RECT& placement) {
    uint16_t count;
    {
        // The inner scope frees the bitmap chunk once its count is taken, before channels are
        // decoded.
        SChunk bitmaps = ReadSizedChunk(context, kBitmapChunkMinimum);
        count = CChunkView(bitmaps).U16(6);
    }
    CGlobalBlock plane;
    // The target points at `plane`, so every channel decoded below shares that one plane instead
    // of getting its own.
    const SChannelTarget target{&plane, rectangle, kPlaneDepth, 1, 0, placement};
    for (uint32_t i = 0; i < count; ++i) {
        SChannelSubBlock channel = ReadChannelSubBlock(context, kMaskChannelMinimum);
        if (!IsMaskChannel(channel.bitmapType)) {
            continue;
        }
        // Tested only after the type, so an oversized rectangle raises nothing when no channel of
        // type 3 or 4 follows.
        if (TooWideToMake(rectangle)) {
            RaiseError(ERR_BAD_PARAMETER);
        }
        DecodeChannelInto(context, context.compression, channel.kind, target);
    }
    return plane;
}
