// The channel sub-blocks (id 5) of version 3: each a 14-byte header, 12 or
// more bytes of leading data (the compressed length, which is not used,
// four bytes that are not read, the bitmap type and the channel kind), then
// the channel's data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/channels/channel_target.h"
#include "reader/read_context.h"

// A bitmap type that the caller decodes, and where it goes.
struct SChannelRouteV3 {
    uint16_t type;
    SChannelTarget target;
};

// Reads `count` channel sub-blocks at the file's position and decodes each
// whose bitmap type has a route into that route's target, with compression
// `code`. A channel of any other type is moved over by what is left of its
// sub-block, so that the channels after it are still found. A sub-block
// that is not block 5 or has less leading data raises ERR_BAD_FILE; every
// failure is raised, and the bitmaps made so far stay with their owners.
void ReadChannelsV3(const SReadContext& context, uint16_t code, uint32_t count,
                    const SChannelRouteV3* routes, size_t routeCount);

template <size_t N>
void ReadChannelsV3(const SReadContext& context, uint16_t code, uint32_t count,
                    const SChannelRouteV3 (&routes)[N]) {
    ReadChannelsV3(context, code, count, routes, N);
}
