/*
 * Turns one compressed image stream into a bitmap block held in an HGLOBAL. The constructor copies
 * the decoder choices out of the options, and DecodeStream then hands each stream to a single
 * source: the caller's callback if set, else the host decoder, else the built-in codecs. A source
 * that fails ends the attempt; the next one is not tried.
 */
#include "api/stream_decoder.h"

#include "codecs/stream_decoders.h"
#include "platform/global_block.h"

namespace {

uint32_t EncodingCode(EStreamEncoding encoding) {
    switch (encoding) {
    case EStreamEncoding::kStreamJpeg:
        return GWQVX_ENCODING_JPEG;
    case EStreamEncoding::kStreamPng:
        return GWQVX_ENCODING_PNG;
    case EStreamEncoding::kStreamUnknown:
        break;
    }
    return 0;
}

// The built-in decoder of the stream's encoding; 0 when none knows it
// (`*known` false) or the stream is damaged.
HGLOBAL DecodeBuiltIn(EStreamEncoding encoding, const uint8_t* data, uint32_t length, bool* known) {
    *known = BuiltInEncodings() & (1u << EncodingCode(encoding));
#ifdef GWQVX_HAVE_BUILTIN_DECODERS
    switch (encoding) {
    case EStreamEncoding::kStreamJpeg:
        return DecodeJpegStream(data, length);
    case EStreamEncoding::kStreamPng:
        return DecodePngStream(data, length);
    case EStreamEncoding::kStreamUnknown:
        break;
    }
#else
    (void)data;
    (void)length;
#endif
    return 0;
}

} // namespace

uint32_t BuiltInEncodings() {
#ifdef GWQVX_HAVE_BUILTIN_DECODERS
    // One bit per encoding code, so a caller tests support with `mask & (1u << code)`.
    return (1u << GWQVX_ENCODING_JPEG) | (1u << GWQVX_ENCODING_PNG);
#else
    return 0;
#endif
}

CStreamDecoder::CStreamDecoder(const gwqvx_options& options)
    : m_callback(options.decode_stream), m_callbackUser(options.decode_stream_user),
      m_host(options.decoder),
      m_builtIn((options.flags & GWQVX_OPTION_NO_BUILTIN_DECODERS) == 0 && BuiltInEncodings()) {}

uint8_t CStreamDecoder::DecodeStream(const uint8_t* data, uint32_t length, HGLOBAL* image,
                                     int32_t fourth, int32_t fifth) {
    if (!data || !image) {
        return 0;
    }
    const EStreamEncoding encoding = StreamEncoding(data, length);
    if (m_callback) {
        HGLOBAL dib = 0;
        const int decoded = m_callback(m_callbackUser, EncodingCode(encoding), data, length, &dib);
        // Success needs both a nonzero result and a bitmap; a callback returning 1 with `dib`
        // still 0 counts as failure.
        if (decoded && dib) {
            *image = dib;
            return 1;
        }
        ReleaseBlock(dib); // a failure's bitmap is not the library's to keep
        return 0;
    }
    if (m_host) {
        return m_host->DecodeStream(data, length, image, fourth, fifth);
    }
    bool known = false;
    const HGLOBAL dib = m_builtIn ? DecodeBuiltIn(encoding, data, length, &known) : 0;
    // `known` also stays false when built-ins are switched off, so that sets the flag too, while a
    // damaged stream of a supported encoding does not.
    if (!known) {
        m_metNoDecoder = true;
    }
    if (!dib) {
        return 0;
    }
    *image = dib;
    return 1;
}
