// Builders of the descriptive blocks of a QVX file (image attributes,
// creator, palette) and of whole small files, on top of the byte writer:
//
//   auto file = QvxFile({CreatorBlock({CreatorText(0, "me")}), PaletteBlock({0xFF0000})});
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "support/byte_writer.h"

namespace qvxtest {

// The fields of the image-attributes chunk; the defaults describe a 4 x 3
// RGB image of one layer at 72 dpi, uncompressed.
struct SAttributesFields {
    int32_t width = 4;
    int32_t height = 3;
    double resolution = 72.0;
    uint8_t resolutionUnit = 1; // pixels per inch
    uint16_t compression = 0;   // 0 raw, 1 run-length, 2 deflate
    uint16_t bitDepth = 24;
    uint16_t planes = 1;
    uint32_t colours = 1u << 24;
    uint8_t greyscale = 0;
    uint32_t imageBytes = 4 * 3 * 3;
    uint32_t activeLayer = 0;
    uint16_t layerCount = 1;
    uint32_t contentsFlags = 0;
    size_t extraBytes = 0; // bytes after the 46 that every chunk has (38 in version 3)
};

// The 38 bytes of fields from the width to the layer count, laid out alike
// in every version.
ByteWriter AttributeFields(const SAttributesFields& fields);
// The 46-byte (or longer) chunk and block 0 around it.
ByteWriter AttributesChunk(const SAttributesFields& fields = {});
ByteWriter AttributesBlock(const SAttributesFields& fields = {});

// Creator fields and block 1 of them.
inline ByteWriter CreatorText(uint16_t key, std::string_view text) {
    return Field(key, Text(text));
}
inline ByteWriter CreatorNumber(uint16_t key, uint32_t value) {
    return Field(key, ByteWriter().U32(value));
}
ByteWriter CreatorBlock(std::initializer_list<ByteWriter> fields);

// Block 2: a chunk with the entry count, then the entries as 0x00RRGGBB
// values (stored blue, green, red, reserved).
ByteWriter PaletteBlock(const std::vector<uint32_t>& entries);

// A block of any id whose body is `size` bytes of `fill`.
ByteWriter FillerBlock(uint16_t id, size_t size, uint8_t fill = 0xA5);

// The header of major version 4, the image-attributes block, then `blocks`.
ByteWriter QvxFile(std::initializer_list<ByteWriter> blocks = {},
                   const SAttributesFields& attributes = {});

} // namespace qvxtest
