#include "tools/qvx/host_decoder.h"

uint8_t CToolHostDecoder::DecodeStream(const uint8_t* data, uint32_t length, HGLOBAL* image,
                                       int32_t, int32_t) {
    if (!data || !image) {
        return 0;
    }
    // Each decoder answers 0 at once for a stream without its signature.
    HGLOBAL dib = DecodePngStream(data, length);
    if (!dib) {
        dib = DecodeJpegStream(data, length);
    }
    if (!dib) {
        return 0;
    }
    *image = dib;
    return 1;
}
