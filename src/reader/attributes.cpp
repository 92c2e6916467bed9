#include "reader/attributes.h"

#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/chunk.h"
#include "reader/conduit_calls.h"
#include "reader/framing.h"

namespace {

constexpr uint32_t kAttributesChunkMinimum = 46;

// Takes the chunk's fields into the record and the context; answers the
// stored compression code.
uint16_t TakeAttributes(const CChunkView& chunk, SImageAttributes& attributes,
                        SReadContext& context) {
    attributes.width = chunk.I32(4);
    attributes.height = chunk.I32(8);
    attributes.resolution = chunk.F64(12);
    attributes.resolutionUnit = chunk.U8(20);
    uint16_t compression = chunk.U16(21);
    attributes.bitDepth = chunk.U16(23);
    attributes.bitDepth2 = attributes.bitDepth;
    attributes.planes = chunk.U16(25);
    attributes.planes2 = attributes.planes;
    attributes.colours = chunk.U32(27);
    attributes.greyscale = chunk.U8(31) != 0 ? 1 : 0;
    attributes.imageBytes = chunk.U32(32);
    attributes.activeLayer = chunk.U32(36);
    attributes.layerCount = chunk.U16(40);
    attributes.contentsFlags = chunk.U32(42);

    context.width = attributes.width;
    context.height = attributes.height;
    context.compression = compression;
    context.bitDepth = attributes.bitDepth;
    context.greyscale = attributes.greyscale;
    context.layerCount = attributes.layerCount;
    return compression;
}

} // namespace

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

void ReadImageAttributes(SReadContext& context, SFormatInfo& formatInfo, const SConduit* table) {
    SBlockHeader header = ReadBlockHeader(*context.file);
    if (header.id != kBlockImageAttributes) {
        RaiseError(ERR_BAD_FILE);
    }
    header.chunk = ReadChunk(context);
    if (header.chunk.block.Empty() || header.chunk.length < kAttributesChunkMinimum) {
        RaiseError(ERR_BAD_FILE);
    }
    SImageAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.size = sizeof attributes;
    uint16_t compression = TakeAttributes(CChunkView(header.chunk), attributes, context);
    formatInfo.compression = FormatCompressionCode(compression);
    header.chunk.block.Free();

    attributes.fileBytes = context.fileLength;
    // The receiver's answer does not stop the read.
    Call(table, &SConduit::PutImageAttributes, &attributes);
}
