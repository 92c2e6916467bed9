// Reads the vector extension (block 13): its shapes and their styles.
#include "reader/layers/vector_extension.h"

#include <cstddef>
#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/chunk.h"
#include "reader/conduit_calls.h"
#include "reader/framing.h"
#include "reader/layers/vector_payloads.h"

namespace {

constexpr uint32_t kVectorMinimum = 8;
constexpr uint32_t kShapeMinimum = 18;
constexpr uint32_t kStyleMinimum = 6;
constexpr uint32_t kStyleDataMinimum = 4;
constexpr uint32_t kStyleValuesMinimum = 12;
constexpr uint16_t kStyleWithValues = 1;
constexpr uint16_t kStyleWithoutValues = 2;

uint8_t Bit(uint32_t flags, uint32_t bit) {
    return static_cast<uint8_t>((flags >> bit) & 1);
}

// The shape chunk: type, flags and the two values.
void ReadShapeChunk(const SReadContext& context, SShapeInfo& shape) {
    const SChunk chunk = ReadFirstChunk(context, kBlockShape, kShapeMinimum);
    const CChunkView view(chunk);
    const uint32_t flags = view.U32(6);
    shape.type = view.U16(4);
    shape.flagBit1 = Bit(flags, 1);
    shape.flagBit2 = Bit(flags, 2);
    shape.flagBit0 = Bit(flags, 0);
    uint8_t* record = reinterpret_cast<uint8_t*>(&shape);
    StoreRecordU32(record + offsetof(SShapeInfo, values), view.U32(10));
    StoreRecordU32(record + offsetof(SShapeInfo, values) + 4, view.U32(14));
}

} // namespace

void StoreShapeStyle(const SShapeStyle& style, uint8_t* to) {
    StoreRecordU32(to, style.type);
    StoreRecordU32(to + 4, style.first);
    StoreRecordU32(to + 8, style.second);
}

SShapeStyle ReadShapeStyle(const SReadContext& context) {
    SShapeStyle style{};
    {
        const SChunk chunk = ReadFirstChunk(context, kBlockShapeStyle, kStyleMinimum);
        style.type = CChunkView(chunk).U16(4);
    }
    const SChunk data = ReadSizedChunk(context, kStyleDataMinimum);
    if (style.type == kStyleWithValues) {
        if (data.length < kStyleValuesMinimum) {
            RaiseError(ERR_BAD_FILE);
        }
        const CChunkView view(data);
        style.first = view.U32(4);
        style.second = view.U32(8);
    } else if (style.type != kStyleWithoutValues) {
        RaiseError(ERR_BAD_FILE);
    }
    return style;
}

CGlobalBlock ReadShape(const SReadContext& context, SShapeInfo& shape) {
    ReadShapeChunk(context, shape);
    const uint32_t type = shape.type;
    uint8_t payload[sizeof shape.payload] = {};
    CGlobalBlock entries;
    uint32_t entryBlockAt;
    if (type == 1) {
        entries = ReadType1Payload(context, payload);
        entryBlockAt = kShapeType1EntryBlock;
    } else if (type >= 2 && type <= 4) {
        entries = ReadOtherPayload(context, payload);
        entryBlockAt = kShapeOtherEntryBlock;
    } else {
        RaiseError(ERR_BAD_FILE);
    }
    StoreRecordU32(payload + entryBlockAt, HandleValue(entries.Handle()));
    std::memcpy(shape.payload, payload, sizeof payload);
    return entries;
}

void ReadVectorExtension(SBlockLoop& loop, SLayerInfo& layer) {
    const SReadContext& context = *loop.context;
    uint32_t count;
    {
        const SChunk chunk = ReadFirstChunk(context, kBlockVector, kVectorMinimum);
        count = CChunkView(chunk).U32(4);
    }
    layer.adjustmentType = count;
    for (uint32_t i = 0; i < count; ++i) {
        SShapeInfo shape;
        std::memset(&shape, 0, sizeof shape);
        CGlobalBlock entries = ReadShape(context, shape);
        if (!HasEntry(loop.table, &SConduit::PutShape)) {
            RaiseError(ERR_BAD_PARAMETER);
        }
        // From the call on the entry block is the receiver's.
        entries.Release();
        Deliver(loop.table, &SConduit::PutShape, &shape);
    }
    if (count != 0) {
        Deliver(loop.table, &SConduit::EndShapes);
    }
}
