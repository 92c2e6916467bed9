// The selection block (id 6): a chunk with the selection rectangle (the
// plane's size and its place on the canvas) and the placement rectangle
// (the part of the plane the channel data covers), then the mask channels.
#include "platform/kelvor_error.h"
#include "reader/channels/mask_channels.h"
#include "reader/chunk.h"
#include "reader/extra_blocks.h"
#include "reader/framing.h"

namespace {

constexpr uint32_t kSelectionMinimum = 36;
constexpr uint32_t kSelectionRectAt = 4;
constexpr uint32_t kPlacementRectAt = 20;

} // namespace

void ReadSelection(SBlockHeader& header, SBlockLoop& loop) {
    const SReadContext& context = *loop.context;
    OpenBlock(context, header, kSelectionMinimum, kSelectionMinimum);
    RECT rectangle;
    RECT placement;
    {
        CChunkView chunk(header.chunk);
        rectangle = chunk.Rect(kSelectionRectAt);
        placement = chunk.Rect(kPlacementRectAt);
    }
    header.chunk.block.Free();

    // The placement is not checked against the plane: the channel decoder
    // stores only what falls inside it.
    DeliverSelection(loop.table, ReadMaskChannels(context, rectangle, placement), rectangle);
}
