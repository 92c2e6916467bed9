// Reads the layer chunk, the description of one layer.
#include "reader/layers/layer_chunk.h"

#include <cstring>

#include "platform/kelvor_error.h"

namespace {

constexpr uint32_t kLayerChunkMinimum = 119;
constexpr uint32_t kNameStart = 6;
constexpr uint32_t kBlendRangeEntries = 5;
constexpr uint32_t kBlendRangeEntryBytes = 8;

uint8_t Flag(uint8_t stored) {
    return stored != 0 ? 1 : 0;
}

// Five entries as stored, or every range full (0, 0, 255, 255) when the
// layer states none.
void CopyBlendRanges(const CChunkView& view, uint32_t offset, uint16_t count, SLayerInfo& layer) {
    SBlendRangePair pairs[kBlendRangeEntries];
    for (uint32_t k = 0; k < kBlendRangeEntries; ++k) {
        uint8_t bytes[kBlendRangeEntryBytes] = {0, 0, 255, 255, 0, 0, 255, 255};
        // The count only decides between stored and default ranges: a count of 1 still reads all
        // five entries, 40 bytes from the offset.
        if (count != 0) {
            for (uint32_t i = 0; i < kBlendRangeEntryBytes; ++i) {
                bytes[i] = view.U8(offset + k * kBlendRangeEntryBytes + i);
            }
        }
        std::memcpy(&pairs[k], bytes, sizeof bytes);
    }
    std::memcpy(layer.blendRanges, pairs, sizeof pairs);
}

} // namespace

SLayerPlacement ParseLayerFields(const CChunkView& view, uint32_t fieldsAt, SLayerInfo& layer) {
    layer.type = view.U8(fieldsAt);
    const RECT image = view.Rect(fieldsAt + 1);
    RECT saved = view.Rect(fieldsAt + 17);
    // The file keeps the saved rectangle relative to the image rectangle. The layer gets it
    // shifted: with image.left 10, a saved left of 2 becomes 12. The unshifted one is returned for
    // placing rows in the bitmap.
    RECT savedAbsolute = saved;
    OffsetRect(&savedAbsolute, image.left, image.top);
    layer.imageRect = ToSRect(image);
    layer.savedRect = ToSRect(savedAbsolute);

    layer.opacity = view.U8(fieldsAt + 33);
    layer.blendMode = view.U8(fieldsAt + 34);
    // Read ahead of its turn because the flags need it: a mask rectangle without width or height
    // leaves kLayerHasMaskRect unset by this test.
    const RECT mask = view.Rect(fieldsAt + 38);
    layer.flags = view.U8(fieldsAt + 35) | (IsRectEmpty(&mask) ? 0 : kLayerHasMaskRect);
    layer.transparencyProtected = Flag(view.U8(fieldsAt + 36));
    layer.linkGroup = view.U8(fieldsAt + 37);
    layer.maskRect = ToSRect(mask);
    const RECT savedMask = view.Rect(fieldsAt + 54);
    layer.maskLinked = Flag(view.U8(fieldsAt + 70));
    layer.maskDisabled = Flag(view.U8(fieldsAt + 71));
    layer.maskOutsideVisible = Flag(view.U8(fieldsAt + 72));
    const uint16_t rangeCount = view.U16(fieldsAt + 73);
    layer.blendRangeCount = rangeCount;
    CopyBlendRanges(view, fieldsAt + 75, rangeCount, layer);
    return SLayerPlacement{saved, savedMask};
}

SLayerPlacement ParseLayerChunk(const SChunk& chunk, SLayerInfo& layer) {
    const CChunkView view(chunk);
    const uint32_t nameLength = view.U16(4);
    // A name of 20 bytes puts the type at 26 and the image rectangle at 27.
    const uint32_t fieldsAt = kNameStart + nameLength;
    // The minimum is tested first, so the unsigned subtraction only runs on a chunk of at least
    // 119 bytes. Name and fields are read after both tests pass.
    if (chunk.length < kLayerChunkMinimum || chunk.length - kLayerFieldsAfterName < fieldsAt) {
        RaiseError(ERR_BAD_FILE);
    }
    CopyName(view, kNameStart, nameLength, layer.name);
    return ParseLayerFields(view, fieldsAt, layer);
}
