// Reads the colour palette block (id 2) and copies palettes into bitmaps.
#include "reader/palette.h"

#include "platform/dib.h"
#include "platform/kelvor_error.h"
#include "reader/chunk.h"
#include "reader/conduit_calls.h"
#include "reader/framing.h"

namespace {

constexpr uint32_t kPaletteMinimum = 8;
constexpr uint32_t kPaletteEntrySize = 4;

} // namespace

CGlobalBlock ReadPaletteEntries(const SReadContext& context, uint32_t count) {
    uint64_t size = uint64_t(count) * kPaletteEntrySize;
    RequireBytesLeft(context, context.file->Seek(0, 1), size);
    CGlobalBlock entries = CGlobalBlock::Allocate(size);
    if (size != 0) {
        CGlobalLock lock(entries.Handle());
        context.file->Read(lock.Bytes(), static_cast<uint32_t>(size), 1);
    }
    return entries;
}

void CopyPaletteInto(const CGlobalBlock& image, const CGlobalBlock& entries, uint32_t count) {
    const KelvorErrorCode result = ApplyPalette(image.Handle(), count, entries.Handle());
    RaiseIfError(result);
}

void ReadPalette(SBlockHeader& header, SBlockLoop& loop) {
    const SReadContext& context = *loop.context;
    if (header.id != kBlockPalette) {
        RaiseError(ERR_BAD_FILE);
    }
    OpenBlock(context, header, kPaletteMinimum, kPaletteMinimum);
    uint32_t count = CChunkView(header.chunk).U32(4);
    header.chunk.block.Free();

    DeliverPalette(loop.table, ReadPaletteEntries(context, count), count);
}

void DeliverPalette(const SConduit* table, CGlobalBlock entries, uint32_t count) {
    if (!HasEntry(table, &SConduit::PutPalette)) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    SPaletteInfo palette{};
    palette.size = sizeof palette;
    palette.entries = entries.Release();
    palette.count = count;
    Deliver(table, &SConduit::PutPalette, &palette);
}
