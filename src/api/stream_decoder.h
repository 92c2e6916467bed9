// The decoder that the C interface hands the reader for composites and
// thumbnails stored as encoded streams: the caller's C callback when set,
// else the caller's host decoder, else the library's own JPEG and PNG
// decoders unless the caller leaves them out (or the build has none). The
// exports hand the reader the host's decoder alone.
#pragma once

#include <cstdint>

#include "gwqvx/api.h"

class CStreamDecoder final : public VHostDecoder {
public:
    explicit CStreamDecoder(const gwqvx_options& options);

    uint8_t DecodeStream(const uint8_t* data, uint32_t length, HGLOBAL* image, int32_t fourth,
                         int32_t fifth) override;

    // Whether a stream came for which no decoder was there: the reader then
    // failed with ERR_BAD_FILE, which the C interface answers as
    // GWQVX_ERR_ENCODED.
    bool MetNoDecoder() const { return m_metNoDecoder; }

private:
    gwqvx_decode_stream_fn m_callback;
    void* m_callbackUser;
    VHostDecoder* m_host;
    bool m_builtIn;
    bool m_metNoDecoder = false;
};

// The encodings the library decodes by itself, as gwqvx_builtin_decoders
// answers them: bits 1 << GWQVX_ENCODING_*, 0 in a build without them.
uint32_t BuiltInEncodings();
