// Reads the payloads of the shapes of a vector extension, by shape type.
#include "reader/layers/vector_payloads.h"

#include <cstring>

#include "conduit/records.h"
#include "platform/kelvor_error.h"
#include "reader/chunk.h"
#include "reader/layers/vector_extension.h"

namespace {

// Type 1.
constexpr uint32_t kType1DataMinimum = 85;
constexpr uint32_t kType1DataBytes = 81; // payload bytes 4 to 84, as stored from offset 4
constexpr uint32_t kEntryTypeMinimum = 6;
constexpr uint32_t kEntryDataMinimum = 4;
constexpr uint32_t kValueEntryMinimum = 8;
// An entry takes two chunks of the file at least.
constexpr uint32_t kType1EntryFileBytes = kEntryTypeMinimum + kEntryDataMinimum;
constexpr uint16_t kEntryValue = 1;
constexpr uint16_t kEntryText = 2;
constexpr uint16_t kEntryOtherValue = 3;
// A text entry's bytes, from the entry's byte 4 on: three flag bits as
// bytes 0 to 2, three values, a double, a flag, the text, then its style.
constexpr uint32_t kTextFirstValueAt = 3;
constexpr uint32_t kTextSecondValueAt = 7;
constexpr uint32_t kTextThirdValueAt = 11;
constexpr uint32_t kTextDoubleAt = 15;
constexpr uint32_t kTextFlagAt = 23;
constexpr uint32_t kTextAt = 24;
constexpr uint32_t kTextStyleAt = 280;

// Types 2 to 4.
constexpr uint32_t kOtherDataMinimum = 14;
constexpr uint32_t kOtherEntryMinimum = 55;
constexpr uint32_t kOtherEntryDoubles = 48;
// An entry: six doubles, then a flag byte and a 16-bit value.
constexpr uint32_t kOtherEntryFlagAt = kOtherEntryDoubles;
constexpr uint32_t kOtherEntryValueAt = kOtherEntryDoubles + 1;
// The payload: the name, a flag, a 16-bit value, the first style, a flag,
// the second style, two bytes and a double.
constexpr uint32_t kOtherNameAt = 4;
constexpr uint32_t kOtherFirstFlagAt = 260;
constexpr uint32_t kOtherValueAt = 261;
constexpr uint32_t kOtherFirstStyleAt = 263;
constexpr uint32_t kOtherSecondFlagAt = 275;
constexpr uint32_t kOtherSecondStyleAt = 276;
constexpr uint32_t kOtherFirstByteAt = 288;
constexpr uint32_t kOtherSecondByteAt = 289;
constexpr uint32_t kOtherDoubleAt = 290;

constexpr uint32_t kCountMinimum = 8;
constexpr uint32_t kNameStart = 6; // after the 16-bit length at offset 4

uint8_t Flag(uint8_t stored) {
    return stored != 0 ? 1 : 0;
}

uint32_t ReadEntryCount(const SReadContext& context) {
    const SChunk chunk = ReadSizedChunk(context, kCountMinimum);
    return CChunkView(chunk).U32(4);
}

// A zero-filled block for `count` entries of `entryBytes`, once the file
// has been found to have room for them: each takes `fileBytes` of it at
// least, so a count the file cannot hold allocates nothing.
CGlobalBlock MakeEntryBlock(const SReadContext& context, uint32_t count, uint32_t entryBytes,
                            uint32_t fileBytes) {
    RequireBytesLeft(context, context.file->Seek(0, 1), uint64_t(count) * fileBytes);
    return CGlobalBlock::Allocate(uint64_t(count) * entryBytes);
}

// A text entry, from its data chunk: the text's length N at 4, the text at
// 6, then at T = 6 + N its flags, three values, a flag byte and a double.
// Stored from the entry's byte 4 on; its style follows in the file.
void TakeTextEntry(const CChunkView& view, uint8_t* to) {
    const uint32_t length = view.U16(4);
    const uint32_t t = kNameStart + length;
    const uint32_t flags = view.U32(t);
    to[0] = static_cast<uint8_t>(flags & 1);
    to[1] = static_cast<uint8_t>((flags >> 1) & 1);
    to[2] = static_cast<uint8_t>((flags >> 2) & 1);
    StoreRecordU32(to + kTextFirstValueAt, view.U32(t + 12));
    StoreRecordU32(to + kTextSecondValueAt, view.U32(t + 4));
    StoreRecordU32(to + kTextThirdValueAt, view.U32(t + 8));
    view.Copy(t + 17, 8, to + kTextDoubleAt);
    to[kTextFlagAt] = Flag(view.U8(t + 16));
    CopyName(view, kNameStart, length, reinterpret_cast<char*>(to + kTextAt));
}

// One entry of a type-1 shape: its type chunk, its data chunk, and for a
// text entry the style sub-block after it.
void ReadType1Entry(const SReadContext& context, uint8_t* entry) {
    uint16_t type;
    {
        const SChunk chunk = ReadSizedChunk(context, kEntryTypeMinimum);
        type = CChunkView(chunk).U16(4);
    }
    StoreRecordU32(entry, type);
    const SChunk data = ReadSizedChunk(context, kEntryDataMinimum);
    if (type == kEntryValue || type == kEntryOtherValue) {
        if (data.length < kValueEntryMinimum) {
            RaiseError(ERR_BAD_FILE);
        }
        StoreRecordU32(entry + 4, CChunkView(data).U32(4));
    } else if (type == kEntryText) {
        TakeTextEntry(CChunkView(data), entry + 4);
        StoreShapeStyle(ReadShapeStyle(context), entry + 4 + kTextStyleAt);
    } else {
        RaiseError(ERR_BAD_FILE);
    }
}

// One entry of a shape of types 2 to 4: six doubles, a flag byte and a
// 16-bit value.
void ReadOtherEntry(const SReadContext& context, uint8_t* entry) {
    const SChunk chunk = ReadSizedChunk(context, kOtherEntryMinimum);
    const CChunkView view(chunk);
    view.Copy(4, kOtherEntryDoubles, entry);
    entry[kOtherEntryFlagAt] = Flag(view.U8(4 + kOtherEntryDoubles));
    view.Copy(4 + kOtherEntryDoubles + 1, 2, entry + kOtherEntryValueAt);
}

// The name and fields of a shape of types 2 to 4, from its data chunk: the
// name's length N at 4, the name at 6, then at B = 6 + N two flag bytes
// around a 16-bit value, two bytes and a double.
void TakeOtherData(const CChunkView& view, uint8_t* payload) {
    const uint32_t length = view.U16(4);
    const uint32_t b = kNameStart + length;
    CopyName(view, kNameStart, length, reinterpret_cast<char*>(payload + kOtherNameAt));
    payload[kOtherFirstFlagAt] = Flag(view.U8(b));
    view.Copy(b + 1, 2, payload + kOtherValueAt);
    payload[kOtherSecondFlagAt] = Flag(view.U8(b + 3));
    payload[kOtherFirstByteAt] = view.U8(b + 4);
    payload[kOtherSecondByteAt] = view.U8(b + 5);
    view.Copy(b + 6, 8, payload + kOtherDoubleAt);
}

// Reads `count` entries of `entryBytes` into a new block.
template <class ReadEntry>
CGlobalBlock ReadEntries(const SReadContext& context, uint32_t count, uint32_t entryBytes,
                         uint32_t fileBytes, ReadEntry read) {
    if (count == 0) {
        return CGlobalBlock();
    }
    CGlobalBlock entries = MakeEntryBlock(context, count, entryBytes, fileBytes);
    CGlobalLock lock(entries.Handle());
    for (uint32_t i = 0; i < count; ++i) {
        read(context, lock.Bytes() + uint64_t(i) * entryBytes);
    }
    return entries;
}

} // namespace

CGlobalBlock ReadType1Payload(const SReadContext& context, uint8_t* payload) {
    StoreRecordU32(payload, kShapeType1PayloadSize);
    {
        const SChunk data = ReadSizedChunk(context, kType1DataMinimum);
        CChunkView(data).Copy(4, kType1DataBytes, payload + 4);
    }
    const uint32_t count = ReadEntryCount(context);
    StoreRecordU32(payload + kShapeType1EntryCount, count);
    return ReadEntries(context, count, kShapeType1EntrySize, kType1EntryFileBytes, ReadType1Entry);
}

CGlobalBlock ReadOtherPayload(const SReadContext& context, uint8_t* payload) {
    StoreRecordU32(payload, kShapeOtherPayloadSize);
    {
        const SChunk data = ReadSizedChunk(context, kOtherDataMinimum);
        TakeOtherData(CChunkView(data), payload);
    }
    StoreShapeStyle(ReadShapeStyle(context), payload + kOtherFirstStyleAt);
    StoreShapeStyle(ReadShapeStyle(context), payload + kOtherSecondStyleAt);
    const uint32_t count = ReadEntryCount(context);
    StoreRecordU32(payload + kShapeOtherEntryCount, count);
    return ReadEntries(context, count, kShapeOtherEntrySize, kOtherEntryMinimum, ReadOtherEntry);
}
