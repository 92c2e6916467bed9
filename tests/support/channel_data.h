// Channel data as the file stores it, for building channels in tests: raw
// rows, run-length packets and one zlib stream per channel.
#pragma once

#include <cstdint>
#include <vector>

namespace qvxtest {

using ChannelRow = std::vector<uint8_t>;
using ChannelRows = std::vector<ChannelRow>;

// The rows' bytes one after another.
std::vector<uint8_t> RawChannel(const ChannelRows& rows);

// One row in run-length packets: three or more equal bytes become run
// packets (at most 127 each), everything between them literal packets (at
// most 128 bytes each).
std::vector<uint8_t> RunLengthRow(const ChannelRow& row);
// Every row coded on its own, one after another.
std::vector<uint8_t> RunLengthChannel(const ChannelRows& rows);

// One zlib stream of all the rows; level 0 stores them in stored blocks.
std::vector<uint8_t> DeflateChannel(const ChannelRows& rows, int level = 6);

// The rows in compression code 0 (raw), 1 (run-length) or 2 (deflate).
std::vector<uint8_t> EncodeChannel(uint16_t code, const ChannelRows& rows);

// `height` rows of `width` bytes: a mix of runs and changing bytes that
// depends on `seed`, so that every code has both kinds of packet to make.
ChannelRows PatternRows(uint32_t width, uint32_t height, uint32_t seed = 1);

} // namespace qvxtest
