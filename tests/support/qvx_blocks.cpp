/*
 * Assembles the descriptive blocks of a QVX file from the byte writer's primitives, each body
 * being built first and then wrapped by Block with its id. Values are written as given, without
 * checking them against each other, so a test can describe an inconsistent image.
 */
#include "support/qvx_blocks.h"

namespace qvxtest {

ByteWriter AttributeFields(const SAttributesFields& fields) {
    // The order and widths are the file layout: 4 + 4 + 8 + 1 + 2 + 2 + 2 + 4 + 1 + 4 + 4 + 2 = 38
    // bytes.
    return ByteWriter()
        .I32(fields.width)
        .I32(fields.height)
        .F64(fields.resolution)
        .U8(fields.resolutionUnit)
        .U16(fields.compression)
        .U16(fields.bitDepth)
        .U16(fields.planes)
        .U32(fields.colours)
        .U8(fields.greyscale)
        .U32(fields.imageBytes)
        .U32(fields.activeLayer)
        .U16(fields.layerCount);
}

ByteWriter AttributesChunk(const SAttributesFields& fields) {
    return Chunk(AttributeFields(fields).U32(fields.contentsFlags).Fill(fields.extraBytes, 0xEE));
}

ByteWriter AttributesBlock(const SAttributesFields& fields) {
    return Block(0, AttributesChunk(fields));
}

ByteWriter CreatorBlock(std::initializer_list<ByteWriter> fields) {
    ByteWriter body;
    for (const ByteWriter& field : fields) {
        body.Append(field);
    }
    return Block(1, body);
}

ByteWriter PaletteBlock(const std::vector<uint32_t>& entries) {
    // Only the count is inside the chunk; the entries follow it directly in the block's body.
    ByteWriter body = Chunk(ByteWriter().U32(static_cast<uint32_t>(entries.size())));
    for (uint32_t entry : entries) {
        body.U32(entry);
    }
    return Block(2, body);
}

ByteWriter FillerBlock(uint16_t id, size_t size, uint8_t fill) {
    return Block(id, ByteWriter().Fill(size, fill));
}

ByteWriter QvxFile(std::initializer_list<ByteWriter> blocks, const SAttributesFields& attributes) {
    ByteWriter file = Header(4, 0).Append(AttributesBlock(attributes));
    for (const ByteWriter& block : blocks) {
        file.Append(block);
    }
    return file;
}

} // namespace qvxtest
