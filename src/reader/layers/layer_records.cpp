// Passes over layer channels by their stored lengths in a read of the
// records only.
#include "reader/layers/layer_records.h"

#include <cstring>

#include "conduit/records.h"
#include "reader/byte_order.h"
#include "reader/framing.h"

namespace {

// Whether the bytes at the file's position begin a block header of id
// `dueId` (or any); the file is left where it was.
bool DueHeaderFollows(const SReadContext& context, int32_t dueId, uint32_t headerSize) {
    vcKFile& file = *context.file;
    const uint32_t position = file.Seek(0, 1);
    if (position > context.fileLength) {
        return false;
    }
    if (context.fileLength - position < headerSize) {
        return dueId == kAnyBlock;
    }
    uint8_t bytes[6];
    const uint32_t got = file.Read(bytes, sizeof bytes, 0);
    file.Seek(-int32_t(got), 1);
    if (got != sizeof bytes || std::memcmp(bytes, "~BK", 4) != 0) {
        return false;
    }
    return dueId == kAnyBlock || LoadU16(bytes + 4) == dueId;
}

int32_t DueId(EAfterChannel next) {
    switch (next) {
    case EAfterChannel::kChannel:
        return kBlockChannel;
    case EAfterChannel::kLayer:
        return kBlockLayer;
    case EAfterChannel::kBankEnd:
        break;
    }
    return kAnyBlock;
}

} // namespace

bool ReadsRecordsOnly(const SReadContext& context) {
    return context.layerReading == kReadLayerRecords;
}

bool PassByLength(const SReadContext& context, uint32_t length, int32_t dueId,
                  uint32_t headerSize) {
    vcKFile& file = *context.file;
    const uint32_t start = file.Seek(0, 1);
    if (start > context.fileLength || length > context.fileLength - start) {
        return false;
    }
    SeekForward(file, length);
    if (DueHeaderFollows(context, dueId, headerSize)) {
        return true;
    }
    SeekTo(file, start);
    return false;
}

bool DecodesLayerPixels(const SReadContext& context) {
    return !ReadsRecordsOnly(context) ||
           (context.pixelLayer != 0 && context.pixelLayer == context.layerNumber);
}

void PassChannelData(const SReadContext& context, uint32_t length, EAfterChannel next,
                     uint32_t headerSize, uint16_t code, uint16_t kind,
                     const SChannelTarget& target) {
    if (!PassByLength(context, length, DueId(next), headerSize)) {
        // The stored length is wrong, or the data was cut short: the
        // decoder finds where the rows end.
        PassChannelRows(context, code, kind, target);
    }
}

uint8_t StoredBitmapBit(const SChannelTarget& target, const CGlobalBlock* image,
                        const CGlobalBlock* transparency) {
    if (int64_t(target.bounds.right) < target.bounds.left ||
        int64_t(target.bounds.bottom) < target.bounds.top) {
        return 0;
    }
    if (target.bitmap == image) {
        return kStoredImage;
    }
    return target.bitmap == transparency ? kStoredTransparency : kStoredMask;
}
