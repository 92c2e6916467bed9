// The layer bank (block 3): the image's layers, bottom layer first, each a
// layer block (id 4) with its description, an extension sub-block for
// vector and adjustment layers, and its channels.
#pragma once

#include "reader/block_loop.h"
#include "reader/framing.h"

// Reads as many layer blocks as the image attributes announce (none is
// refused with ERR_BAD_FILE) and delivers each with PutLayer, whose bitmaps
// then belong to the receiver. A vector layer's extension is moved over at
// first and read after the layer's delivery, and the file then returns to
// the end of the layer. The bank's own length is not used. Failures,
// the receiver's included, are raised.
void ReadLayerBank(SBlockHeader& header, SBlockLoop& loop);
