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

// Bytes of the layer's fields from its type to its last blend-range entry.
constexpr uint32_t kLayerFieldsAfterName = 115;

// Fills `layer` from the fields that follow its name, which start at
// `fieldsAt` in `view`: the layer type (stored as it is), the image and saved
// rectangles, opacity, blend mode, flags (bit 1 set for a mask rectangle
// that is not empty), the mask rectangles and flags, and the blend ranges
// (the defaults when the layer states none). Answers where its channels go.
SLayerPlacement ParseLayerFields(const CChunkView& view, uint32_t fieldsAt, SLayerInfo& layer);

// Fills the zeroed `layer` (its size already set) from the chunk and
// answers where its channels go. A chunk too short to hold the fields
// after the name raises ERR_BAD_FILE.
SLayerPlacement ParseLayerChunk(const SChunk& chunk, SLayerInfo& layer);
