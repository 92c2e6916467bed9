// A layer's channels: the bitmap chunk that counts them, then one channel
// sub-block (id 5) each, decoded into the layer's image bitmap,
// transparency plane or mask plane.
#pragma once

#include "conduit/conduit.h"
#include "conduit/records.h"
#include "platform/global_block.h"
#include "reader/channels/channel_target.h"
#include "reader/layers/layer_chunk.h"
#include "reader/layers/layer_records.h"
#include "reader/read_context.h"

// The bitmaps of the layer being read; each is released unless handed on.
struct SLayerBitmaps {
    CGlobalBlock image;        // the image's depth, sized to the image rectangle
    CGlobalBlock transparency; // 8-bit plane sized to the image rectangle
    CGlobalBlock mask;         // 8-bit plane sized to the mask rectangle
};

// Bitmap types of layer channels.
constexpr uint16_t kLayerChannelImage = 0;
constexpr uint16_t kLayerChannelTransparency = 1;
constexpr uint16_t kLayerChannelMask = 2;
constexpr uint16_t kLayerChannelAdjustmentMask = 7;

// Where a layer channel of bitmap `type` goes (see ReadLayerChannels);
// false for a type that fills none of the layer's bitmaps.
bool LayerChannelTarget(const SReadContext& context, const SLayerInfo& layer,
                        const SLayerPlacement& placement, SLayerBitmaps& bitmaps, uint16_t type,
                        SChannelTarget* target);

// Reads the bitmap chunk and every channel sub-block of `layer`, making
// each bitmap on the first channel that fills it:
//   - type 0: the image bitmap, the image's depth (the grey ramp for
//     greyscale images), white for 24 bits, else zero;
//   - type 1: the transparency plane, zero;
//   - types 2 and 7: the mask plane, zero.
// Channels are decoded with the image's compression into the saved
// rectangle (types 0 and 1) or the saved mask rectangle (2 and 7). A
// channel of another type is moved over by its stated compressed length.
// A rectangle of no width or height gives a bitmap of no pixels; an
// inverted one gives no bitmap, its channels read all the same (see
// DecodeChannelInto). Failures are raised; what was made stays in
// `bitmaps`, whose owner releases it.
//
// In a read of the records only (DecodesLayerPixels false) no bitmap is
// made: the layer's storedBitmaps tells which the channels would fill, and
// their data is passed over (PassChannelData), `afterLast` being what is
// due after the layer's last channel.
void ReadLayerChannels(const SReadContext& context, SLayerInfo& layer,
                       const SLayerPlacement& placement, SLayerBitmaps& bitmaps,
                       EAfterChannel afterLast);

// Hands the bitmaps to the receiver with the layer (PutLayer); from the
// call on they are the receiver's, whatever it answers. Without a PutLayer
// entry the bitmaps are released and ERR_BAD_PARAMETER raised; the
// receiver's failure is raised.
void DeliverLayer(const SConduit* table, SLayerInfo& layer, SLayerBitmaps& bitmaps);
