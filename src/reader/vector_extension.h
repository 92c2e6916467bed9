// The vector extension (block 13) of a vector layer: its shapes, read after
// the layer itself has been delivered.
#pragma once

#include "conduit/records.h"
#include "reader/block_loop.h"

// Reads the extension at the file's position and delivers its shapes to the
// receiver; the layer bank has moved the file there and moves it back after
// the layer's channels afterwards, whatever happens here. Failures are
// raised.
//
// For now the shapes are not read: nothing is read or delivered.
void ReadVectorExtension(SBlockLoop& loop, SLayerInfo& layer);
