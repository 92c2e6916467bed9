// Decides whether a bitmap of the size a file names may be made: small
// beside the canvas, or backed by the bytes left in the file.
#include "reader/channels/bitmap_budget.h"

#include <algorithm>
#include <cstdint>

#include "platform/dib.h"
#include "platform/dib_layout.h"
#include "platform/kelvor_error.h"
#include "reader/channels/decompress.h"

namespace {

constexpr uint64_t kRunLengthPacketBytes = 2;
constexpr uint64_t kRunLengthPacketMost = 127;
constexpr uint64_t kDeflateMostExpansion = 1032;

// The bytes one channel decodes per row of `width` pixels: whole 32-bit
// words for 1 and 4 bits, one byte per pixel for 8 and 24 bits.
uint64_t ChannelRowBytes(int64_t width, uint16_t depth) {
    if (width <= 0) {
        return 0;
    }
    return depth == 1 || depth == 4 ? DibStride(uint64_t(width), depth) : uint64_t(width);
}

uint64_t ChannelBytes(int64_t width, int64_t height, uint16_t depth) {
    return height <= 0 ? 0 : ChannelRowBytes(width, depth) * uint64_t(height);
}

// The allowance follows the canvas a decode makes, not the size the file
// declares: the canvas keeps the low 16 bits of each side (DibSide), so a
// declared width of 10^9 makes a canvas 51,712 pixels wide.
uint64_t CanvasAllowance(const SReadContext& context) {
    const uint64_t pixels =
        uint64_t(DibSide(uint32_t(context.width))) * DibSide(uint32_t(context.height));
    return std::max(kBitmapFloorBytes, pixels * kBitmapBytesPerCanvasPixel);
}

} // namespace

uint64_t MostDecodedBytes(uint16_t code, uint64_t left) {
    switch (code) {
    case kChannelRaw:
        return left;
    case kChannelRunLength:
        return left / kRunLengthPacketBytes * kRunLengthPacketMost;
    case kChannelDeflate:
        return left * kDeflateMostExpansion;
    default:
        return 0;
    }
}

void RequireBitmapBudget(const SReadContext& context, uint16_t code, int64_t width, int64_t height,
                         uint16_t depth, const RECT& placement) {
    // Sizes beyond 32 bits are refused by the bitmap's maker; below them
    // every product here fits 64 bits.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
        DibBlockBytes(uint64_t(width), uint64_t(height), depth) <= CanvasAllowance(context)) {
        return;
    }
    const uint32_t position = context.file->Seek(0, 1);
    const uint64_t left = position < context.fileLength ? context.fileLength - position : 0;
    const uint64_t decodable = MostDecodedBytes(code, left);
    if (ChannelBytes(width, height, depth) <= decodable) {
        return;
    }
    if (code != kChannelRaw && code != kChannelRunLength && code != kChannelDeflate) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    const int64_t placedWidth = int64_t(placement.right) - placement.left;
    const int64_t placedHeight = int64_t(placement.bottom) - placement.top;
    RaiseError(ChannelBytes(placedWidth, placedHeight, depth) > decodable ? ERR_READ
                                                                          : ERR_OUT_OF_MEMORY);
}
