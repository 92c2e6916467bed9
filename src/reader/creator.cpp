// Reads the creator block (id 1) into SCreatorInfo by key.
#include "reader/creator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "gwqvx/api.h"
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

#define CREATOR_TEXT(key, name)   {key, offsetof(SCreatorInfo, name), sizeof(SCreatorInfo::name)},
#define CREATOR_NUMBER(key, name) {key, offsetof(SCreatorInfo, name), 0},
constexpr SCreatorKey kCreatorKeys[] = {GWQVX_CREATOR_KEYS(CREATOR_TEXT, CREATOR_NUMBER)};
#undef CREATOR_TEXT
#undef CREATOR_NUMBER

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
