// The bitmap a decoded stream fills, and the merge of its transparency.
#include "codecs/stream_dib.h"

#include "platform/dib.h"

// Makes the DIB that decoded rows are written to, refusing unusable sides before CreateDIB is
// called, and mixes rows with alpha into it.
HGLOBAL NewStreamDib(uint32_t width, uint32_t height, bool grey) {
    HGLOBAL dib = 0;
    if (width == 0 || height == 0 || width > kMaxStreamSide || height > kMaxStreamSide ||
        CreateDIB(&dib, width, height, grey ? 8 : 24, grey ? 1 : 0, 0, 0, 0, nullptr) != ERR_NONE) {
        return 0;
    }
    return dib;
}

void MergeRowOverWhite(const uint8_t* source, uint32_t width, uint32_t channels, uint8_t* out) {
    const uint32_t colours = channels - 1;
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t alpha = source[colours];
        // Alpha 255 gives (255 p + 128) / 255 = p; alpha 0 gives 65153 / 255 = 255, so results fit
        // a byte.
        for (uint32_t c = 0; c < colours; ++c) {
            *out++ = uint8_t((source[c] * alpha + 255 * (255 - alpha) + 128) / 255);
        }
        source += channels;
    }
}
