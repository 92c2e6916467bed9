// Little-endian byte writing for building QVX files in tests.
//
// Everything composes by value, so a test reads as the file it builds:
//
//   auto file = Header(4, 0)
//                   .Append(Block(0, Chunk(ByteWriter().I32(10).I32(20)...)))
//                   .Append(Block(1, Field(0, Text("me"))));
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qvxtest {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    ByteWriter& U8(uint32_t value);
    ByteWriter& U16(uint32_t value);
    ByteWriter& U32(uint32_t value);
    ByteWriter& I16(int32_t value) { return U16(static_cast<uint16_t>(value)); }
    ByteWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    ByteWriter& F64(double value);
    // Four signed 32-bit values: left, top, right, bottom.
    ByteWriter& Rect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The characters, without a terminator.
    ByteWriter& Text(std::string_view text);
    ByteWriter& Bytes(const void* data, size_t size);
    ByteWriter& Bytes(const std::vector<uint8_t>& data) { return Bytes(data.data(), data.size()); }
    ByteWriter& Append(const ByteWriter& other) { return Bytes(other.m_bytes); }
    ByteWriter& Fill(size_t count, uint8_t value);
    ByteWriter& Zeros(size_t count) { return Fill(count, 0); }

    // Overwrites bytes already written (offsets from the start).
    ByteWriter& PatchU16(size_t offset, uint32_t value);
    ByteWriter& PatchU32(size_t offset, uint32_t value);

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::vector<uint8_t> Take() && { return std::move(m_bytes); }
    // The first `size` bytes (for truncation sweeps).
    std::vector<uint8_t> Prefix(size_t size) const;

private:
    std::vector<uint8_t> m_bytes;
};

inline ByteWriter Text(std::string_view text) {
    return ByteWriter().Text(text);
}

// A chunk: its fields after a 32-bit length that counts the whole chunk,
// the length field included.
ByteWriter Chunk(const ByteWriter& fields);
// The same with a stated length of the test's choosing (hostile files).
ByteWriter ChunkWithLength(uint32_t statedLength, const ByteWriter& fields);

// A block of major version 4 and later: "~BK\0", 16-bit id, 32-bit body
// length, the body.
ByteWriter Block(uint16_t id, const ByteWriter& body);
ByteWriter BlockWithLength(uint16_t id, uint32_t statedLength, const ByteWriter& body);
// Only the 10-byte header of such a block.
ByteWriter BlockHeader(uint16_t id, uint32_t bodyLength);

// A block of major version 3: "~BK\0", 16-bit id, 32-bit leading-data
// length, 32-bit body length (leading data and the rest), then both.
ByteWriter BlockV3(uint16_t id, const ByteWriter& leading, const ByteWriter& rest = ByteWriter());
ByteWriter BlockHeaderV3(uint16_t id, uint32_t leadingLength, uint32_t bodyLength);

// A field entry of the creator and extended-data blocks: "~FL\0", 16-bit
// key, 32-bit data length, the data.
ByteWriter Field(uint16_t key, const ByteWriter& data);
ByteWriter FieldWithLength(uint16_t key, uint32_t statedLength, const ByteWriter& data);

// The 36-byte file header: the signature, a zero byte, four bytes that are
// not examined, the major and the minor version.
ByteWriter Header(uint16_t major = 4, uint16_t minor = 0, uint32_t unexamined = 0);

} // namespace qvxtest
