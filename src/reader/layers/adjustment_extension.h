// The adjustment extension (block 12) of an adjustment layer: the kind of
// adjustment and its parameters, between the layer chunk and the layer's
// bitmap chunk.
#pragma once

#include "conduit/records.h"
#include "reader/read_context.h"

// Reads the sub-block at the file's position into the layer's adjustment
// type and parameter area (which starts zeroed). Types 1 and 3 to 9 store
// their parameter chunk's bytes from offset 4 on, as many as the type has
// (types 4, 5 and 6 store their first byte, a flag, as 0 or 1); type 2
// reads four parameter chunks into four 300-byte records. A wrong block id,
// a short chunk or a type outside 1..9 raises ERR_BAD_FILE.
void ReadAdjustmentExtension(const SReadContext& context, SLayerInfo& layer);
