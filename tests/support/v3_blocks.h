// Builders of files of major version 3, on top of the byte writer and the
// descriptions the later versions' builders take (SAttributesFields,
// SLayerFields, SLayeredPicture), so that one description gives a
// version-3 file and its version-4 twin:
//
//   auto file = V3File({V3CreatorBlock({CreatorText(0, "me")}),
//                       V3LayerBank({layer}, 0)});
//   auto twins = V3LayeredFileOf(picture);   // LayeredFileOf(picture)'s twin
//
// Every block is a 14-byte header, its leading data, then the rest of its
// body (sub-blocks, entries, channel data).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/byte_writer.h"
#include "support/layer_blocks.h"
#include "support/layer_model.h"
#include "support/qvx_blocks.h"

namespace qvxtest {

// Block 0: the 38 bytes of attribute fields (and `extraBytes` more).
ByteWriter V3AttributesBlock(const SAttributesFields& fields = {});

// Blocks 1 and 10: the field entries are the leading data.
ByteWriter V3CreatorBlock(std::initializer_list<ByteWriter> fields);
ByteWriter V3ExtendedBlock(std::initializer_list<ByteWriter> fields);

// Block 2: the entry count as leading data, then the entries as 0x00RRGGBB
// values (stored blue, green, red, reserved).
ByteWriter V3PaletteBlock(const std::vector<uint32_t>& entries);

// A channel sub-block (id 5) of the rows in compression `code`.
ByteWriter V3ChannelBlock(uint16_t code, const SChannelFields& channel);

// A 256-byte name field: the name and zeros, or its first 256 bytes
// (then without a terminating zero).
ByteWriter V3NameField(const std::string& name);

// Block 4: the layer's 375 bytes of leading data (its name field, the
// fields from its type byte on, two unread bytes, the channel count; then
// `extraChunkBytes` more), then its channels. The type byte is written as
// given: version 3 reads 0 as layer type 1 and any other value as type 2.
// The extension is not written (version 3 has none).
ByteWriter V3LayerBlock(const SLayerFields& layer, uint16_t code);
// Block 3, without leading data, holding the layers.
ByteWriter V3LayerBank(const std::vector<SLayerFields>& layers, uint16_t code);

// A plane of a selection or alpha channel: its rectangle (the plane's
// size), where the channels go in it, and the channels (types 3 and 4).
struct SV3MaskFields {
    std::string name = "alpha"; // alpha channels only
    SRectFields rect{0, 0, 4, 3};
    SRectFields placement{0, 0, 4, 3};
    std::vector<SChannelFields> channels;
};

// Block 6 of one plane.
ByteWriter V3SelectionBlock(const SV3MaskFields& selection, uint16_t code);
// Block 7 with one alpha-channel sub-block (id 8) per plane.
ByteWriter V3AlphaBank(const std::vector<SV3MaskFields>& channels, uint16_t code);

// Block 9: a small image stored as channels of bitmap type 5, with a
// palette sub-block before them when `palette` is not empty.
struct SV3CompositeFields {
    int32_t width = 2;
    int32_t height = 2;
    uint16_t depth = 24;
    uint16_t code = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB entries
    std::vector<SChannelFields> channels;
};
ByteWriter V3CompositeBlock(const SV3CompositeFields& composite);

// Block 11: the 16-bit value, 513 data bytes counting up from `dataSeed`,
// the six 32-bit values.
ByteWriter V3Block11(uint16_t value, uint8_t dataSeed, const std::vector<uint32_t>& values);

// The header of major version 3, the image-attributes block, then
// `blocks`.
ByteWriter V3File(std::initializer_list<ByteWriter> blocks = {},
                  const SAttributesFields& attributes = {});

// The version-3 twin of LayeredFileOf(picture): the same attributes,
// palette and layers, followed by `after`.
ByteWriter V3LayeredFileOf(const SLayeredPicture& picture,
                           const std::vector<ByteWriter>& after = {});

} // namespace qvxtest
