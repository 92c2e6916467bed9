// Reads the image-attributes block (id 0) into SImageAttributes; version 3
// takes the same fields from its leading data.
#include "reader/attributes.h"

#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/chunk.h"
#include "reader/conduit_calls.h"
#include "reader/framing.h"

namespace {

// The last field read, the contents flags, takes the four bytes at 4 + 38 = 42 up to 46, so a
// chunk of this length holds every field.
constexpr uint32_t kAttributesChunkMinimum = 46;
// Where the attribute fields start in the chunk, after its length.
constexpr uint32_t kAttributesStart = 4;

} // namespace

// Covers 38 bytes from `base`. The one-byte unit at +16 puts the fields after it on odd offsets,
// up to the greyscale byte at +27.
uint16_t TakeAttributeFields(const CChunkView& view, uint32_t base, SImageAttributes& attributes,
                             SReadContext& context) {
    attributes.width = view.I32(base);
    attributes.height = view.I32(base + 4);
    view.F64(base + 8, &attributes.resolution);
    attributes.resolutionUnit = view.U8(base + 16);
    const uint16_t compression = view.U16(base + 17);
    attributes.bitDepth = view.U16(base + 19);
    attributes.bitDepth2 = attributes.bitDepth;
    attributes.planes = view.U16(base + 21);
    attributes.planes2 = attributes.planes;
    attributes.colours = view.U32(base + 23);
    // Any nonzero byte becomes 1, so a stored 255 reaches both the record and the context as 1.
    attributes.greyscale = view.U8(base + 27) != 0 ? 1 : 0;
    attributes.imageBytes = view.U32(base + 28);
    attributes.activeLayer = view.U32(base + 32);
    attributes.layerCount = view.U16(base + 36);

    // The context keeps the stored compression code, not the one FormatCompressionCode makes: a
    // stored 2 stays 2 here and becomes 8 in the format information.
    context.width = attributes.width;
    context.height = attributes.height;
    context.compression = compression;
    context.bitDepth = attributes.bitDepth;
    context.greyscale = attributes.greyscale;
    context.layerCount = attributes.layerCount;
    return compression;
}

uint32_t FormatCompressionCode(uint16_t stored) {
    switch (stored) {
    case 0:
        return 1;
    case 1:
        return 7;
    case 2:
        return 8;
    default:
        RaiseError(ERR_BAD_PARAMETER);
    }
}

// An unknown compression code raises after the context is filled but before anything is delivered.
void ReadImageAttributes(SReadContext& context, SFormatInfo& formatInfo, const SConduit* table) {
    SBlockHeader header = ReadBlockHeader(*context.file);
    if (header.id != kBlockImageAttributes) {
        RaiseError(ERR_BAD_FILE);
    }
    OpenBlock(context, header, 0, kAttributesChunkMinimum);
    SImageAttributes attributes;
    // Clearing comes before the size is set, which it would otherwise wipe.
    std::memset(&attributes, 0, sizeof attributes);
    attributes.size = sizeof attributes;
    {
        // The view's scope ends before the chunk's block is freed; by then the values have been
        // copied out.
        const CChunkView view(header.chunk);
        const uint16_t compression =
            TakeAttributeFields(view, kAttributesStart, attributes, context);
        attributes.contentsFlags = view.U32(kAttributesStart + 38);
        formatInfo.compression = FormatCompressionCode(compression);
    }
    header.chunk.block.Free();
    DeliverImageAttributes(context, attributes, table);
}

void DeliverImageAttributes(const SReadContext& context, SImageAttributes& attributes,
                            const SConduit* table) {
    // Set here, since the length comes from the context and not from the block's fields.
    attributes.fileBytes = context.fileLength;
    // The receiver's answer does not stop the read.
    Call(table, &SConduit::PutImageAttributes, &attributes);
}
