// Builders of the selection (block 6), the alpha bank (block 7) with its
// alpha channels (block 8), the extended data (block 10) and block 11:
//
//   auto file = QvxFile({AlphaBank({AlphaChannelBlock("mask", Box(0, 0, 4, 3),
//                                                     Box(0, 0, 4, 3), {MaskChannel(0, rows)})}),
//                        ExtendedDataBlock({ValueField(5), ExifField(blob)})});
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/win32.h"
#include "support/byte_writer.h"
#include "support/channel_data.h"

namespace qvxtest {

inline RECT Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return RECT{left, top, right, bottom};
}

// A channel sub-block of bitmap type `type` (3 or 4 fill the plane) holding
// `rows` coded with compression `code`.
ByteWriter MaskChannel(uint16_t code, const ChannelRows& rows, uint16_t type = 3);

// The bitmap chunk with the channel count, then the channel sub-blocks.
ByteWriter MaskChannels(const std::vector<ByteWriter>& channels);

// Block 6: the 36-byte chunk with both rectangles, then the mask channels.
ByteWriter SelectionBlock(const RECT& rect, const RECT& placement,
                          const std::vector<ByteWriter>& channels);

// Block 8: the chunk with the name and both rectangles, then the mask
// channels.
ByteWriter AlphaChannelBlock(std::string_view name, const RECT& rect, const RECT& placement,
                             const std::vector<ByteWriter>& channels);

// Block 7: the chunk with the channel count, then the alpha channels.
ByteWriter AlphaBank(const std::vector<ByteWriter>& channels);

// Block 10 of field entries.
ByteWriter ExtendedDataBlock(std::initializer_list<ByteWriter> fields);
// Field key 0: a 16-bit value.
ByteWriter ValueField(int16_t value);
// Field key 3: EXIF data.
ByteWriter ExifField(const std::vector<uint8_t>& data);

// Block 11: a 30-byte chunk with the 16-bit value and the six 32-bit ones.
ByteWriter Block11(uint16_t value, const std::array<uint32_t, 6>& longs);

} // namespace qvxtest
