// The layer bank of version 3: layer blocks (id 4) whose leading data
// describes the layer, each followed by its channel sub-blocks.
#include <cstring>
#include <iterator>

#include "platform/kelvor_error.h"
#include "reader/layers/layer_channels.h"
#include "reader/layers/layer_chunk.h"
#include "reader/v3/v3_blocks.h"
#include "reader/v3/v3_channels.h"

namespace {

// The leading data holds the fields up to the channel count at 373.
constexpr uint32_t kLayerLeadingMinimum = 375;
// The layer's fields after its 256-byte name, laid out as in the later
// versions' layer chunk.
constexpr uint32_t kLayerFieldsStart = 256;
constexpr uint32_t kChannelCountAt = 373;

// This version stores a kind byte where the later ones store the type:
// 0 is a layer of type 1, any other value one of type 2.
uint32_t LayerTypeOfKind(uint32_t kind) {
    return kind == 0 ? kLayerRaster1 : kLayerRaster2;
}

// Fills the zeroed `layer` from the layer block's leading data; answers
// where its channels go and how many there are.
SLayerPlacement ParseLayerLeading(const CChunkView& view, SLayerInfo& layer, uint16_t* channels) {
    CopyTerminatedName(view, 0, layer.name);
    const SLayerPlacement placement = ParseLayerFields(view, kLayerFieldsStart, layer);
    layer.type = LayerTypeOfKind(layer.type);
    *channels = view.U16(kChannelCountAt);
    return placement;
}

// Channels of bitmap types 0 (image), 1 (transparency) and 2 (mask) fill
// the layer's bitmaps as in the later versions; others are moved over.
// In a read of the records only they are passed over (ReadChannelsV3).
void ReadLayerChannelsV3(const SReadContext& context, SLayerInfo& layer,
                         const SLayerPlacement& placement, uint16_t count, SLayerBitmaps& bitmaps,
                         bool last) {
    SChannelRouteV3 routes[] = {
        {kLayerChannelImage, {}}, {kLayerChannelTransparency, {}}, {kLayerChannelMask, {}}};
    for (SChannelRouteV3& route : routes) {
        LayerChannelTarget(context, layer, placement, bitmaps, route.type, &route.target);
    }
    if (DecodesLayerPixels(context)) {
        ReadChannelsV3(context, context.compression, count, routes);
        return;
    }
    SChannelPassV3 pass{last ? EAfterChannel::kBankEnd : EAfterChannel::kLayer, &bitmaps.image,
                        &bitmaps.transparency};
    ReadChannelsV3(context, context.compression, count, routes, std::size(routes), &pass);
    layer.storedBitmaps = pass.stored;
}

void ReadLayerV3(SBlockLoopV3& loop, bool last) {
    const SReadContext& context = *loop.context;
    SLayerInfo layer;
    std::memset(&layer, 0, sizeof layer);
    layer.size = sizeof layer;
    uint16_t channels = 0;
    SLayerPlacement placement;
    {
        SBlockHeaderV3 header = ReadSubBlockV3(context, kBlockLayer, kLayerLeadingMinimum);
        placement = ParseLayerLeading(LeadingView(header), layer, &channels);
    }
    SLayerBitmaps bitmaps;
    ReadLayerChannelsV3(context, layer, placement, channels, bitmaps, last);
    DeliverLayer(loop.table, layer, bitmaps);
}

} // namespace

void ReadLayerBankV3(SBlockHeaderV3&, SBlockLoopV3& loop) {
    const uint32_t count = loop.context->layerCount;
    if (count == 0) {
        RaiseError(ERR_BAD_FILE);
    }
    for (uint32_t i = 0; i < count; ++i) {
        loop.context->layerNumber = i + 1;
        ReadLayerV3(loop, i + 1 == count);
    }
}
