// The qvx tool's own host decoder: composites that a file stores as an
// encoded stream are handed to it by the reader. It knows JPEG and PNG
// streams by their signatures and decodes them into a DIB in global memory,
// 8-bit grey (with the identity grey ramp) for grey streams and 24-bit BGR
// for all others, rows bottom-up; it answers no for anything else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gwqvx/gwqvx.h"

class CToolHostDecoder final : public VHostDecoder {
public:
    // Stores the new DIB's handle in `*image` and answers 1, or leaves it
    // alone and answers 0. The fourth and fifth arguments are not used.
    uint8_t DecodeStream(const uint8_t* data, uint32_t length, HGLOBAL* image, int32_t fourth,
                         int32_t fifth) override;
};

// The decoders behind it. Each answers the handle of a new DIB, or 0 when
// the bytes are not one complete, undamaged stream of its kind, its sides
// pass kMaxStreamSide, or memory runs out; nothing is left allocated then.
HGLOBAL DecodePngStream(const uint8_t* data, size_t length);
HGLOBAL DecodeJpegStream(const uint8_t* data, size_t length);
