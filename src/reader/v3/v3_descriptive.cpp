// The descriptive blocks of version 3: image attributes, creator, palette,
// extended data and block 11.
#include <cstddef>
#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/attributes.h"
#include "reader/byte_order.h"
#include "reader/conduit_calls.h"
#include "reader/creator.h"
#include "reader/framing.h"
#include "reader/palette.h"
#include "reader/v3/v3_blocks.h"

namespace {

constexpr uint32_t kAttributesLeadingMinimum = 38;
constexpr uint32_t kPaletteLeadingMinimum = 4;
// A 16-bit value at 0, 513 bytes from 2 and six 32-bit values from 515 end at 515 + 24 = 539, so
// the fixed offsets in ReadBlock11V3 stay inside the leading data.
constexpr uint32_t kBlock11LeadingMinimum = 539;
constexpr uint32_t kBlock11DataStart = 2;
constexpr uint32_t kBlock11ValuesStart = 515;
constexpr uint32_t kNameField = 256;

// Extended data: key 0 gives the 16-bit value (two bytes, whatever the
// stated length); every other key, this version's EXIF key included, is
// moved over by its length.
void ReadExtendedField(vcKFile& file, const SFieldHeader& field, void* record) {
    if (field.key == 0) {
        uint8_t bytes[2];
        file.Read(bytes, sizeof bytes, 1);
        const int16_t value = static_cast<int16_t>(LoadU16(bytes));
        // The record arrives as an untyped pointer, so the value is copied bytewise to the field's
        // offset.
        std::memcpy(static_cast<uint8_t*>(record) + offsetof(SExtendedInfo, key0Value), &value,
                    sizeof value);
    } else if (field.length != 0) {
        SeekForward(file, field.length);
    }
}

} // namespace

void ReadLeadingAtLeast(const SReadContext& context, SBlockHeaderV3& header, uint32_t minimum) {
    // The stated length is checked before loading, so a block that is too short is refused without
    // reading its data, and callers may take fields at fixed offsets below `minimum`.
    if (header.leadingLength < minimum) {
        RaiseError(ERR_BAD_FILE);
    }
    ReadLeadingDataV3(context, header);
}

// `to` must have room for 256 bytes. The whole field is copied out first, so 256 bytes from
// `offset` must lie within the view. A field starting with "Sky" and a zero gives length 3 and
// puts the terminator in to[3]; a field with no zero among its first 255 bytes is cut there.
void CopyTerminatedName(const CChunkView& view, uint32_t offset, char* to) {
    uint8_t field[kNameField];
    view.Copy(offset, sizeof field, field);
    const void* end = std::memchr(field, 0, kLongestName);
    const uint32_t length = end ? uint32_t(static_cast<const uint8_t*>(end) - field) : kLongestName;
    std::memcpy(to, field, length);
    to[length] = 0;
}

// Must run before the block loop: ReadLayerBankV3 takes its layer count, and the channel readers
// their compression code, from the context filled here.
void ReadImageAttributesV3(SReadContext& context, SFormatInfo& formatInfo, const SConduit* table) {
    SBlockHeaderV3 header =
        ReadSubBlockV3(context, kBlockImageAttributes, kAttributesLeadingMinimum);
    SImageAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.size = sizeof attributes;
    const uint16_t compression = TakeAttributeFields(LeadingView(header), 0, attributes, context);
    formatInfo.compression = FormatCompressionCode(compression);
    header.leading.block.Free();
    attributes.contentsFlags = 1;
    DeliverImageAttributes(context, attributes, table);
}

void ReadCreatorV3(SBlockHeaderV3& header, SBlockLoopV3& loop) {
    // The leading data is not loaded into the header first; the field entries are read from the
    // file, bounded by the stated length.
    SCreatorInfo info = ReadCreatorFields(*loop.context, header.leadingLength);
    Deliver(loop.table, &SConduit::PutCreatorInfo, &info);
}

void ReadPaletteV3(SBlockHeaderV3& header, SBlockLoopV3& loop) {
    const SReadContext& context = *loop.context;
    ReadLeadingAtLeast(context, header, kPaletteLeadingMinimum);
    // The count is copied out before its block is freed. The entries are not part of the leading
    // data but follow it in the file, where loading has left the position.
    const uint32_t count = LeadingView(header).U32(0);
    header.leading.block.Free();
    DeliverPalette(loop.table, ReadPaletteEntries(context, count), count);
}

void ReadExtendedDataV3(SBlockHeaderV3& header, SBlockLoopV3& loop) {
    SExtendedInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    // Stays -1 when the block has no entry with key 0; a stored 0xFFFF gives the same value.
    info.key0Value = -1;
    ReadFieldEntries(*loop.context, header.leadingLength, [&](const SFieldHeader& field) {
        ReadExtendedField(*loop.context->file, field, &info);
    });
    Deliver(loop.table, &SConduit::PutExtendedInfo, &info);
}

void ReadBlock11V3(SBlockHeaderV3& header, SBlockLoopV3& loop) {
    ReadLeadingAtLeast(*loop.context, header, kBlock11LeadingMinimum);
    const CChunkView view = LeadingView(header);
    // The values go into the read's shared format information, which ReadQvxFileV3 delivers once
    // after the last block, so a repeated block 11 overwrites the earlier one's values.
    SFormatInfo& info = *loop.formatInfo;
    info.block11Short = view.U16(0);
    uint8_t* record = reinterpret_cast<uint8_t*>(&info);
    view.Copy(kBlock11DataStart, sizeof info.block11Data,
              record + offsetof(SFormatInfo, block11Data));
    for (uint32_t k = 0; k < 6; ++k) {
        const uint32_t value = view.U32(kBlock11ValuesStart + 4 * k);
        std::memcpy(record + offsetof(SFormatInfo, block11Longs) + 4 * k, &value, sizeof value);
    }
}
