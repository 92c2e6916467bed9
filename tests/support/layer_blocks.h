// Builders of the layer bank (block 3) and its parts, on top of the byte
// writer, so that a test reads as the layered file it builds:
//
//   SLayerFields layer;                      // a shown 4 x 3 raster layer
//   layer.transparencyRows = ...;
//   auto file = LayeredFile({layer}, attributes);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/byte_writer.h"
#include "support/channel_data.h"
#include "support/qvx_blocks.h"

namespace qvxtest {

struct SRectFields {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One channel sub-block (id 5): its bitmap type, kind and rows as the
// channel stores them (encoded with the file's compression when built).
struct SChannelFields {
    uint16_t type = 0; // 0 image, 1 transparency, 2 and 7 mask
    uint16_t kind = 0; // 24-bit images: 1 red, 2 green, 3 blue
    ChannelRows rows;
};

// The layer chunk's fields and what follows it in the layer block. The
// defaults describe a shown, opaque Normal raster layer covering the whole
// 4 x 3 image of SAttributesFields, without channels or mask.
struct SLayerFields {
    std::string name = "layer";
    uint8_t type = 0;
    SRectFields imageRect{0, 0, 4, 3};
    SRectFields savedRect{0, 0, 4, 3}; // relative to the image rectangle
    uint8_t opacity = 255;
    uint8_t blendMode = 0;
    uint8_t flags = 1;
    uint8_t transparencyProtected = 0;
    uint8_t linkGroup = 0;
    SRectFields maskRect{};
    SRectFields savedMaskRect{}; // relative to the mask rectangle
    uint8_t maskLinked = 0;
    uint8_t maskDisabled = 0;
    uint8_t maskOutsideVisible = 0;
    uint16_t blendRangeCount = 0;
    std::array<uint8_t, 40> blendRanges = DefaultRanges();
    size_t extraChunkBytes = 0; // after the 115 bytes of fields

    // The extension sub-block (types 3 and 4), written as given.
    ByteWriter extension;
    std::vector<SChannelFields> channels;

    static std::array<uint8_t, 40> DefaultRanges();
};

// The layer's 115 bytes of fields from its type to its blend ranges, laid
// out alike in every version.
ByteWriter LayerFields(const SLayerFields& layer);
// The layer chunk alone.
ByteWriter LayerChunk(const SLayerFields& layer);
// A channel sub-block whose data is `data` as stored.
ByteWriter ChannelBlockOf(uint16_t type, uint16_t kind, const std::vector<uint8_t>& data);
// The channel's rows as stored in compression `code`; no rows, or rows of
// no bytes, store no data.
std::vector<uint8_t> ChannelData(uint16_t code, const SChannelFields& channel);
// A channel sub-block of the rows in compression `code`.
ByteWriter ChannelBlock(uint16_t code, const SChannelFields& channel);
// The bitmap chunk: the bitmap count (not used) and the channel count.
ByteWriter BitmapChunk(uint16_t channels);
// The layer block: chunk, extension, bitmap chunk and channels.
ByteWriter LayerBlock(const SLayerFields& layer, uint16_t code);
// Block 3 holding the layers.
ByteWriter LayerBank(const std::vector<SLayerFields>& layers, uint16_t code);

// The adjustment extension (block 12): the type chunk, then the parameter
// chunks as given (each a whole chunk with its length).
ByteWriter AdjustmentExtension(uint16_t type, const std::vector<ByteWriter>& parameterChunks);
// A parameter chunk of `size` bytes in all, the bytes after the length
// counting up from `first`.
ByteWriter CountingChunk(uint32_t size, uint8_t first = 1);

// Attributes for a layered file of `layers` layers of `width` x `height`
// pixels at `depth` bits.
SAttributesFields LayeredAttributes(int32_t width, int32_t height, uint16_t depth, uint16_t layers,
                                    uint16_t code = 0, uint8_t greyscale = 0);

// A whole file: header, attributes (the layer count and compression taken
// from `attributes`), the blocks in `before` (a palette, say), the bank.
ByteWriter LayeredFile(const std::vector<SLayerFields>& layers, const SAttributesFields& attributes,
                       const std::vector<ByteWriter>& before = {});

// `height` rows of `width` copies of `value`.
ChannelRows Rows(uint32_t width, uint32_t height, uint8_t value);

} // namespace qvxtest
