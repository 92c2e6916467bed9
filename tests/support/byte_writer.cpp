#include "support/byte_writer.h"

#include <cstring>

namespace qvxtest {

namespace {

constexpr char kSignature[] = "Marquelleworks Image File\n\x1a";
static_assert(sizeof(kSignature) - 1 == 27, "the signature has 27 characters");

} // namespace

ByteWriter& ByteWriter::U8(uint32_t value) {
    m_bytes.push_back(static_cast<uint8_t>(value));
    return *this;
}

ByteWriter& ByteWriter::U16(uint32_t value) {
    U8(value & 0xFF);
    return U8((value >> 8) & 0xFF);
}

ByteWriter& ByteWriter::U32(uint32_t value) {
    U16(value & 0xFFFF);
    return U16(value >> 16);
}

ByteWriter& ByteWriter::F64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    U32(static_cast<uint32_t>(bits));
    return U32(static_cast<uint32_t>(bits >> 32));
}

ByteWriter& ByteWriter::Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return I32(left).I32(top).I32(right).I32(bottom);
}

ByteWriter& ByteWriter::Text(std::string_view text) {
    return Bytes(text.data(), text.size());
}

ByteWriter& ByteWriter::Bytes(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return *this;
}

ByteWriter& ByteWriter::Fill(size_t count, uint8_t value) {
    m_bytes.insert(m_bytes.end(), count, value);
    return *this;
}

ByteWriter& ByteWriter::PatchU16(size_t offset, uint32_t value) {
    m_bytes.at(offset) = static_cast<uint8_t>(value);
    m_bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
    return *this;
}

ByteWriter& ByteWriter::PatchU32(size_t offset, uint32_t value) {
    PatchU16(offset, value & 0xFFFF);
    return PatchU16(offset + 2, value >> 16);
}

std::vector<uint8_t> ByteWriter::Prefix(size_t size) const {
    return std::vector<uint8_t>(
        m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(
                                               size < m_bytes.size() ? size : m_bytes.size()));
}

ByteWriter Chunk(const ByteWriter& fields) {
    return ChunkWithLength(static_cast<uint32_t>(fields.Size() + 4), fields);
}

ByteWriter ChunkWithLength(uint32_t statedLength, const ByteWriter& fields) {
    return ByteWriter().U32(statedLength).Append(fields);
}

ByteWriter BlockHeader(uint16_t id, uint32_t bodyLength) {
    return ByteWriter().Text(std::string_view("~BK\0", 4)).U16(id).U32(bodyLength);
}

ByteWriter Block(uint16_t id, const ByteWriter& body) {
    return BlockWithLength(id, static_cast<uint32_t>(body.Size()), body);
}

ByteWriter BlockWithLength(uint16_t id, uint32_t statedLength, const ByteWriter& body) {
    return BlockHeader(id, statedLength).Append(body);
}

ByteWriter BlockHeaderV3(uint16_t id, uint32_t leadingLength, uint32_t bodyLength) {
    return ByteWriter()
        .Text(std::string_view("~BK\0", 4))
        .U16(id)
        .U32(leadingLength)
        .U32(bodyLength);
}

ByteWriter BlockV3(uint16_t id, const ByteWriter& leading, const ByteWriter& rest) {
    return BlockHeaderV3(id, static_cast<uint32_t>(leading.Size()),
                         static_cast<uint32_t>(leading.Size() + rest.Size()))
        .Append(leading)
        .Append(rest);
}

ByteWriter Field(uint16_t key, const ByteWriter& data) {
    return FieldWithLength(key, static_cast<uint32_t>(data.Size()), data);
}

ByteWriter FieldWithLength(uint16_t key, uint32_t statedLength, const ByteWriter& data) {
    return ByteWriter().Text(std::string_view("~FL\0", 4)).U16(key).U32(statedLength).Append(data);
}

ByteWriter Header(uint16_t major, uint16_t minor, uint32_t unexamined) {
    return ByteWriter()
        .Text(std::string_view(kSignature, 27))
        .U8(0)
        .U32(unexamined)
        .U16(major)
        .U16(minor);
}

} // namespace qvxtest
