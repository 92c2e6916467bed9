// A layer described by the bitmaps the reader must make of it, from which
// both the layer's channels (for the file) and the reference flattener's
// input are taken, so that one description gives the file and the picture
// it must decode to.
#pragma once

#include <cstdint>
#include <vector>

#include "support/layer_blocks.h"
#include "support/reference_flatten.h"

namespace qvxtest {

struct SLayerModel {
    // The record's fields and bitmaps as the receiver must get them: each
    // bitmap holds its fill (255 for a 24-bit image, else 0) outside the
    // saved rectangle.
    reference::SLayer layer;
    SRectFields saved;     // relative to the image rectangle
    SRectFields savedMask; // relative to the mask rectangle
    uint16_t blendRangeCount = 0;
    ByteWriter extension; // vector and adjustment layers
};

// The layer's fields with channels that make its bitmaps: three colour
// channels for 24 bits, one channel of rows as stored for 1, 4 and 8 bits
// (1- and 4-bit layers must have saved rectangles spanning the whole
// width); bytes of saved rectangles outside a bitmap are junk.
SLayerFields FieldsOf(const SLayerModel& model, uint16_t depth);

// The pixels of a bitmap of `width` x `height` at `depth` bits packed as
// a channel of 1- or 4-bit rows stores them (whole 32-bit words a row).
ChannelRows PackRows(const reference::SPixels& pixels, uint16_t depth);

// A whole layered picture: the image's size, depth and compression, its
// palette and its layers, bottom first.
struct SLayeredPicture {
    int32_t width = 5;
    int32_t height = 4;
    uint16_t depth = 24;
    uint8_t greyscale = 0;
    uint16_t code = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB entries, written before the bank
    std::vector<SLayerModel> layers;
};

// The file of the picture (the blocks in `before`, a creator block say,
// come ahead of the palette and the bank), and what the reference
// flattener makes of it.
ByteWriter LayeredFileOf(const SLayeredPicture& picture, std::vector<ByteWriter> before = {});
reference::SPixels ReferencePictureOf(const SLayeredPicture& picture);

} // namespace qvxtest
