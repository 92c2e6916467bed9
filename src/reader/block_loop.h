// The block loop of major version 4 and later: reads each block header,
// asks the receiver whether the block is wanted, and hands the block to its
// reader or skips it by its length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conduit/conduit.h"
#include "reader/framing.h"
#include "reader/read_context.h"
#include "reader/reader.h"

// What the loop knows while it walks the blocks; every block reader gets it.
struct SBlockLoop {
    SReadContext* context = nullptr;
    const SConduit* table = nullptr;
    VHostDecoder* decoder = nullptr; // for encoded composites; may be null
    bool pauseAfterSkip = false;     // EBlockPause::kAfterSkippedBlocks
    SFormatInfo* formatInfo = nullptr;
    // The receiver's answers, asked once when the loop starts.
    bool wantThumbnail = false;
    bool wantComposite = false;
    // Set by the composite image bank when it has delivered them.
    bool thumbnailDelivered = false;
    bool compositeDelivered = false;
};

// Reads one block whose header has just been read, leaving the file after
// the data it interprets. Failures are raised.
typedef void (*BlockReader)(SBlockHeader& header, SBlockLoop& loop);

struct SBlockReaderEntry {
    uint16_t id;
    BlockReader read;
};

// The readers by block id; an id without one is skipped.
struct SBlockReaders {
    const SBlockReaderEntry* entries;
    size_t count;

    BlockReader Find(uint16_t id) const;
};

// The readers of every top-level block that this reader interprets.
SBlockReaders DefaultBlockReaders();

// What the block loops of both versions share:
//
// Whether the receiver wants the block of `id`, by its answers right now
// (the composite bank by any of thumbnail, layers or composite; version 3's
// composite block is chosen by its own loop).
bool SelectBlock(uint16_t id, const SConduit* table);

// The palette and the layer bank, which a wanted thumbnail or composite
// not yet delivered may have to be made from.
bool IsPaletteOrLayers(uint16_t id);

// Whether another block header of `headerBytes` fits before the end of the
// file. A position past the end (a skipped block's length reached beyond
// it) raises ERR_READ instead of reading there.
bool RoomForBlockHeader(const SReadContext& context, uint32_t headerBytes);

// Reads blocks from the file's position until fewer than a block header's
// bytes are left. Once a wanted composite has been delivered, each skipped
// block is followed by a pause of 100 ms, ten at most in one read. Raises the first failure of a
// block reader, a receiver operation or the file.
void ReadBlocks(SBlockLoop& loop, const SBlockReaders& readers);
