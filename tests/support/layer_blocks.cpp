/*
 * Builds a layered test file from the inside out: fields become a layer chunk, rows become channel
 * blocks, both go into layer blocks, and those into the bank that LayeredFile puts last. Each
 * level is completed in its own ByteWriter before Chunk or Block wraps it. LayeredFile passes the
 * attributes' compression code down to every channel, so the declared and the used compression
 * agree.
 */
#include "support/layer_blocks.h"

namespace qvxtest {

namespace {

ByteWriter& PutRect(ByteWriter& out, const SRectFields& r) {
    return out.Rect(r.left, r.top, r.right, r.bottom);
}

} // namespace

std::array<uint8_t, 40> SLayerFields::DefaultRanges() {
    std::array<uint8_t, 40> ranges{};
    // Ten groups of 0, 0, 255, 255; the zeros come from the initialised array.
    for (size_t k = 0; k < 10; ++k) {
        ranges[4 * k + 2] = 255;
        ranges[4 * k + 3] = 255;
    }
    return ranges;
}

// The order of the calls is the stored layout: 1 + 32 + 5 + 32 + 3 + 2 + 40 = 115 bytes, each 32
// being two rectangles. Moving one field shifts all that follow it.
ByteWriter LayerFields(const SLayerFields& layer) {
    ByteWriter fields;
    fields.U8(layer.type);
    PutRect(fields, layer.imageRect);
    PutRect(fields, layer.savedRect);
    fields.U8(layer.opacity)
        .U8(layer.blendMode)
        .U8(layer.flags)
        .U8(layer.transparencyProtected)
        .U8(layer.linkGroup);
    PutRect(fields, layer.maskRect);
    PutRect(fields, layer.savedMaskRect);
    return fields.U8(layer.maskLinked)
        .U8(layer.maskDisabled)
        .U8(layer.maskOutsideVisible)
        .U16(layer.blendRangeCount)
        .Bytes(layer.blendRanges.data(), layer.blendRanges.size());
}

ByteWriter LayerChunk(const SLayerFields& layer) {
    ByteWriter fields;
    // The length takes 16 bits, so a name may have at most 65535 bytes.
    fields.U16(static_cast<uint32_t>(layer.name.size()))
        .Text(layer.name)
        .Append(LayerFields(layer))
        .Fill(layer.extraChunkBytes, 0xEE);
    return Chunk(fields);
}

ByteWriter ChannelBlockOf(uint16_t type, uint16_t kind, const std::vector<uint8_t>& data) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    // Only these four fields belong to the chunk; the data follows it inside the block. Both size
    // fields get the stored length of the data.
    ByteWriter body = Chunk(ByteWriter().U32(size).U32(size).U16(type).U16(kind));
    return Block(5, body.Bytes(data));
}

std::vector<uint8_t> ChannelData(uint16_t code, const SChannelFields& channel) {
    // A channel of no bytes stores no data, not even an empty zlib stream:
    // its reader reads nothing.
    const bool empty = channel.rows.empty() || channel.rows[0].empty();
    // Looks at the first row only, so it relies on all rows having the same width.
    return empty ? std::vector<uint8_t>() : EncodeChannel(code, channel.rows);
}

ByteWriter ChannelBlock(uint16_t code, const SChannelFields& channel) {
    return ChannelBlockOf(channel.type, channel.kind, ChannelData(code, channel));
}

ByteWriter BitmapChunk(uint16_t channels) {
    return Chunk(ByteWriter().U16(channels).U16(channels));
}

ByteWriter LayerBlock(const SLayerFields& layer, uint16_t code) {
    ByteWriter body = LayerChunk(layer);
    // Taking the count from the channels keeps it in step with the blocks written below.
    body.Append(layer.extension).Append(BitmapChunk(static_cast<uint16_t>(layer.channels.size())));
    for (const SChannelFields& channel : layer.channels) {
        body.Append(ChannelBlock(code, channel));
    }
    return Block(4, body);
}

ByteWriter LayerBank(const std::vector<SLayerFields>& layers, uint16_t code) {
    ByteWriter body;
    for (const SLayerFields& layer : layers) {
        body.Append(LayerBlock(layer, code));
    }
    return Block(3, body);
}

ByteWriter AdjustmentExtension(uint16_t type, const std::vector<ByteWriter>& parameterChunks) {
    ByteWriter body = Chunk(ByteWriter().U16(type));
    for (const ByteWriter& chunk : parameterChunks) {
        body.Append(chunk);
    }
    return Block(12, body);
}

// Counting starts at 4 because size includes the chunk's length field: size 8 with first 1 gives
// the bytes 1, 2, 3, 4. Values wrap after 255, and a size of 4 or less adds none.
ByteWriter CountingChunk(uint32_t size, uint8_t first) {
    ByteWriter fields;
    for (uint32_t i = 4; i < size; ++i) {
        fields.U8(static_cast<uint8_t>(first + (i - 4)));
    }
    return Chunk(fields);
}

// Depths below 8 count one byte per pixel in imageBytes: 4 x 3 pixels give 12 at 1 bit and 36 at
// 24 bits.
SAttributesFields LayeredAttributes(int32_t width, int32_t height, uint16_t depth, uint16_t layers,
                                    uint16_t code, uint8_t greyscale) {
    SAttributesFields a;
    a.width = width;
    a.height = height;
    a.bitDepth = depth;
    // Capped at 24 bits, since shifting a 32-bit value by 32 is undefined.
    a.colours = depth >= 24 ? 1u << 24 : 1u << depth;
    a.greyscale = greyscale;
    // The low 32 bits of the product, for declared sizes of any magnitude.
    a.imageBytes = static_cast<uint32_t>(uint64_t(uint32_t(width)) * uint32_t(height) *
                                         (depth >= 8 ? depth / 8u : 1u));
    a.layerCount = layers;
    a.compression = code;
    return a;
}

ByteWriter LayeredFile(const std::vector<SLayerFields>& layers, const SAttributesFields& attributes,
                       const std::vector<ByteWriter>& before) {
    ByteWriter file = Header(4, 0).Append(AttributesBlock(attributes));
    for (const ByteWriter& block : before) {
        file.Append(block);
    }
    // The layer count in the attributes is not compared with the layers given, so a caller can
    // declare a different one.
    return file.Append(LayerBank(layers, attributes.compression));
}

ChannelRows Rows(uint32_t width, uint32_t height, uint8_t value) {
    // A width or height of 0 gives rows that ChannelData stores as no data.
    return ChannelRows(height, ChannelRow(width, value));
}

} // namespace qvxtest
