// Reads a layer's bitmap chunk and channel sub-blocks into its bitmaps.
#include "reader/layers/layer_channels.h"

#include "platform/kelvor_error.h"
#include "platform/thread_pool.h"
#include "reader/channels/channel.h"
#include "reader/channels/channel_target.h"
#include "reader/channels/decompress.h"
#include "reader/channels/inflate_ahead.h"
#include "reader/conduit_calls.h"
#include "reader/framing.h"
#include "reader/layers/layer_records.h"

namespace {

constexpr uint32_t kBitmapChunkMinimum = 8;

struct SChannelHeader {
    uint32_t compressedLength;
    uint16_t type;
    uint16_t kind;
};

// Reads one channel sub-block's header and chunk; its data follows.
SChannelHeader ReadChannelHeader(const SReadContext& context) {
    SBlockHeader header = ReadBlockHeader(*context.file);
    header.chunk = ReadChunk(context);
    if (header.id != kBlockChannel || header.length == 0 || header.chunk.block.Empty()) {
        RaiseError(ERR_BAD_FILE);
    }
    const CChunkView view(header.chunk);
    return SChannelHeader{view.U32(4), view.U16(12), view.U16(14)};
}

void ReadOneChannel(const SReadContext& context, SLayerInfo& layer,
                    const SLayerPlacement& placement, SLayerBitmaps& bitmaps, bool more,
                    EAfterChannel next) {
    const SChannelHeader channel = ReadChannelHeader(context);
    SChannelTarget target{};
    if (LayerChannelTarget(context, layer, placement, bitmaps, channel.type, &target)) {
        if (DecodesLayerPixels(context)) {
            DecodeChannelInto(context, context.compression, channel.kind, target, more,
                              channel.compressedLength);
        } else {
            layer.storedBitmaps |= StoredBitmapBit(target, &bitmaps.image, &bitmaps.transparency);
            PassChannelData(context, channel.compressedLength, next, kBlockHeaderSize,
                            context.compression, channel.kind, target);
        }
    } else {
        // A kind of channel this reader does not know: its data is moved
        // over, so that the layer's other channels are still read.
        SeekForward(*context.file, channel.compressedLength);
    }
}

uint64_t Pixels(const SRect& rect) {
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
}

// A large layer is read with the pool's threads: its rows are stored in
// bands on them, and a deflate layer's streams are inflated ahead on them;
// the scratch carries both while the layer is read.
class CLayerAhead {
public:
    CLayerAhead(const SReadContext& context, const SLayerInfo& layer,
                const SLayerPlacement& placement, SLayerBitmaps& bitmaps, uint32_t count)
        : m_scratch(context.scratch) {
        const uint64_t pixels = Pixels(layer.imageRect);
        const unsigned threads = UsableThreads(context.threads);
        // A read of the records only passes over the channels: nothing to
        // inflate ahead or to store in bands.
        if (!m_scratch || threads <= 1 || context.decodePath != EDecodePath::kFast ||
            pixels < ThreadedPixels() || !DecodesLayerPixels(context)) {
            return;
        }
        m_scratch->threads = threads;
        if (context.compression != kChannelDeflate) {
            return;
        }
        // The first channel's header; the view is asked for more as the
        // layer's channels are found. The streams waiting at once take no
        // more than a few planes of the layer.
        const uint64_t wanted = 65536;
        const uint64_t cap = pixels * InflateAheadBytesPerPixel(context.layerNumber <= 1);
        InflateAhead(
            *context.file, count, threads, wanted, cap,
            [&](uint16_t type, uint16_t) -> uint64_t {
                SChannelTarget target{};
                if (!LayerChannelTarget(context, layer, placement, bitmaps, type, &target) ||
                    (target.depth != 8 && target.depth != 24)) {
                    return 0;
                }
                const RECT& rect = target.placement;
                const int64_t width = int64_t(rect.right) - rect.left;
                const int64_t height = int64_t(rect.bottom) - rect.top;
                return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
            },
            m_ahead);
        m_scratch->ahead = &m_ahead;
    }
    ~CLayerAhead() {
        if (m_scratch) {
            m_scratch->threads = 0;
            if (m_scratch->ahead == &m_ahead) {
                m_scratch->ahead = nullptr;
            }
        }
        ReleaseInflatedAhead(m_ahead);
    }
    CLayerAhead(const CLayerAhead&) = delete;
    CLayerAhead& operator=(const CLayerAhead&) = delete;

private:
    SChannelScratch* m_scratch;
    SInflatedAhead m_ahead;
};

} // namespace

bool LayerChannelTarget(const SReadContext& context, const SLayerInfo& layer,
                        const SLayerPlacement& placement, SLayerBitmaps& bitmaps, uint16_t type,
                        SChannelTarget* target) {
    const SRect imageRect = layer.imageRect;
    const SRect maskRect = layer.maskRect;
    const uint16_t depth = context.bitDepth;
    switch (type) {
    case kLayerChannelImage:
        *target = SChannelTarget{&bitmaps.image,
                                 ToRECT(imageRect),
                                 depth,
                                 context.greyscale,
                                 uint8_t(depth == 24 ? 255 : 0),
                                 placement.saved};
        return true;
    case kLayerChannelTransparency:
        *target =
            SChannelTarget{&bitmaps.transparency, ToRECT(imageRect), 8, 1, 0, placement.saved};
        return true;
    case kLayerChannelMask:
    case kLayerChannelAdjustmentMask:
        *target = SChannelTarget{&bitmaps.mask, ToRECT(maskRect), 8, 1, 0, placement.savedMask};
        return true;
    default:
        return false;
    }
}

void ReadLayerChannels(const SReadContext& context, SLayerInfo& layer,
                       const SLayerPlacement& placement, SLayerBitmaps& bitmaps,
                       EAfterChannel afterLast) {
    uint16_t count;
    {
        const SChunk chunk = ReadSizedChunk(context, kBitmapChunkMinimum);
        count = CChunkView(chunk).U16(6);
    }
    const CLayerAhead ahead(context, layer, placement, bitmaps, count);
    // A colour channel may wait in the scratch for the next one, so that two
    // colours are stored in one pass; it is stored before the layer goes on,
    // however the reading ends.
    try {
        for (uint16_t i = 0; i < count; ++i) {
            const bool more = i + 1 < count;
            ReadOneChannel(context, layer, placement, bitmaps, more,
                           more ? EAfterChannel::kChannel : afterLast);
        }
    } catch (...) {
        if (context.scratch) {
            StoreHeldChannel(*context.scratch);
        }
        throw;
    }
    if (context.scratch) {
        StoreHeldChannel(*context.scratch);
    }
}

void DeliverLayer(const SConduit* table, SLayerInfo& layer, SLayerBitmaps& bitmaps) {
    if (!HasEntry(table, &SConduit::PutLayer)) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    layer.image = bitmaps.image.Release();
    layer.transparency = bitmaps.transparency.Release();
    layer.mask = bitmaps.mask.Release();
    Deliver(table, &SConduit::PutLayer, &layer);
}
