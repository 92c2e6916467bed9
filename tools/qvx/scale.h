// Pictures made smaller for thumbnails: area averaging, each pixel of the
// result the mean of the part of the picture it covers.
#pragma once

#include <cstdint>

#include "tools/qvx/library.h"

struct SFitSize {
    uint32_t width;
    uint32_t height;
};

// The size of `width` x `height` fitted into a square of `side`, the
// aspect kept (each side at least 1); the size itself when it fits.
SFitSize FitInside(uint32_t width, uint32_t height, uint32_t side);

// A new 24-bit DIB of `size` (no larger than the image) made from `image`
// by area averaging; 0 when memory runs out.
HGLOBAL ScaleDown(const SDibView& image, SFitSize size);
