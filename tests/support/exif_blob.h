// Test helpers for EXIF data: a builder of field data in either byte order,
// parsing it the way the extended-data reader does, and reading the records
// of the resulting tree.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gwqvx/exif.h"
#include "platform/error_codes.h"
#include "platform/kelvor_memory.h"

namespace gwqvx::testing {

// Builds "Exif\0\0", a TIFF header and directories. Directories are laid out
// in the order they were made, from offset 8, each followed by its values
// that do not fit in a value field; data chunks come after all directories.
class CExifBlob {
public:
    explicit CExifBlob(bool bigEndian) : m_bigEndian(bigEndian) {}

    // A new directory; answers its index. The first one made is IFD0.
    int Directory();
    // IFD0's offset as given in place of the first directory's.
    void SetFirstOffset(uint32_t offset) { m_firstOffset = offset, m_firstOffsetSet = true; }

    // Entries, in the order they are added.
    void Ascii(int dir, uint16_t tag, const std::string& text); // count includes the zero
    void Bytes(int dir, uint16_t tag, uint16_t type, const std::vector<uint8_t>& bytes);
    void Shorts(int dir, uint16_t tag, const std::vector<uint16_t>& values, uint16_t type = 3);
    void Longs(int dir, uint16_t tag, const std::vector<uint32_t>& values, uint16_t type = 4);
    void Rationals(int dir, uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& values,
                   uint16_t type = 5);
    // An entry whose value field is the offset of directory `target`.
    void Pointer(int dir, uint16_t tag, int target, uint16_t type = 4, uint32_t count = 1);
    // An entry whose value field is the offset of data chunk `data`.
    void DataOffset(int dir, uint16_t tag, int data, uint16_t type = 4, uint32_t count = 1);
    // An entry with the count and the value field (a number in the file's
    // byte order) as given.
    void Raw(int dir, uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField);

    void Next(int from, int to);
    void RawNext(int from, uint32_t offset);

    // A chunk of bytes after the directories; answers its index.
    int Data(const std::vector<uint8_t>& bytes);

    // Offsets from the TIFF header.
    uint32_t DirectoryOffset(int dir) const;
    uint32_t DataOffsetOf(int data) const;

    std::vector<uint8_t> Build() const;

private:
    enum class EValue { Payload, Directory, DataChunk, Raw };
    struct SEntry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        EValue value;
        std::vector<uint8_t> payload; // encoded values
        uint32_t number;              // directory, chunk or raw value
    };
    struct SDirectory {
        std::vector<SEntry> entries;
        int next = -1;
        bool rawNext = false;
        uint32_t nextOffset = 0;
    };
    struct SLayout {
        std::vector<uint32_t> directories;
        std::vector<uint32_t> data;
        uint32_t size;
    };

    void Add(int dir, SEntry entry);
    void Put16(std::vector<uint8_t>& out, uint16_t value) const;
    void Put32(std::vector<uint8_t>& out, uint32_t value) const;
    SLayout Layout() const;

    bool m_bigEndian;
    bool m_firstOffsetSet = false;
    uint32_t m_firstOffset = 0;
    std::vector<SDirectory> m_directories;
    std::vector<std::vector<uint8_t>> m_data;
};

// A memory-library block holding `bytes`.
KmmAccessor FieldBlock(const std::vector<uint8_t>& bytes);

// Parses `bytes` as the extended-data reader does and answers the head
// record's handle (0 when nothing was parsed); the caller releases it.
uint32_t ParseField(const std::vector<uint8_t>& bytes, KelvorErrorCode* result = nullptr);

// The bytes of a live block (empty for handle 0).
std::vector<uint8_t> BlockBytes(uint32_t handle);

// A copy of the record in block `handle`; fails the test when the block is
// not the record's size.
template <class TRecord> TRecord Record(uint32_t handle) {
    TRecord record;
    std::memset(&record, 0, sizeof record);
    std::vector<uint8_t> bytes = BlockBytes(handle);
    if (bytes.size() == sizeof record) {
        std::memcpy(&record, bytes.data(), sizeof record);
    } else {
        ADD_FAILURE() << "block " << handle << " holds " << bytes.size() << " bytes, not "
                      << sizeof record;
    }
    return record;
}

// A value's bytes as a string (texts, undefined data).
std::string ValueText(const SExifValue& value);

} // namespace gwqvx::testing
