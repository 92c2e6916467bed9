#include "support/extra_blocks.h"

#include "support/composite_blocks.h"

namespace qvxtest {

namespace {

ByteWriter& Rect(ByteWriter& out, const RECT& r) {
    return out.Rect(r.left, r.top, r.right, r.bottom);
}

} // namespace

ByteWriter MaskChannel(uint16_t code, const ChannelRows& rows, uint16_t type) {
    return ChannelSubBlock(type, 0, EncodeChannel(code, rows));
}

ByteWriter MaskChannels(const std::vector<ByteWriter>& channels) {
    ByteWriter out = Chunk(ByteWriter().U16(1).U16(static_cast<uint32_t>(channels.size())));
    for (const ByteWriter& channel : channels) {
        out.Append(channel);
    }
    return out;
}

ByteWriter SelectionBlock(const RECT& rect, const RECT& placement,
                          const std::vector<ByteWriter>& channels) {
    ByteWriter fields;
    Rect(Rect(fields, rect), placement);
    return Block(6, Chunk(fields).Append(MaskChannels(channels)));
}

ByteWriter AlphaChannelBlock(std::string_view name, const RECT& rect, const RECT& placement,
                             const std::vector<ByteWriter>& channels) {
    ByteWriter fields;
    fields.U16(static_cast<uint32_t>(name.size())).Text(name);
    Rect(Rect(fields, rect), placement);
    return Block(8, Chunk(fields).Append(MaskChannels(channels)));
}

ByteWriter AlphaBank(const std::vector<ByteWriter>& channels) {
    ByteWriter body = Chunk(ByteWriter().U16(static_cast<uint32_t>(channels.size())));
    for (const ByteWriter& channel : channels) {
        body.Append(channel);
    }
    return Block(7, body);
}

ByteWriter ExtendedDataBlock(std::initializer_list<ByteWriter> fields) {
    ByteWriter body;
    for (const ByteWriter& field : fields) {
        body.Append(field);
    }
    return Block(10, body);
}

ByteWriter ValueField(int16_t value) {
    return Field(0, ByteWriter().I16(value));
}

ByteWriter ExifField(const std::vector<uint8_t>& data) {
    return Field(3, ByteWriter().Bytes(data));
}

ByteWriter Block11(uint16_t value, const std::array<uint32_t, 6>& longs) {
    ByteWriter fields;
    fields.U16(value);
    for (uint32_t v : longs) {
        fields.U32(v);
    }
    return Block(11, Chunk(fields));
}

} // namespace qvxtest
