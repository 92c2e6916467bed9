// The layer chunk: the first chunk of a layer block (id 4), which describes
// one layer. Its fields after the name are found by offset from the name's
// end, so a name of any length moves them.
#pragma once

#include <cstdint>

#include "conduit/records.h"
#include "platform/win32.h"
#include "reader/chunk.h"

// Where the layer's channels place their rows inside its bitmaps: the saved
// rectangles as stored, relative to the image and mask rectangles.
struct SLayerPlacement {
    RECT saved;     // in the image bitmap and the transparency plane
    RECT savedMask; // in the mask plane
};

// Fills the zeroed `layer` (its size already set) from the chunk and
// answers where its channels go. A chunk too short to hold the fields
// after the name raises ERR_BAD_FILE.
SLayerPlacement ParseLayerChunk(const SChunk& chunk, SLayerInfo& layer);
