// A layer's effective mask: its transparency plane and its layer mask
// multiplied into one plane the size of the layer.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "platform/win32.h"

// Makes a new plane O from the transparency plane T (sized to `imageRect`)
// and the mask plane K (sized to `maskRect`). Inside the overlap of the two
// rectangles O = Div255Table[T x K]; outside it O keeps T when
// `outsideVisible` is set and is 0 otherwise (every pixel of O when the
// rectangles do not overlap). A layer without a transparency plane is
// taken as fully opaque: T is then 255 everywhere, so O is the mask inside
// the overlap and 0 or 255 outside. T and K stay the caller's; O is the
// caller's on success.
//
// ERR_BAD_PARAMETER without a mask plane, when a plane is not an 8-bit DIB
// or (without T) the image rectangle is empty; ERR_OUT_OF_MEMORY when O
// cannot be had.
KelvorErrorCode CombineMask(HGLOBAL transparency, HGLOBAL mask, const RECT& imageRect,
                            const RECT& maskRect, uint8_t outsideVisible, HGLOBAL* out);
