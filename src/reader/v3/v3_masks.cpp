// The selection (block 6) and the alpha bank (block 7) of version 3, whose
// planes are filled by channels of bitmap types 3 and 4.
#include <cstring>
#include <utility>

#include "platform/kelvor_error.h"
#include "reader/channels/mask_channels.h"
#include "reader/conduit_calls.h"
#include "reader/framing.h"
#include "reader/v3/v3_blocks.h"
#include "reader/v3/v3_channels.h"

namespace {

// Each minimum ends just past the last field read from its leading part: the selection's 16-bit
// count at 34 gives 34 + 2 = 36, the alpha channel's at 290 gives 292.
constexpr uint32_t kSelectionLeadingMinimum = 36;
constexpr uint32_t kAlphaBankLeadingMinimum = 2;
constexpr uint32_t kAlphaChannelLeadingMinimum = 292;
constexpr uint16_t kMaskChannelFirst = 3;
constexpr uint16_t kMaskChannelSecond = 4;

// Decodes the mask channels into one 8-bit plane of the rectangle's size
// (grey ramp, zero), placed by `placement`.
void ReadMaskChannelsV3(const SReadContext& context, const RECT& rect, const RECT& placement,
                        uint16_t count, CGlobalBlock& plane) {
    const SChannelTarget target{&plane, rect, 8, 1, 0, placement};
    // Both types share one target, so a channel of either type lands in the same plane.
    const SChannelRouteV3 routes[] = {{kMaskChannelFirst, target}, {kMaskChannelSecond, target}};
    ReadChannelsV3(context, context.compression, count, routes);
}

// Expects the file at the sub-block's own header, which it reads itself before the channels that
// follow.
void ReadAlphaChannelV3(SBlockLoopV3& loop) {
    const SReadContext& context = *loop.context;
    SAlphaChannelInfo info;
    // Clearing the whole record first leaves fields that are not set below at zero.
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    RECT rect;
    RECT placement;
    uint16_t count;
    {
        // The view looks into the header's leading part, so what is needed later is copied out
        // before this scope ends.
        SBlockHeaderV3 header =
            ReadSubBlockV3(context, kBlockAlphaChannel, kAlphaChannelLeadingMinimum);
        const CChunkView view = LeadingView(header);
        CopyTerminatedName(view, 0, info.name);
        rect = view.Rect(256);
        placement = view.Rect(272);
        count = view.U16(290);
    }
    // Checked before any channel is read, so a bad placement ends the read with no plane made.
    if (!PlacementFits(rect, placement)) {
        RaiseError(ERR_BAD_FILE);
    }
    CGlobalBlock plane;
    ReadMaskChannelsV3(context, rect, placement, count, plane);
    // The receiver gets the full rectangle; the placement matters only while the plane is filled.
    info.rect = ToSRect(rect);
    DeliverAlphaChannel(loop.table, info, std::move(plane));
}

} // namespace

void ReadSelectionV3(SBlockHeaderV3& header, SBlockLoopV3& loop) {
    const SReadContext& context = *loop.context;
    ReadLeadingAtLeast(context, header, kSelectionLeadingMinimum);
    RECT rect;
    RECT placement;
    uint16_t count;
    {
        const CChunkView view = LeadingView(header);
        rect = view.Rect(0);
        placement = view.Rect(16);
        count = view.U16(34);
    }
    // The view's scope has closed and its values are copied, so the leading part can go before the
    // plane takes memory.
    header.leading.block.Free();
    CGlobalBlock plane;
    ReadMaskChannelsV3(context, rect, placement, count, plane);
    DeliverSelection(loop.table, std::move(plane), rect);
}

void ReadAlphaBankV3(SBlockHeaderV3& header, SBlockLoopV3& loop) {
    const SReadContext& context = *loop.context;
    ReadLeadingAtLeast(context, header, kAlphaBankLeadingMinimum);
    const uint16_t count = LeadingView(header).U16(0);
    header.leading.block.Free();
    // An empty bank is refused before the receiver hears of it.
    if (count == 0) {
        RaiseError(ERR_BAD_FILE);
    }
    // The receiver's answer is not used.
    Call(loop.table, &SConduit::BeginAlphaChannels, uint32_t(count));
    if (Ask(loop.table, &SConduit::WantAlphaChannels)) {
        for (uint16_t i = 0; i < count; ++i) {
            ReadAlphaChannelV3(loop);
        }
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        // Seek with origin 1 and offset 0 gives the current position, the start of this channel's
        // header.
        const uint32_t start = context.file->Seek(0, 1);
        const SBlockHeaderV3 channel = ReadBlockHeaderV3(*context.file);
        // When only records are read, the length is tried together with the block expected next:
        // with a count of 3, channels 0 and 1 expect another alpha channel, and channel 2 accepts
        // any block.
        if (!ReadsRecordsOnly(context)) {
            SkipBytes(context, channel.length);
        } else if (!PassByLength(context, channel.length,
                                 i + 1 < count ? kBlockAlphaChannel : kAnyBlock,
                                 kBlockHeaderSizeV3)) {
            // Read and handed over (the receiver releases it) to find its end.
            SeekTo(*context.file, start);
            ReadAlphaChannelV3(loop);
        }
    }
}
