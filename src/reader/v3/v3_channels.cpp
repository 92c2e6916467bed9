// Reads the channel sub-blocks (id 5) of version 3.
#include "reader/v3/v3_channels.h"

#include "reader/layers/layer_records.h"
#include "reader/v3/v3_framing.h"

namespace {

// The kind is the last field taken, two bytes at offset 10, so 12 bytes cover both reads below.
constexpr uint32_t kChannelLeadingMinimum = 12;

// Linear search in which the first route of a type wins. Null means that the caller has no use for
// the type, and ReadChannelsV3 then moves over the channel.
const SChannelTarget* FindRoute(uint16_t type, const SChannelRouteV3* routes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (routes[i].type == type) {
            return &routes[i].target;
        }
    }
    return nullptr;
}

} // namespace

void ReadChannelsV3(const SReadContext& context, uint16_t code, uint32_t count,
                    const SChannelRouteV3* routes, size_t routeCount, SChannelPassV3* pass) {
    for (uint32_t i = 0; i < count; ++i) {
        SBlockHeaderV3 header = ReadSubBlockV3(context, kBlockChannel, kChannelLeadingMinimum);
        uint16_t type;
        uint16_t kind;
        {
            const CChunkView view = LeadingView(header);
            type = view.U16(8);
            kind = view.U16(10);
        }
        header.leading.block.Free();
        const SChannelTarget* target = FindRoute(type, routes, routeCount);
        if (target && pass) {
            pass->stored |= StoredBitmapBit(*target, pass->image, pass->transparency);
            // The lengths are unsigned, so the subtraction is made only when it cannot wrap: a
            // body of 112 bytes with 12 of leading data leaves 100 bytes of channel data.
            const uint32_t length = header.length >= header.leadingLength
                                        ? header.length - header.leadingLength
                                        : UINT32_MAX; // no length: found by decoding
            PassChannelData(context, length,
                            i + 1 < count ? EAfterChannel::kChannel : pass->afterLast,
                            kBlockHeaderSizeV3, code, kind, *target);
        } else if (target) {
            DecodeChannelInto(context, code, kind, *target);
        } else {
            // There is no fallback by decoding here: a body shorter than its leading data ends the
            // read with ERR_BAD_FILE.
            SkipRestOfBlockV3(context, header);
        }
    }
}
