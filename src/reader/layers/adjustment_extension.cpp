// Reads the adjustment extension (block 12) of an adjustment layer.
#include "reader/layers/adjustment_extension.h"

#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/chunk.h"
#include "reader/framing.h"

namespace {

constexpr uint32_t kExtensionMinimum = 6;
constexpr uint32_t kParameterChunkMinimum = 4;
constexpr uint32_t kParametersStart = 4;

// Types whose parameters are one run of bytes: the chunk length they need,
// the bytes stored, and whether the first byte is a flag.
struct SParameterLayout {
    uint16_t type;
    uint32_t minimum;
    uint32_t stored;
    bool leadingFlag;
};

// In each row the minimum is the stored count plus the 4 bytes before the parameters, as in 41 = 4
// + 37. That sum keeps the copy in StoreRun inside the chunk, so a new row has to keep it too.
constexpr SParameterLayout kLayouts[] = {
    {1, 100, 96, false}, {3, 12, 8, false}, {4, 41, 37, true}, {5, 197, 193, true},
    {6, 53, 49, true},   {7, 4, 0, false},  {8, 8, 4, false},  {9, 8, 4, false},
};

// Type 2: four records, one per parameter chunk.
constexpr uint16_t kRecordsType = 2;
constexpr uint32_t kRecordCount = 4;
// A stored record takes 4 + 4 + 36 + 256 = 300 bytes. Its chunk takes 4 + 1 + 2 + 36 + 256 = 299,
// because flag and value are narrower there.
constexpr uint32_t kRecordBytes = 300;
constexpr uint32_t kRecordChunkMinimum = 299;
constexpr uint32_t kRecordDataBytes = 36;
constexpr uint32_t kRecordTableBytes = 256;

const SParameterLayout* FindLayout(uint16_t type) {
    for (const SParameterLayout& layout : kLayouts) {
        if (layout.type == type) {
            return &layout;
        }
    }
    return nullptr;
}

void Require(const SChunk& chunk, uint32_t minimum) {
    if (chunk.length < minimum) {
        RaiseError(ERR_BAD_FILE);
    }
}

void StoreRun(const SChunk& chunk, const SParameterLayout& layout, uint8_t* area) {
    Require(chunk, layout.minimum);
    const CChunkView view(chunk);
    view.Copy(kParametersStart, layout.stored, area);
    if (layout.leadingFlag) {
        area[0] = area[0] != 0 ? 1 : 0;
    }
}

// flag (u32, 0 or 1), value (u32 from 16 bits), 36 bytes of data, a table
// of 256 bytes.
void StoreRecord(const SChunk& chunk, uint8_t* record) {
    Require(chunk, kRecordChunkMinimum);
    const CChunkView view(chunk);
    const uint32_t flag = view.U8(4) != 0 ? 1 : 0;
    const uint32_t value = view.U16(5);
    std::memcpy(record, &flag, 4);
    std::memcpy(record + 4, &value, 4);
    view.Copy(7, kRecordDataBytes, record + 8);
    // The table starts at 43 in the chunk but at 44 in the record, so the two sets of offsets
    // can't be shared.
    view.Copy(7 + kRecordDataBytes, kRecordTableBytes, record + 8 + kRecordDataBytes);
}

uint16_t ReadAdjustmentType(const SReadContext& context) {
    const SChunk chunk = ReadFirstChunk(context, kBlockAdjustment, kExtensionMinimum);
    return CChunkView(chunk).U16(4);
}

} // namespace

void ReadAdjustmentExtension(const SReadContext& context, SLayerInfo& layer) {
    const uint16_t type = ReadAdjustmentType(context);
    layer.adjustmentType = type;
    // Parameters are gathered here and copied to the layer at the end, so a failure on the way
    // leaves its parameter area untouched. Bytes the type doesn't fill stay zero.
    uint8_t area[sizeof layer.adjustment] = {};
    const SChunk first = ReadSizedChunk(context, kParameterChunkMinimum);
    if (type == kRecordsType) {
        StoreRecord(first, area);
        for (uint32_t k = 1; k < kRecordCount; ++k) {
            // Each chunk is read from the file's current position, so the records must be taken in
            // order. The last starts at 900 and ends at 1200, which the area has to hold.
            StoreRecord(ReadSizedChunk(context, kParameterChunkMinimum), area + k * kRecordBytes);
        }
    } else if (const SParameterLayout* layout = FindLayout(type)) {
        // FindLayout answers null for types without a row, such as 0 or 10, and these end in the
        // error below.
        StoreRun(first, *layout, area);
    } else {
        RaiseError(ERR_BAD_FILE);
    }
    std::memcpy(layer.adjustment, area, sizeof area);
}
