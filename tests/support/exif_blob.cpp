/*
 * Assembles an Exif field from recorded directories, entries and data chunks, then offers helpers
 * to parse it and read the resulting blocks. Nothing gets a position while it is recorded: Layout
 * assigns the offsets and Build writes the bytes in the same order, so the two must agree on every
 * size. Directories and chunks are named by the index returned when they are created. Numeric
 * values are put in byte order as they are added, so m_bigEndian must not change between adding
 * values and Build.
 */
#include <gtest/gtest.h>

#include "exif/exif.h"
#include "support/exif_blob.h"

#include <algorithm>
#include <iterator>

namespace gwqvx::testing {

namespace {

// The TIFF header takes 8 bytes: two for the byte order, two for the number 42 and four for the
// first directory's offset.
constexpr uint32_t kFirstDirectory = 8;

// Rounds up to an even offset: 13 becomes 14, and 14 stays.
uint32_t Even(uint32_t offset) {
    return (offset + 1) & ~1u;
}

} // namespace

int CExifBlob::Directory() {
    m_directories.emplace_back();
    return int(m_directories.size()) - 1;
}

void CExifBlob::Add(int dir, SEntry entry) {
    // `at` throws for an index that Directory did not return; a negative one becomes a huge size_t
    // and throws as well.
    m_directories.at(size_t(dir)).entries.push_back(std::move(entry));
}

void CExifBlob::Put16(std::vector<uint8_t>& out, uint16_t value) const {
    if (m_bigEndian) {
        out.insert(out.end(), {uint8_t(value >> 8), uint8_t(value)});
    } else {
        out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8)});
    }
}

void CExifBlob::Put32(std::vector<uint8_t>& out, uint32_t value) const {
    // The order of the halves and the order inside Put16 have to agree: 0x01020304 is written 1 2
    // 3 4 big-endian and 4 3 2 1 little-endian.
    if (m_bigEndian) {
        Put16(out, uint16_t(value >> 16));
        Put16(out, uint16_t(value));
    } else {
        Put16(out, uint16_t(value));
        Put16(out, uint16_t(value >> 16));
    }
}

void CExifBlob::Ascii(int dir, uint16_t tag, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The terminating zero is part of the count, so "AB" is stored with count 3.
    bytes.push_back(0);
    Bytes(dir, tag, 2, bytes);
}

void CExifBlob::Bytes(int dir, uint16_t tag, uint16_t type, const std::vector<uint8_t>& bytes) {
    // The count is the number of bytes whatever `type` says, so for a type with wider elements it
    // is not the element count.
    Add(dir, SEntry{tag, type, uint32_t(bytes.size()), EValue::Payload, bytes, 0});
}

void CExifBlob::Shorts(int dir, uint16_t tag, const std::vector<uint16_t>& values, uint16_t type) {
    std::vector<uint8_t> payload;
    for (uint16_t value : values) {
        Put16(payload, value);
    }
    Add(dir, SEntry{tag, type, uint32_t(values.size()), EValue::Payload, payload, 0});
}

void CExifBlob::Longs(int dir, uint16_t tag, const std::vector<uint32_t>& values, uint16_t type) {
    std::vector<uint8_t> payload;
    for (uint32_t value : values) {
        Put32(payload, value);
    }
    Add(dir, SEntry{tag, type, uint32_t(values.size()), EValue::Payload, payload, 0});
}

void CExifBlob::Rationals(int dir, uint16_t tag,
                          const std::vector<std::pair<uint32_t, uint32_t>>& values, uint16_t type) {
    std::vector<uint8_t> payload;
    for (const auto& value : values) {
        Put32(payload, value.first);
        Put32(payload, value.second);
    }
    // The count is in pairs of 8 bytes each, so even a single value is too long for the entry and
    // is stored after the directory.
    Add(dir, SEntry{tag, type, uint32_t(values.size()), EValue::Payload, payload, 0});
}

void CExifBlob::Pointer(int dir, uint16_t tag, int target, uint16_t type, uint32_t count) {
    // Only the target's index is kept, and Build turns it into an offset. The target may therefore
    // be created after the entry, but Build throws if it still does not exist.
    Add(dir, SEntry{tag, type, count, EValue::Directory, {}, uint32_t(target)});
}

void CExifBlob::DataOffset(int dir, uint16_t tag, int data, uint16_t type, uint32_t count) {
    Add(dir, SEntry{tag, type, count, EValue::DataChunk, {}, uint32_t(data)});
}

void CExifBlob::Raw(int dir, uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField) {
    // The value field is written as given, with no link to the layout, which allows offsets and
    // counts that match nothing in the blob.
    Add(dir, SEntry{tag, type, count, EValue::Raw, {}, valueField});
}

void CExifBlob::Next(int from, int to) {
    m_directories.at(size_t(from)).next = to;
}

void CExifBlob::RawNext(int from, uint32_t offset) {
    // Once this is set, the given offset takes precedence over any directory set with Next,
    // whichever was called first.
    m_directories.at(size_t(from)).rawNext = true;
    m_directories.at(size_t(from)).nextOffset = offset;
}

int CExifBlob::Data(const std::vector<uint8_t>& bytes) {
    m_data.push_back(bytes);
    return int(m_data.size()) - 1;
}

CExifBlob::SLayout CExifBlob::Layout() const {
    SLayout layout;
    uint32_t at = kFirstDirectory;
    for (const SDirectory& dir : m_directories) {
        layout.directories.push_back(at);
        // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link. With two entries,
        // the first directory runs from 8 to 38; a 5-byte payload then ends at 43 and the next
        // item starts at 44.
        at += 2 + 12 * uint32_t(dir.entries.size()) + 4;
        for (const SEntry& entry : dir.entries) {
            // Payloads of up to 4 bytes sit inside the entry and take no extra room; Build uses
            // the same limit.
            if (entry.payload.size() > 4) {
                at = Even(at + uint32_t(entry.payload.size()));
            }
        }
    }
    for (const std::vector<uint8_t>& chunk : m_data) {
        layout.data.push_back(at);
        at = Even(at + uint32_t(chunk.size()));
    }
    layout.size = at;
    return layout;
}

uint32_t CExifBlob::DirectoryOffset(int dir) const {
    // The layout is worked out anew on each call, so an offset holds only until another entry,
    // directory or chunk moves things. It counts from the TIFF header, six bytes into what Build
    // returns.
    return Layout().directories.at(size_t(dir));
}

uint32_t CExifBlob::DataOffsetOf(int data) const {
    return Layout().data.at(size_t(data));
}

std::vector<uint8_t> CExifBlob::Build() const {
    SLayout layout = Layout();
    std::vector<uint8_t> tiff;
    tiff.insert(tiff.end(), {uint8_t(m_bigEndian ? 'M' : 'I'), uint8_t(m_bigEndian ? 'M' : 'I')});
    Put16(tiff, 42);
    // An explicitly set first offset is written even if it points at no directory; a blob without
    // directories otherwise gets 0.
    Put32(tiff,
          m_firstOffsetSet ? m_firstOffset : (m_directories.empty() ? 0 : layout.directories[0]));
    for (size_t d = 0; d < m_directories.size(); ++d) {
        const SDirectory& dir = m_directories[d];
        std::vector<uint8_t> outside;
        // Longer payloads gather in `outside` while the entries are written and follow the
        // directory's link, so their offsets are known before their bytes are in `tiff`.
        uint32_t outsideAt = layout.directories[d] + 2 + 12 * uint32_t(dir.entries.size()) + 4;
        Put16(tiff, uint16_t(dir.entries.size()));
        for (const SEntry& entry : dir.entries) {
            Put16(tiff, entry.tag);
            Put16(tiff, entry.type);
            Put32(tiff, entry.count);
            switch (entry.value) {
            case EValue::Payload:
                if (entry.payload.size() <= 4) {
                    std::vector<uint8_t> field = entry.payload;
                    // Short values are left-aligned in the 4-byte field: a single big-endian short
                    // 6 is 00 06 00 00.
                    field.resize(4, 0);
                    tiff.insert(tiff.end(), field.begin(), field.end());
                } else {
                    Put32(tiff, outsideAt + uint32_t(outside.size()));
                    outside.insert(outside.end(), entry.payload.begin(), entry.payload.end());
                    // Rounding the relative size matches Layout's rounding of absolute offsets
                    // because outsideAt is always even.
                    outside.resize(Even(uint32_t(outside.size())), 0);
                }
                break;
            case EValue::Directory:
                Put32(tiff, layout.directories.at(entry.number));
                break;
            case EValue::DataChunk:
                Put32(tiff, layout.data.at(entry.number));
                break;
            case EValue::Raw:
                Put32(tiff, entry.number);
                break;
            }
        }
        Put32(tiff, dir.rawNext     ? dir.nextOffset
                    : dir.next >= 0 ? layout.directories.at(size_t(dir.next))
                                    : 0);
        tiff.insert(tiff.end(), outside.begin(), outside.end());
    }
    for (const std::vector<uint8_t>& chunk : m_data) {
        tiff.insert(tiff.end(), chunk.begin(), chunk.end());
        tiff.resize(Even(uint32_t(tiff.size())), 0);
    }
    // Catches Layout and Build drifting apart, in which case written offsets would miss their
    // targets. The check is non-fatal, so the bytes are still returned.
    EXPECT_EQ(tiff.size(), layout.size);
    static constexpr uint8_t kPreamble[] = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<uint8_t> field(sizeof kPreamble + tiff.size());
    std::copy(std::begin(kPreamble), std::end(kPreamble), field.begin());
    std::copy(tiff.begin(), tiff.end(), field.begin() + sizeof kPreamble);
    return field;
}

KmmAccessor FieldBlock(const std::vector<uint8_t>& bytes) {
    KmmAccessor block = _KMM_GlobalAlloc(GHND, bytes.size(), "exif_blob", __LINE__);
    // With no bytes there is nothing to copy and the block is returned as allocated; a failed
    // allocation comes back as KMM_NULL.
    if (block != KMM_NULL && !bytes.empty()) {
        std::memcpy(_KMM_GlobalLock(block, "exif_blob", __LINE__), bytes.data(), bytes.size());
        _KMM_GlobalUnlock(block, "exif_blob", __LINE__);
    }
    return block;
}

uint32_t ParseField(const std::vector<uint8_t>& bytes, KelvorErrorCode* result) {
    KmmAccessor output = KMM_NULL;
    KelvorErrorCode code = ParseExif(FieldBlock(bytes), output);
    // The code is dropped when `result` is null, and the output's handle value is returned whether
    // or not parsing succeeded.
    if (result) {
        *result = code;
    }
    return HandleValue(_KMM_DetachWinHandle(output, "exif_blob", __LINE__));
}

std::vector<uint8_t> BlockBytes(uint32_t handle) {
    if (handle == 0) {
        return {};
    }
    HGLOBAL block = HandleFromValue(handle);
    const uint8_t* address = static_cast<const uint8_t*>(GlobalLock(block));
    // A nonzero handle that cannot be locked is recorded as a test failure, while handle 0 quietly
    // counts as no block.
    if (!address) {
        ADD_FAILURE() << "block " << handle << " is not alive";
        return {};
    }
    std::vector<uint8_t> bytes(address, address + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

std::string ValueText(const SExifValue& value) {
    std::vector<uint8_t> bytes = BlockBytes(value.block);
    // Takes every byte of the block, so a terminating zero stays in the string and counts in
    // comparisons.
    return std::string(bytes.begin(), bytes.end());
}

} // namespace gwqvx::testing
