// The composite image bank (block 16): ready-made flattened images of the
// file, typically the full composite and a small thumbnail.
#pragma once

#include "reader/block_loop.h"
#include "reader/framing.h"

// Reads the bank's attribute sub-blocks, then the image sub-blocks that the
// receiver wants:
//   - for WantThumbnail, the first thumbnail (or, when the bank has none,
//     the first full composite) is offered; when the receiver declines it,
//     the full composite is offered next; a receiver that declines every
//     candidate ends the bank with success and no thumbnail;
//   - for WantLayers, the first full composite is delivered.
// Image sub-blocks before the one wanted are moved over by their lengths.
// The loop's delivered flags are set only when an image was handed over.
// The file is left at the bank's stated end. Failures are raised.
void ReadCompositeBank(SBlockHeader& header, SBlockLoop& loop);

// For a read that passes over the bank: notes in the state which images its
// attribute sub-blocks list, and leaves the file where it was, right after
// the bank's header. A bank that cannot be read so notes what it could.
void NoteStoredImages(const SBlockHeader& header, const SReadContext& context);
