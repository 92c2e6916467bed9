// Painting one layer onto the canvas: the layer is clipped to the canvas
// and either blended row by row by the kernel of its blend mode (24-bit and
// grey-ramp 8-bit canvases) or copied under its mask (paletted canvases of
// 1, 4 and 8 bits).
#pragma once

#include <cstdint>

#include "blend/blend.h"
#include "platform/error_codes.h"
#include "platform/win32.h"

// Paints the layer image `image` through the plane `mask` (optional: none
// is fully opaque) onto `canvas` and its `coverage` plane (optional), the
// layer's top-left at (rect.left, rect.top) in canvas pixels.
//
// Region: the layer and its mask have one size, or (a layer the size of
// the canvas) the mask's size is painted from the layer's pixels at the
// same canvas position; any other mask size is ERR_BAD_PARAMETER. The
// region is then clipped to the canvas and to every plane, so that nothing
// outside a bitmap is read or written; the cut-off columns and rows of a
// layer reaching left of or above the canvas are counted in the kernel's
// srcX and srcY.
//
// Blending: the kernel of `blendMode` for the canvas's pixel size from the
// table of the decode's `path`, or the
// Normal kernel where the mode has none at that size (modes 3 to 6 on a
// grey canvas, a mode byte above 16). Copying, on paletted canvases: blend
// mode, opacity and ranges have no effect; every pixel of the region whose
// mask is not 0 (every pixel without a mask) takes the layer's index, and
// the coverage takes the mask value where there is a mask. Only the
// region's own pixels change.
//
// A layer whose depth is not the canvas's is left unpainted (the reader
// never makes one). ERR_BAD_PARAMETER for a missing canvas or layer, or a
// bitmap that is not a well-formed DIB (planes of 8 bits).
KelvorErrorCode CompositeLayer(HGLOBAL canvas, HGLOBAL coverage, HGLOBAL image, HGLOBAL mask,
                               uint8_t opacity, uint8_t blendMode, const RECT& rect,
                               const SBlendRanges* ranges, uint32_t threads = 1,
                               EDecodePath path = EDecodePath::kFast);
