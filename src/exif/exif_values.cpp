// The value readers: from an entry's value field, or from the offset it
// holds, into a record's fixed slot or into a block of their own. Values that
// fit in four bytes sit in the value field itself.
#include <algorithm>

#include "exif/exif_internal.h"

namespace {

// The `bytes` bytes of an entry's values, or null when they are not all
// inside the field.
const uint8_t* LocateValues(const SExifParse& parse, const SExifEntry& entry, uint64_t bytes) {
    if (bytes <= 4) {
        return parse.bytes.Span(entry.valueAt, bytes);
    }
    return parse.bytes.Span(ValueOffset(parse, entry), bytes);
}

// Converts `values` numbers of `from` bytes (1, 2 or 4) to numbers of `to`
// bytes (`to` >= `from`, widened with zeros).
void ConvertValues(const CExifBytes& bytes, const uint8_t* source, uint64_t values, uint32_t from,
                   uint32_t to, uint8_t* destination) {
    if (from == 1 && to == 1) {
        std::memcpy(destination, source, values);
        return;
    }
    for (uint64_t i = 0; i < values; ++i, source += from, destination += to) {
        uint32_t value = from == 1 ? *source : from == 2 ? bytes.U16(source) : bytes.U32(source);
        std::memcpy(destination, &value, to); // the low bytes of a little-endian word
    }
}

// Stores min(count, capacity) values of `from` bytes each, as `to` bytes,
// after the slot's present flag. A rational counts as two 4-byte values.
void ReadFixed(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
               uint32_t perValue, uint32_t from, uint32_t to, void* slot) {
    if (entry.count == 0) {
        return;
    }
    uint64_t values = uint64_t(std::min(entry.count, capacity)) * perValue;
    const uint8_t* source = LocateValues(parse, entry, values * from);
    if (!source) {
        return;
    }
    uint8_t* at = static_cast<uint8_t*>(slot);
    ConvertValues(parse.bytes, source, values, from, to, at + 4);
    StoreRecordU32(at, 1);
}

// A new block with `values` numbers converted from `from` to `to` bytes;
// KMM_NULL on failure.
KmmAccessor CopyToBlock(SExifParse& parse, const uint8_t* source, uint64_t values, uint32_t from,
                        uint32_t to) {
    KmmAccessor block = AllocExifBlock(parse, values * to, __LINE__);
    void* address = nullptr;
    CLockAccessor lock(block, &address, kExifSource, __LINE__);
    if (!address) {
        return KMM_NULL;
    }
    ConvertValues(parse.bytes, source, values, from, to, static_cast<uint8_t*>(address));
    return block;
}

// Reads all of the entry's values into a new block held by `value`.
void ReadAllocated(SExifParse& parse, const SExifEntry& entry, uint32_t from, uint32_t to,
                   SExifValue* value) {
    if (entry.count == 0) {
        return;
    }
    const uint8_t* source = LocateValues(parse, entry, uint64_t(entry.count) * from);
    KmmAccessor block = source ? CopyToBlock(parse, source, entry.count, from, to) : KMM_NULL;
    if (block == KMM_NULL) {
        return;
    }
    value->count = entry.count;
    value->present = 1;
    value->block = KmmAssignField(value->block, block);
}

uint32_t ShortOrLongWidth(const SExifEntry& entry) {
    return entry.type == kTypeShort ? 2 : 4;
}

} // namespace

void ReadFixedBytes(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                    void* slot) {
    ReadFixed(parse, entry, capacity, 1, 1, 1, slot);
}

void ReadFixedShorts(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                     void* slot) {
    ReadFixed(parse, entry, capacity, 1, 2, 2, slot);
}

void ReadFixedLongs(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                    void* slot) {
    ReadFixed(parse, entry, capacity, 1, 4, 4, slot);
}

void ReadFixedShortOrLong(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                          void* slot) {
    ReadFixed(parse, entry, capacity, 1, ShortOrLongWidth(entry), 4, slot);
}

void ReadFixedRationals(const SExifParse& parse, const SExifEntry& entry, uint32_t capacity,
                        void* slot) {
    ReadFixed(parse, entry, capacity, 2, 4, 4, slot);
}

void ReadTextValue(SExifParse& parse, const SExifEntry& entry, SExifValue* value) {
    ReadAllocated(parse, entry, 1, 1, value);
}

void ReadUndefinedValue(SExifParse& parse, const SExifEntry& entry, SExifValue* value) {
    ReadAllocated(parse, entry, 1, 1, value);
}

void ReadShortArray(SExifParse& parse, const SExifEntry& entry, SExifValue* value) {
    ReadAllocated(parse, entry, 2, 2, value);
}

void ReadLongArray(SExifParse& parse, const SExifEntry& entry, SExifValue* value) {
    ReadAllocated(parse, entry, 4, 4, value);
}

void ReadShortOrLongArray(SExifParse& parse, const SExifEntry& entry, SExifValue* value) {
    ReadAllocated(parse, entry, ShortOrLongWidth(entry), 4, value);
}

KmmAccessor ReadValueBlock(SExifParse& parse, const SExifEntry& entry, uint64_t values,
                           uint32_t width) {
    const uint8_t* source = LocateValues(parse, entry, values * width);
    if (values == 0 || !source) {
        return KMM_NULL;
    }
    return CopyToBlock(parse, source, values, width, width);
}
