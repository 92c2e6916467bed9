// The flattening of raster layers in image mode: the read conduit hands
// every raster layer it receives, bottom layer first, to FlattenLayer,
// which paints it at once onto the canvas and releases its bitmaps before
// the next layer arrives.
#pragma once

#include <cstdint>

#include "conduit/records.h"
#include "platform/decode_path.h"
#include "platform/dib.h"

// What the flattening works on. The read conduit owns this record for the
// whole read, keeps the canvas, coverage plane and palette in it, and
// passes it with every layer; the flattening owns none of the handles.
struct SFlattenState {
    // The canvas DIB, or zero before the first layer. The first layer that
    // reaches FlattenLayer creates it (CreateDIB: the image's width and
    // height, its bit depth with 25 or more taken as 24, the grey ramp for
    // greyscale images, black) and sets its resolution from `attributes`;
    // every layer is then painted onto it. It stays here on every path,
    // also after a failure: the read conduit turns it into the final image
    // or releases it.
    HGLOBAL canvas;
    // The canvas's 8-bit coverage plane (0 nothing painted, 255 fully
    // covered), created right after the canvas, all zero; the blend kernels
    // and the paletted copy paths update it. Owned like the canvas; the
    // read conduit mixes the canvas with white through it at the end.
    HGLOBAL coverage;
    // Starts at 1 (the read conduit sets it). The flattening clears it when
    // a layer arrives while a canvas exists (hidden layers included) and
    // when the layer that creates the canvas has a transparency plane, so
    // that it stays 1 only while the canvas holds exactly one layer without
    // transparency.
    uint8_t singleLayer;
    // Set when the first layer became the canvas itself with its
    // transparency plane as the coverage: its clear pixels still hold the
    // layer's colour, not the black that painting onto a new canvas
    // leaves. The mix with white makes them white all the same, so they are
    // made black only when a second layer arrives to be painted over them.
    uint8_t clearPending;
    // The attached description's image attributes, never null when
    // FlattenLayer is called. Read only: width, height, bitDepth, greyscale,
    // resolution and resolutionUnit.
    const SImageAttributes* attributes;
    // The delivered palette (size 12, entry block, entry count), all zero
    // when the file has none. Read only: when the canvas is created below 24
    // bits for an image that is not greyscale, and the block is set with a
    // count above 0, the entries are copied into the canvas (ApplyPalette;
    // a count that does not match leaves the default palette, silently).
    // The block stays the read conduit's.
    SPaletteInfo palette;
    // The threads a layer may be painted on, the calling one included (0:
    // as many as the process's pool has, 1: the calling thread alone).
    uint32_t threads;
    // The decode's path: the kernel table the layers are blended with, and
    // whether a first layer may become the canvas itself.
    EDecodePath decodePath;
};

// Paints the raster layer `layer` (type 0, 1 or 2) onto `state`'s canvas,
// creating the canvas and coverage plane on the first layer. Layers that
// are hidden, have no image or an empty image rectangle paint nothing.
// The plane that governs the layer is its transparency plane alone when it
// has no mask plane, its mask is disabled, or it created the canvas without
// a transparency plane; a layer whose mask rectangle is empty and hidden
// outside paints nothing; otherwise transparency and mask are combined
// (CombineMask), a missing transparency plane counting as fully opaque. The
// layer's bitmaps (image, transparency, mask and additional block) are
// released and their fields cleared on every path, success or failure.
// Answers 0, ERR_OUT_OF_MEMORY when a canvas, plane or mask cannot be had,
// or ERR_BAD_PARAMETER for an image of zero size or depth, a depth the
// canvas cannot have, or a mask plane whose size fits neither the layer nor
// the canvas. An error stops the read.
KelvorErrorCode FlattenLayer(SFlattenState* state, SLayerInfo* layer);

// Releases the layer's image, transparency plane, mask plane and additional
// block, and clears the four fields.
inline void ReleaseLayerBitmaps(SLayerInfo* layer) {
    layer->image = ReleaseBlock(layer->image);
    layer->transparency = ReleaseBlock(layer->transparency);
    layer->mask = ReleaseBlock(layer->mask);
    layer->additional = ReleaseBlock(layer->additional);
}
