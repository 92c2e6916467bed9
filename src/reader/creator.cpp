// Reads the creator block (id 1) into SCreatorInfo by key.
#include "reader/creator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/conduit_calls.h"
#include "reader/progress.h"

namespace {

// Where a key's data goes in SCreatorInfo.
struct SCreatorKey {
    uint16_t key;
    size_t offset;
    uint32_t area; // bytes for a text; 0 for a number
};

// The keys the record keeps, in key order (the C interface's
// GWQVX_CREATOR_KEYS names the same keys).
constexpr SCreatorKey kCreatorKeys[] = {
    {0, offsetof(SCreatorInfo, text0), sizeof(SCreatorInfo::text0)},
    {1, offsetof(SCreatorInfo, number1), 0},
    {2, offsetof(SCreatorInfo, number2), 0},
    {3, offsetof(SCreatorInfo, text3), sizeof(SCreatorInfo::text3)},
    {4, offsetof(SCreatorInfo, text4), sizeof(SCreatorInfo::text4)},
    {5, offsetof(SCreatorInfo, text5), sizeof(SCreatorInfo::text5)},
    {6, offsetof(SCreatorInfo, number6), 0},
    {7, offsetof(SCreatorInfo, number7), 0},
};

const SCreatorKey* FindKey(uint16_t key) {
    for (const SCreatorKey& entry : kCreatorKeys) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

// Reads or skips one field's data. The record is written through its bytes,
// since its fields may sit at any address.
void ReadCreatorField(vcKFile& file, const SFieldHeader& field, void* info) {
    uint8_t* record = static_cast<uint8_t*>(info);
    const SCreatorKey* key = FindKey(field.key);
    uint32_t skipped = field.length;
    if (key && key->area != 0) {
        uint32_t kept = std::min(field.length, key->area);
        if (kept != 0) {
            file.Read(record + key->offset, kept, 1);
        }
        skipped -= kept;
    } else if (key) {
        uint32_t value = ReadFileU32(file);
        std::memcpy(record + key->offset, &value, sizeof value);
        skipped = 0;
    }
    if (skipped != 0) {
        SeekForward(file, skipped);
    }
}

} // namespace

SCreatorInfo ReadCreatorFields(const SReadContext& context, uint32_t length) {
    SCreatorInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    ReadFieldEntries(context, length, [&](const SFieldHeader& field) {
        ReadCreatorField(*context.file, field, &info);
    });
    return info;
}

void ReadCreator(SBlockHeader& header, SBlockLoop& loop) {
    SCreatorInfo info = ReadCreatorFields(*loop.context, header.length);
    Deliver(loop.table, &SConduit::PutCreatorInfo, &info);
}

const char* CreatorText(const SCreatorInfo& info, uint16_t key, size_t* size) {
    const SCreatorKey* entry = FindKey(key);
    if (!entry || entry->area == 0) {
        *size = 0;
        return nullptr;
    }
    *size = entry->area;
    return reinterpret_cast<const char*>(&info) + entry->offset;
}

uint32_t CreatorNumber(const SCreatorInfo& info, uint16_t key) {
    const SCreatorKey* entry = FindKey(key);
    uint32_t value = 0;
    if (entry && entry->area == 0) {
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(&info) + entry->offset, sizeof value);
    }
    return value;
}
