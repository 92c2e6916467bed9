// The EXIF parser's inner pieces, shared by its files: the bounded view of
// the TIFF bytes, the parse's budget, the value readers, the directory kinds
// with their tag handlers, and the release of records.
#pragma once

#include <cstdint>
#include <cstring>

#include "exif/exif.h"
#include "gwqvx/exif.h"

// Source name the memory library's diagnostics receive.
extern const char kExifSource[];

// The bytes of the TIFF structure, from the first byte of its header to the
// end of the field. Every offset of the structure counts from that header.
class CExifBytes {
public:
    CExifBytes(const uint8_t* base, uint32_t size, bool bigEndian)
        : m_base(base), m_size(size), m_bigEndian(bigEndian) {}

    // The `need` bytes at `offset`, or null when they are not all inside.
    const uint8_t* Span(uint64_t offset, uint64_t need) const {
        if (offset > m_size || m_size - offset < need) {
            return nullptr;
        }
        return m_base + offset;
    }

    // Numbers in the file's byte order, at an address Span answered.
    uint16_t U16(const uint8_t* at) const {
        return m_bigEndian ? uint16_t(at[0] << 8 | at[1]) : uint16_t(at[1] << 8 | at[0]);
    }
    uint32_t U32(const uint8_t* at) const {
        return m_bigEndian
                   ? uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]
                   : uint32_t(at[3]) << 24 | uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
    }
    uint32_t Size() const { return m_size; }

    // The 32-bit number at `offset`; 0 when it is not inside.
    uint32_t U32At(uint64_t offset) const {
        const uint8_t* at = Span(offset, 4);
        return at ? U32(at) : 0;
    }

private:
    const uint8_t* m_base;
    uint32_t m_size;
    bool m_bigEndian;
};

// One parse: the bytes and what is left of its work and memory budget, so
// that no input makes the parse run or allocate without bound.
struct SExifParse {
    CExifBytes bytes;
    uint32_t directoriesLeft;
    uint32_t entriesLeft;
    uint64_t bytesLeft;
};

// One 12-byte directory entry, its numbers converted; the value field is
// named by its offset and converted by the reader that uses it.
struct SExifEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t valueAt;
};

constexpr uint32_t kEntryBytes = 12;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeUndefined = 7;

// Number of the `declared` entries of the directory at `ifd` that lie wholly
// inside the field.
uint32_t EntriesInside(const SExifParse& parse, uint32_t ifd, uint32_t declared);
// The `index`-th entry of the directory at `ifd`, one EntriesInside counts.
SExifEntry EntryAt(const SExifParse& parse, uint32_t ifd, uint32_t index);

// Zero-filled blocks charged to the parse's budget; KMM_NULL on failure or
// when the budget is spent. The first comes from _KMM_AllocEX, the second
// from _KMM_GlobalAlloc.
KmmAccessor AllocExifBlock(SExifParse& parse, uint64_t size, int line);
KmmAccessor AllocExifGlobalBlock(SExifParse& parse, uint64_t size, int line);

// The entry's value field read as a 32-bit offset.
inline uint32_t ValueOffset(const SExifParse& parse, const SExifEntry& entry) {
    return parse.bytes.U32At(entry.valueAt);
}

// Little-endian words of a record, at any address.
inline uint32_t LoadRecordU32(const void* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}
inline void StoreRecordU32(void* at, uint32_t value) {
    std::memcpy(at, &value, 4);
}

// Locks a record for a scope; raises when the lock fails.
class CExifLock {
public:
    CExifLock(const KmmAccessor& block, int line)
        : m_block(block), m_address(_KMM_GlobalLock(block, kExifSource, line)) {}
    ~CExifLock() { _KMM_GlobalUnlock(m_block, kExifSource, __LINE__); }
    CExifLock(const CExifLock&) = delete;
    CExifLock& operator=(const CExifLock&) = delete;

    uint8_t* Bytes() const { return static_cast<uint8_t*>(m_address); }

private:
    const KmmAccessor& m_block;
    void* m_address;
};

// Fixed readers: with count 0 nothing; otherwise min(count, capacity) values
// into the slot (a present flag, then the values), present set. Values that
// are not all inside the field leave the slot unchanged.
void ReadFixedBytes(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                    void* slot);
void ReadFixedShorts(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                     void* slot);
void ReadFixedLongs(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                    void* slot);
void ReadFixedShortOrLong(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                          void* slot);
void ReadFixedRationals(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                        void* slot);

// Allocating readers: all count values into a new block held by the value.
// A value that is not inside the field or cannot be allocated changes
// nothing.
void ReadTextValue(SExifParse& parse, const SExifEntry& entry, SExifValue* value);
void ReadUndefinedValue(SExifParse& parse, const SExifEntry& entry, SExifValue* value);
void ReadShortArray(SExifParse& parse, const SExifEntry& entry, SExifValue* value);
void ReadLongArray(SExifParse& parse, const SExifEntry& entry, SExifValue* value);
void ReadShortOrLongArray(SExifParse& parse, const SExifEntry& entry, SExifValue* value);

// The `values` values of `width` bytes each (2 or 4 are converted, others
// copied) in a new block; KMM_NULL when they are not inside or on failure.
KmmAccessor ReadValueBlock(SExifParse& parse, const SExifEntry& entry, uint64_t values,
                           uint32_t width);

// Stores one directory entry into a locked record; answers an error holder.
typedef CErrorAutoThrow (*ExifTagHandler)(SExifParse& parse, const SExifEntry& entry,
                                          const KmmAccessor& record);

// One kind of directory: its record, its tag handler, what is done once all
// of a directory's entries are stored, how a record of it is released, and
// whether its records form a chain through their successor field.
struct SExifIfdKind {
    uint16_t recordSize;
    ExifTagHandler handler;
    void (*finish)(SExifParse& parse, const KmmAccessor& record);
    uint32_t (*release)(uint32_t list);
    bool chained;
};

extern const SExifIfdKind kImageIfd;
extern const SExifIfdKind kPhotoIfd;
extern const SExifIfdKind kGpsIfd;
extern const SExifIfdKind kInteropIfd;
extern const SExifIfdKind kMakerNoteIfd;

// Walks the chain of directories starting at `ifd` and builds its records
// into `list`: the first record is the head, each later one replaces the
// head's successor.
CErrorAutoThrow WalkIfdChain(SExifParse& parse, uint32_t ifd, KmmAccessor& list,
                             const SExifIfdKind& kind);
// Hands the first `count` entries of the directory at `ifd` (all inside) to
// the handler, in file order.
CErrorAutoThrow ForEachEntry(SExifParse& parse, uint32_t ifd, uint32_t count,
                             const KmmAccessor& record, ExifTagHandler handler);
// Reads the generic directory at `ifd` into an array of SExifTagEntry.
CErrorAutoThrow ReadTagEntries(SExifParse& parse, uint32_t ifd, KmmAccessor& output,
                               uint16_t& count);

// Release of records and what they own. Each takes a field's value (one
// reference), frees what it reaches and answers 0 for the field.
uint32_t ReleaseImageList(uint32_t list);
uint32_t ReleasePhotoList(uint32_t list);
uint32_t ReleaseGpsList(uint32_t list);
uint32_t ReleaseInteropList(uint32_t list);
uint32_t ReleaseMakerNote(uint32_t makerNote);
uint32_t ReleaseTagEntries(uint32_t entries, uint32_t count);
