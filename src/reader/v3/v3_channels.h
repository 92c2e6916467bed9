// The channel sub-blocks (id 5) of version 3: each a 14-byte header, 12 or
// more bytes of leading data (the compressed length, which is not used,
// four bytes that are not read, the bitmap type and the channel kind), then
// the channel's data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/channels/channel_target.h"
#include "reader/layers/layer_records.h"
#include "reader/read_context.h"

// A bitmap type that the caller decodes, and where it goes.
struct SChannelRouteV3 {
    uint16_t type;
    SChannelTarget target;
};

// A read of the layers' records only: the routed channels are passed over
// (PassChannelData), the bits of the bitmaps they would fill gathered in
// `stored`.
struct SChannelPassV3 {
    EAfterChannel afterLast; // what is due after the last channel
    const CGlobalBlock* image;
    const CGlobalBlock* transparency;
    uint8_t stored = 0;
};

// Reads `count` channel sub-blocks at the file's position and decodes each
// whose bitmap type has a route into that route's target, with compression
// `code`. A channel of any other type is moved over by what is left of its
// sub-block, so that the channels after it are still found. A sub-block
// that is not block 5 or has less leading data raises ERR_BAD_FILE; every
// failure is raised, and the bitmaps made so far stay with their owners.
// With `pass`, routed channels are passed over instead of decoded.
void ReadChannelsV3(const SReadContext& context, uint16_t code, uint32_t count,
                    const SChannelRouteV3* routes, size_t routeCount,
                    SChannelPassV3* pass = nullptr);

template <size_t N>
void ReadChannelsV3(const SReadContext& context, uint16_t code, uint32_t count,
                    const SChannelRouteV3 (&routes)[N]) {
    ReadChannelsV3(context, code, count, routes, N);
}
