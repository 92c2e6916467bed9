// Reads the layer bank (block 3): each layer block, its extension and its
// channels.
#include "reader/layers/layer_bank.h"

#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/conduit_calls.h"
#include "reader/layers/adjustment_extension.h"
#include "reader/layers/layer_channels.h"
#include "reader/layers/layer_chunk.h"
#include "reader/layers/vector_extension.h"

namespace {

// Reads the layer block's header and layer chunk into `layer`.
SLayerPlacement ReadLayerDescription(const SReadContext& context, SLayerInfo& layer) {
    SBlockHeader header = ReadBlockHeader(*context.file);
    header.chunk = ReadChunk(context);
    if (header.id != kBlockLayer || header.length == 0 || header.chunk.block.Empty()) {
        RaiseError(ERR_BAD_FILE);
    }
    return ParseLayerChunk(header.chunk, layer);
}

// Moves over the vector extension's sub-block; answers where it starts.
uint32_t PassVectorExtension(const SReadContext& context) {
    const uint32_t start = context.file->Seek(0, 1);
    const SBlockHeader header = ReadBlockHeader(*context.file);
    if (header.length != 0) {
        SeekForward(*context.file, header.length);
    }
    return start;
}

// Reads the extension at `start` and comes back to where the file is now,
// on every path.
void ReadVectorExtensionAt(SBlockLoop& loop, uint32_t start, SLayerInfo& layer) {
    vcKFile& file = *loop.context->file;
    const uint32_t end = file.Seek(0, 1);
    SeekTo(file, start);
    try {
        ReadVectorExtension(loop, layer);
    } catch (...) {
        SeekTo(file, end);
        throw;
    }
    SeekTo(file, end);
}

void ReadLayer(SBlockLoop& loop, bool last) {
    const SReadContext& context = *loop.context;
    SLayerInfo layer;
    std::memset(&layer, 0, sizeof layer);
    layer.size = sizeof layer;
    const SLayerPlacement placement = ReadLayerDescription(context, layer);

    const uint32_t type = layer.type;
    uint32_t vectorExtension = 0;
    if (type == kLayerVector) {
        vectorExtension = PassVectorExtension(context);
    } else if (type == kLayerAdjustment) {
        ReadAdjustmentExtension(context, layer);
    }
    SLayerBitmaps bitmaps;
    ReadLayerChannels(context, layer, placement, bitmaps,
                      last ? EAfterChannel::kBankEnd : EAfterChannel::kLayer);
    DeliverLayer(loop.table, layer, bitmaps);
    if (type == kLayerVector) {
        ReadVectorExtensionAt(loop, vectorExtension, layer);
    }
}

} // namespace

void ReadLayerBank(SBlockHeader&, SBlockLoop& loop) {
    const uint32_t count = loop.context->layerCount;
    if (count == 0) {
        RaiseError(ERR_BAD_FILE);
    }
    for (uint32_t i = 0; i < count; ++i) {
        loop.context->layerNumber = i + 1;
        ReadLayer(loop, i + 1 == count);
    }
}
