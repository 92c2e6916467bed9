/*
 * Assembles version-3 files from the inside out. Each builder writes its leading data, appends
 * finished sub-blocks or data as the rest, and hands both to BlockV3 with the block's id. Channels
 * go into layers, masks and composites, layers into a bank, and the file functions put the header
 * and attributes in front. The compression code is passed down to the channels, so one code holds
 * for a whole bank.
 */
#include "support/v3_blocks.h"

namespace qvxtest {

namespace {

constexpr size_t kNameField = 256;

ByteWriter Concatenated(std::initializer_list<ByteWriter> parts) {
    ByteWriter out;
    for (const ByteWriter& part : parts) {
        out.Append(part);
    }
    return out;
}

ByteWriter& PutRect(ByteWriter& out, const SRectFields& r) {
    return out.Rect(r.left, r.top, r.right, r.bottom);
}

ByteWriter Channels(uint16_t code, const std::vector<SChannelFields>& channels) {
    ByteWriter out;
    for (const SChannelFields& channel : channels) {
        out.Append(V3ChannelBlock(code, channel));
    }
    return out;
}

// Version 3 counts the channels of a sub-block in 16 bits.
uint16_t ChannelCount(const std::vector<SChannelFields>& channels) {
    // The cast keeps the low 16 bits, so 65536 channels would be counted as 0.
    return uint16_t(channels.size());
}

ByteWriter AlphaChannelBlock(const SV3MaskFields& channel, uint16_t code) {
    ByteWriter leading = V3NameField(channel.name);
    PutRect(leading, channel.rect);
    PutRect(leading, channel.placement);
    leading.U16(0).U16(ChannelCount(channel.channels));
    return BlockV3(8, leading, Channels(code, channel.channels));
}

} // namespace

ByteWriter V3AttributesBlock(const SAttributesFields& fields) {
    // The extra bytes are nonzero filler after the known fields, so a reader that took them for
    // data would not see zeros.
    return BlockV3(0, AttributeFields(fields).Fill(fields.extraBytes, 0xEE));
}

ByteWriter V3CreatorBlock(std::initializer_list<ByteWriter> fields) {
    return BlockV3(1, Concatenated(fields));
}

ByteWriter V3ExtendedBlock(std::initializer_list<ByteWriter> fields) {
    return BlockV3(10, Concatenated(fields));
}

ByteWriter V3PaletteBlock(const std::vector<uint32_t>& entries) {
    ByteWriter rest;
    for (uint32_t entry : entries) {
        // The entry 0x00112233 is stored as the bytes 33 22 11 00.
        rest.U32(entry);
    }
    return BlockV3(2, ByteWriter().U32(uint32_t(entries.size())), rest);
}

ByteWriter V3ChannelBlock(uint16_t code, const SChannelFields& channel) {
    // The channel is encoded first, because the size of the result goes into the leading data,
    // twice.
    const std::vector<uint8_t> data = ChannelData(code, channel);
    const uint32_t size = uint32_t(data.size());
    return BlockV3(5, ByteWriter().U32(size).U32(size).U16(channel.type).U16(channel.kind),
                   ByteWriter(data));
}

ByteWriter V3NameField(const std::string& name) {
    // Cutting the name first keeps the subtraction below from wrapping: "alpha" is followed by 251
    // zeros, a 300-character name by none.
    ByteWriter field = Text(name.substr(0, kNameField));
    return field.Zeros(kNameField - field.Size());
}

ByteWriter V3LayerBlock(const SLayerFields& layer, uint16_t code) {
    ByteWriter leading = V3NameField(layer.name);
    // The filler must follow the channel count, or it would shift the fields before it.
    leading.Append(LayerFields(layer))
        .U16(0)
        .U16(ChannelCount(layer.channels))
        .Fill(layer.extraChunkBytes, 0xEE);
    return BlockV3(4, leading, Channels(code, layer.channels));
}

ByteWriter V3LayerBank(const std::vector<SLayerFields>& layers, uint16_t code) {
    ByteWriter rest;
    for (const SLayerFields& layer : layers) {
        rest.Append(V3LayerBlock(layer, code));
    }
    return BlockV3(3, ByteWriter(), rest);
}

ByteWriter V3SelectionBlock(const SV3MaskFields& selection, uint16_t code) {
    // Laid out like an alpha channel without the name field; the name in `selection` is not used.
    ByteWriter leading;
    PutRect(leading, selection.rect);
    PutRect(leading, selection.placement);
    leading.U16(0).U16(ChannelCount(selection.channels));
    return BlockV3(6, leading, Channels(code, selection.channels));
}

ByteWriter V3AlphaBank(const std::vector<SV3MaskFields>& channels, uint16_t code) {
    ByteWriter rest;
    for (const SV3MaskFields& channel : channels) {
        rest.Append(AlphaChannelBlock(channel, code));
    }
    return BlockV3(7, ByteWriter().U16(uint32_t(channels.size())), rest);
}

ByteWriter V3CompositeBlock(const SV3CompositeFields& composite) {
    ByteWriter leading;
    // These fields take 24 bytes: two sizes of 4, depth and code of 2 each, six zeros, the 4-byte
    // palette count and the 2-byte channel count.
    leading.I32(composite.width)
        .I32(composite.height)
        .U16(composite.depth)
        .U16(composite.code)
        .Zeros(6)
        .U32(uint32_t(composite.palette.size()))
        .U16(ChannelCount(composite.channels));
    ByteWriter rest;
    // Without entries the count above is 0 and no palette block is written, so the channels come
    // first.
    if (!composite.palette.empty()) {
        rest.Append(V3PaletteBlock(composite.palette));
    }
    return BlockV3(9, leading, rest.Append(Channels(composite.code, composite.channels)));
}

ByteWriter V3Block11(uint16_t value, uint8_t dataSeed, const std::vector<uint32_t>& values) {
    ByteWriter leading;
    leading.U16(value);
    for (uint32_t i = 0; i < 513; ++i) {
        // The cast wraps at 256: from seed 7, byte 249 is 0, and the last byte, 512, is 7 again.
        leading.U8(uint8_t(dataSeed + i));
    }
    for (size_t k = 0; k < 6; ++k) {
        // Missing values become 0 and those past the sixth are dropped, so the leading data is 539
        // bytes for any input.
        leading.U32(k < values.size() ? values[k] : 0);
    }
    return BlockV3(11, leading);
}

ByteWriter V3File(std::initializer_list<ByteWriter> blocks, const SAttributesFields& attributes) {
    // The attributes are written as given and not matched to the blocks, so a caller that adds
    // layers must set a fitting count.
    return Header(3, 0).Append(V3AttributesBlock(attributes)).Append(Concatenated(blocks));
}

ByteWriter V3LayeredFileOf(const SLayeredPicture& picture, const std::vector<ByteWriter>& after) {
    std::vector<SLayerFields> layers;
    for (const SLayerModel& model : picture.layers) {
        layers.push_back(FieldsOf(model, picture.depth));
    }
    // Here the layer count comes from the picture itself and so agrees with the bank written
    // below.
    ByteWriter file = Header(3, 0).Append(V3AttributesBlock(
        LayeredAttributes(picture.width, picture.height, picture.depth,
                          uint16_t(picture.layers.size()), picture.code, picture.greyscale)));
    if (!picture.palette.empty()) {
        file.Append(V3PaletteBlock(picture.palette));
    }
    file.Append(V3LayerBank(layers, picture.code));
    for (const ByteWriter& block : after) {
        file.Append(block);
    }
    return file;
}

} // namespace qvxtest
