// Builders of the composite image bank (block 16) and its sub-blocks, and
// composites described by their pixels with the DIB the reader must make of
// them:
//
//   SStoredComposite full = PatternComposite({}, 1, true);
//   auto file = QvxFile({CompositeBankOf({full})});
//   ... EXPECT_EQ(BlockBytes(image), ExpectedDib(full));
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32.h"
#include "support/byte_writer.h"
#include "support/channel_data.h"

namespace qvxtest {

constexpr uint16_t kStoredFull = 0;
constexpr uint16_t kStoredThumbnail = 1;
constexpr uint16_t kStoredEncoded = 3; // compression code of block 18

// The fields of a composite-attributes chunk (24 bytes).
struct SCompositeFields {
    int32_t width = 4;
    int32_t height = 3;
    uint16_t bitDepth = 24;
    uint16_t compression = 0; // 0, 1, 2 channels; 3 encoded
    uint16_t planes = 1;
    uint32_t colours = 0;
    uint16_t type = kStoredFull;
};

inline SCompositeFields CompositeFields(int32_t width, int32_t height, uint16_t bitDepth = 24,
                                        uint16_t compression = 0, uint16_t type = kStoredFull) {
    SCompositeFields fields;
    fields.width = width;
    fields.height = height;
    fields.bitDepth = bitDepth;
    fields.compression = compression;
    fields.type = type;
    return fields;
}

// Block 17: the attributes chunk and nothing after it.
ByteWriter CompositeAttributesBlock(const SCompositeFields& fields);

// A channel sub-block (id 5): a 16-byte chunk (compressed and uncompressed
// lengths, bitmap type, kind) and the channel's data.
ByteWriter ChannelSubBlock(uint16_t bitmapType, uint16_t kind, const std::vector<uint8_t>& data);

// Block 9 of the given channel sub-blocks, with the palette sub-block first
// when `palette` is given.
ByteWriter ChannelCompositeBlockOf(const std::vector<ByteWriter>& channels,
                                   const std::vector<uint32_t>* palette = nullptr);

// Block 18: a 14-byte chunk with the data's length, then the data.
ByteWriter EncodedCompositeBlock(const std::vector<uint8_t>& data);

// Block 16: the bank chunk with the count of `attributes`, the attribute
// sub-blocks, the image sub-blocks as given, then `trailing` bytes of
// filler inside the body.
ByteWriter CompositeBank(const std::vector<SCompositeFields>& attributes,
                         const std::vector<ByteWriter>& images, size_t trailing = 0);

// A composite stored as channels, by its pixels. Rows run from the top.
struct SStoredComposite {
    SCompositeFields fields;
    // 24 bits: red, green and blue, a byte per pixel; below 24 bits one
    // plane of row bytes as a DIB row holds them (indices, packed below 8).
    std::vector<ChannelRows> colour;
    ChannelRows alpha;             // empty: no transparency channel
    std::vector<uint32_t> palette; // below 24 bits: 0x00RRGGBB entries
};

// Patterned pixels of the fields' size and depth (a full palette below 24
// bits), with a transparency channel when `withAlpha` is set.
SStoredComposite PatternComposite(const SCompositeFields& fields, uint32_t seed, bool withAlpha);

// Block 9 of the composite, its channels coded with its compression code
// (raw for a code other than 0, 1 and 2), with the palette sub-block below
// 24 bits.
ByteWriter ChannelCompositeBlock(const SStoredComposite& composite);

// Block 16 holding the composites in order.
ByteWriter CompositeBankOf(const std::vector<SStoredComposite>& composites);

// The whole DIB the reader makes of the composite's image: header, colour
// table (the palette, below 24 bits) and rows.
std::vector<uint8_t> ExpectedDib(const SStoredComposite& composite);

// The whole 8-bit plane (grey ramp) of `width` x `height` the reader makes
// when `rows` are decoded with their top-left corner at (left, top); what
// falls outside the plane is dropped, the rest of the plane is 0.
std::vector<uint8_t> ExpectedPlane(uint32_t width, uint32_t height, const ChannelRows& rows,
                                   int32_t left = 0, int32_t top = 0);

// The bytes of a live global-memory block (empty for handle 0).
std::vector<uint8_t> GlobalBytes(HGLOBAL handle);

// A new global-memory block holding `bytes`.
HGLOBAL NewGlobalBlock(const std::vector<uint8_t>& bytes);

} // namespace qvxtest
