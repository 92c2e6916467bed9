// Where one channel's data goes: the bitmap it fills, how that bitmap is
// made on the first channel that fills it, and the rectangle its rows are
// decoded into. Layers, selections, alpha channels and composite images of
// both version families decode their channels this way.
#pragma once

#include <cstdint>

#include "platform/global_block.h"
#include "platform/win32.h"
#include "reader/read_context.h"

struct SChannelTarget {
    CGlobalBlock* bitmap; // made on first use, then filled by every channel
    RECT bounds;          // the rectangle the bitmap covers: its width and height
    uint16_t depth;
    uint8_t grey; // the grey ramp for an 8-bit bitmap
    uint8_t fill; // every pixel byte of a new bitmap
    RECT placement;
};

// Decodes the channel data at the file's position, stored with compression
// `code`, into the target's placement rectangle, making the bitmap when it
// does not exist yet. Bounds of no width or no height make a bitmap of no
// pixels, which the channel's rows pass by. Inverted bounds (a negative
// width or height) make no bitmap: the channel is decoded into a one-pixel
// scratch bitmap and dropped, so that its data is read all the same. A
// size no bitmap can have raises ERR_OUT_OF_MEMORY, and a bitmap beyond what
// the canvas and the rest of the file allow is refused before it is made
// (RequireBitmapBudget); the decoder's failures are raised.
// With `mayHold`, the channel may be left held in the read's scratch for
// the next one (ReadChannel): the caller then stores what is held
// (StoreHeldChannel) before the bitmap is read or freed.
// `statedLength` is the channel's compressed length as stored (0: not
// known), see ReadChannel.
void DecodeChannelInto(const SReadContext& context, uint16_t code, uint16_t kind,
                       const SChannelTarget& target, bool mayHold = false,
                       uint32_t statedLength = 0);

// Decodes the channel data at the file's position into a one-pixel scratch
// bitmap of the target's depth and drops it: every row of the placement is
// decoded and nothing stored, so that the file ends after the channel's
// data as DecodeChannelInto leaves it. The target's bitmap is not touched.
void PassChannelRows(const SReadContext& context, uint16_t code, uint16_t kind,
                     const SChannelTarget& target);

// Frees `bitmap` when it holds no pixel (0 wide or 0 high): a stored
// composite or thumbnail of an empty rectangle holds no picture, and is
// passed on as if it had no image channel.
void DropBitmapWithoutPixels(CGlobalBlock& bitmap);
