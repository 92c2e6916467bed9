// The composite-image block (id 9) of version 3: a small image stored as
// channels, with a palette sub-block before them when it has colours, and
// offered to the receiver as the thumbnail.
#include <utility>

#include "platform/kelvor_error.h"
#include "reader/conduit_calls.h"
#include "reader/palette.h"
#include "reader/v3/v3_blocks.h"
#include "reader/v3/v3_channels.h"

namespace {

constexpr uint32_t kCompositeLeadingMinimum = 24;
constexpr uint32_t kPaletteLeadingMinimum = 4;
constexpr uint16_t kCompositeChannel = 5;

struct SCompositeV3 {
    int32_t width;
    int32_t height;
    uint16_t depth;
    uint16_t compression;
    uint32_t paletteCount; // a palette sub-block follows when not 0
    uint16_t channels;
};

SCompositeV3 ParseCompositeLeading(const CChunkView& view) {
    return SCompositeV3{view.I32(0),  view.I32(4),  view.U16(8),
                        view.U16(10), view.U32(18), view.U16(22)};
}

// The palette sub-block: its entry count in 4 or more bytes of leading
// data, then the entries.
CGlobalBlock ReadCompositePalette(const SReadContext& context, uint32_t* count) {
    SBlockHeaderV3 header = ReadSubBlockV3(context, kBlockPalette, kPaletteLeadingMinimum);
    *count = LeadingView(header).U32(0);
    header.leading.block.Free();
    return ReadPaletteEntries(context, *count);
}

// Offers the image with AcceptThumbnail and delivers it when accepted.
// Answers whether it was delivered.
bool OfferV3Thumbnail(const SBlockLoopV3& loop, const SCompositeV3& composite, CGlobalBlock image) {
    if (!AcceptsThumbnail(loop.table, *loop.context, composite.width, composite.height,
                          composite.depth)) {
        return false;
    }
    if (!HasEntry(loop.table, &SConduit::PutThumbnail)) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    SBitmapPair pair{};
    pair.size = sizeof pair;
    pair.image = image.Release();
    const KelvorErrorCode code = Call(loop.table, &SConduit::PutThumbnail, &pair);
    if (code == ERR_DECLINED) {
        return false;
    }
    RaiseIfError(code);
    return true;
}

} // namespace

bool ReadCompositeV3(SBlockHeaderV3& header, SBlockLoopV3& loop) {
    SReadContext& context = *loop.context;
    ReadLeadingAtLeast(context, header, kCompositeLeadingMinimum);
    const SCompositeV3 composite = ParseCompositeLeading(LeadingView(header));
    header.leading.block.Free();
    context.compositeBitDepth = composite.depth;
    context.compositeCompression = composite.compression;

    CGlobalBlock palette;
    uint32_t paletteCount = 0;
    if (composite.paletteCount != 0) {
        palette = ReadCompositePalette(context, &paletteCount);
    }
    CGlobalBlock image;
    const RECT whole{0, 0, composite.width, composite.height};
    const SChannelTarget target{
        &image, whole, composite.depth, context.greyscale, uint8_t(composite.depth == 24 ? 255 : 0),
        whole};
    const SChannelRouteV3 routes[] = {{kCompositeChannel, target}};
    ReadChannelsV3(context, composite.compression, composite.channels, routes);
    if (composite.paletteCount != 0) {
        CopyPaletteInto(image, palette, paletteCount);
        palette.Free();
    }
    DropBitmapWithoutPixels(image);
    return OfferV3Thumbnail(loop, composite, std::move(image));
}
