// The alpha bank (block 7): a chunk with the number of alpha channels, then
// one alpha-channel sub-block (id 8) each: a chunk with the name, the
// channel rectangle and the placement rectangle, then the mask channels.
#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/channels/mask_channels.h"
#include "reader/chunk.h"
#include "reader/conduit_calls.h"
#include "reader/extra_blocks.h"
#include "reader/framing.h"
#include "reader/layers/layer_records.h"
#include "reader/sub_blocks.h"

namespace {

constexpr uint32_t kAlphaBankMinimum = 6;
constexpr uint32_t kAlphaChannelMinimum = 32;
constexpr uint32_t kNameAt = 6;
// The two rectangles after the name.
constexpr uint64_t kRectanglesBytes = 32;

} // namespace

void ReadAlphaChannel(SBlockLoop& loop) {
    const SReadContext& context = *loop.context;
    SAlphaChannelInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;

    SBlockHeader header = ReadSubBlock(context, kBlockAlphaChannel, kAlphaChannelMinimum, 0);
    RECT rectangle;
    RECT placement;
    {
        CChunkView chunk(header.chunk);
        const uint16_t nameLength = chunk.U16(4);
        const uint32_t rectanglesAt = kNameAt + nameLength;
        if (header.chunk.length < rectanglesAt + kRectanglesBytes) {
            RaiseError(ERR_BAD_FILE);
        }
        CopyName(chunk, kNameAt, nameLength, info.name);
        rectangle = chunk.Rect(rectanglesAt);
        placement = chunk.Rect(rectanglesAt + 16);
    }
    header.chunk.block.Free();
    if (!PlacementFits(rectangle, placement)) {
        RaiseError(ERR_BAD_FILE);
    }
    info.rect = ToSRect(rectangle);
    DeliverAlphaChannel(loop.table, info, ReadMaskChannels(context, rectangle, placement));
}

void ReadAlphaBank(SBlockHeader& header, SBlockLoop& loop) {
    const SReadContext& context = *loop.context;
    OpenBlock(context, header, kAlphaBankMinimum, 0);
    const uint16_t count = CChunkView(header.chunk).U16(4);
    header.chunk.block.Free();
    if (count == 0) {
        RaiseError(ERR_BAD_FILE);
    }
    // The receiver's answer is not used.
    Call(loop.table, &SConduit::BeginAlphaChannels, uint32_t(count));
    const bool wanted = Ask(loop.table, &SConduit::WantAlphaChannels);
    for (uint32_t i = 0; i < count; ++i) {
        if (wanted) {
            ReadAlphaChannel(loop);
        } else if (ReadsRecordsOnly(context)) {
            // Passed over by its length where that leads on, else read and
            // handed over (the receiver releases it) to find its end.
            const uint32_t start = context.file->Seek(0, 1);
            const SBlockHeader channel = ReadBlockHeader(*context.file);
            if (!PassByLength(context, channel.length,
                              i + 1 < count ? kBlockAlphaChannel : kAnyBlock, kBlockHeaderSize)) {
                SeekTo(*context.file, start);
                ReadAlphaChannel(loop);
            }
        } else {
            SkipBlock(context, ReadBlockHeader(*context.file));
        }
    }
}
