// The block loop of major version 4 and later, and the block choice both
// versions' loops share.
#include "reader/block_loop.h"

#include "platform/kelvor_error.h"
#include "platform/win32.h"
#include "reader/composite_bank.h"
#include "reader/conduit_calls.h"

namespace {

// The pause after each skipped block once the wanted composite has been
// delivered, and how many such pauses one read makes at most: a file of
// many tiny blocks after its composite must not hold the caller for hours.
constexpr DWORD kPauseAfterSkip = 100;
constexpr uint32_t kMostPauses = 10;

// The receiver's choice, adjusted for the palette and the layers: they are
// read while a wanted thumbnail or composite has not been delivered yet (it
// may have to be made from them), and skipped once a wanted composite has.
bool ShouldRead(uint16_t id, const SBlockLoop& loop) {
    if (id == kBlockCompositeBank && loop.context->layerReading == kReadLayerRecords) {
        // Its images are pixels: read only when one of them is wanted.
        return Ask(loop.table, &SConduit::WantThumbnail) ||
               Ask(loop.table, &SConduit::WantComposite);
    }
    bool read = SelectBlock(id, loop.table);
    if (!IsPaletteOrLayers(id)) {
        return read;
    }
    bool stillWanted = (loop.wantThumbnail && !loop.thumbnailDelivered) ||
                       (loop.wantComposite && !loop.compositeDelivered);
    bool compositeDone = loop.wantComposite && loop.compositeDelivered;
    return (read || stillWanted) && !compositeDone;
}

} // namespace

bool IsPaletteOrLayers(uint16_t id) {
    return id == kBlockPalette || id == kBlockLayerBank;
}

bool RoomForBlockHeader(const SReadContext& context, uint32_t headerBytes) {
    const uint32_t position = context.file->Seek(0, 1);
    if (position > context.fileLength) {
        RaiseError(ERR_READ);
    }
    return context.fileLength - position >= headerBytes;
}

BlockReader SBlockReaders::Find(uint16_t id) const {
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].id == id) {
            return entries[i].read;
        }
    }
    return nullptr;
}

bool SelectBlock(uint16_t id, const SConduit* table) {
    switch (id) {
    case kBlockCreator:
    case kBlockAlphaBank:
    case kBlockExtendedData:
    case kBlock11:
        return true;
    case kBlockPalette:
    case kBlockLayerBank:
        return Ask(table, &SConduit::WantLayers);
    case kBlockSelection:
        return Ask(table, &SConduit::WantSelection);
    case kBlockCompositeBank:
        return Ask(table, &SConduit::WantThumbnail) || Ask(table, &SConduit::WantLayers) ||
               Ask(table, &SConduit::WantComposite);
    default:
        return false;
    }
}

void ReadBlocks(SBlockLoop& loop, const SBlockReaders& readers) {
    loop.wantThumbnail = Ask(loop.table, &SConduit::WantThumbnail);
    loop.wantComposite = Ask(loop.table, &SConduit::WantComposite);
    loop.thumbnailDelivered = false;
    loop.compositeDelivered = false;
    const SReadContext& context = *loop.context;
    uint32_t pauses = 0;
    while (RoomForBlockHeader(context, kBlockHeaderSize)) {
        SBlockHeader header = ReadBlockHeader(*context.file);
        BlockReader reader = ShouldRead(header.id, loop) ? readers.Find(header.id) : nullptr;
        if (reader) {
            reader(header, loop);
            continue;
        }
        if (header.id == kBlockCompositeBank && context.layerReading == kReadLayerRecords) {
            NoteStoredImages(header, context);
        }
        SkipBlock(context, header);
        if (loop.pauseAfterSkip && loop.wantComposite && loop.compositeDelivered &&
            pauses < kMostPauses) {
            Sleep(kPauseAfterSkip);
            ++pauses;
        }
    }
}
