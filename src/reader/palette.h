// The colour palette block (id 2): a chunk with the entry count at offset 4,
// followed directly by the entries, 4 bytes each (blue, green, red,
// reserved).
#pragma once

#include <cstdint>

#include "platform/global_block.h"
#include "reader/block_loop.h"
#include "reader/framing.h"
#include "reader/read_context.h"

// Reads the palette and delivers SPaletteInfo; the entry block passes to the
// receiver with the call. A block or chunk shorter than 8 bytes raises
// ERR_BAD_FILE; a missing PutPalette entry ERR_BAD_PARAMETER.
void ReadPalette(SBlockHeader& header, SBlockLoop& loop);

// Reads `count` entries at the file's position into a new block, exactly as
// stored. Entries that would run past the end of the file raise ERR_READ
// before anything is allocated.
CGlobalBlock ReadPaletteEntries(const SReadContext& context, uint32_t count);

// Copies `count` entries of the block `entries` over the colour table of
// the channel bitmap `image` (ApplyPalette). A 24-bit image keeps its own
// table; any other must have exactly `count` entries. A missing image or
// another count raises ERR_BAD_PARAMETER.
void CopyPaletteInto(const CGlobalBlock& image, const CGlobalBlock& entries, uint32_t count);

// Delivers SPaletteInfo with the entry block, which passes to the receiver
// with the call; without a PutPalette entry the block is released and
// ERR_BAD_PARAMETER raised.
void DeliverPalette(const SConduit* table, CGlobalBlock entries, uint32_t count);
