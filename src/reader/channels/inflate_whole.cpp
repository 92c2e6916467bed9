// Inflates a whole zlib stream in view in one call (libdeflate, or zlib
// without it).
#include "reader/channels/inflate_whole.h"

#if defined(GWQVX_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#else
#include <climits>
#include <zlib.h>
#endif

#if defined(GWQVX_HAVE_LIBDEFLATE)

bool InflateWholeStream(const uint8_t* input, size_t available, uint8_t* output, size_t size,
                        size_t* consumed) {
    // Each call has a decompressor of its own, so calls running on several threads share no state.
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) {
        return false;
    }
    size_t produced = 0;
    size_t taken = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(inflater, input, available, output, size, &taken, &produced);
    libdeflate_free_decompressor(inflater);
    // Because &produced is passed, a stream that ends early still counts as a success: one holding
    // 90 bytes for a size of 100 gives produced 90, and only this comparison turns it away.
    if (result != LIBDEFLATE_SUCCESS || produced != size) {
        return false;
    }
    *consumed = taken;
    return true;
}

#else

bool InflateWholeStream(const uint8_t* input, size_t available, uint8_t* output, size_t size,
                        size_t* consumed) {
    // zlib counts in uInt, so the casts below would cut a larger length down without notice.
    if (available > UINT_MAX || size > UINT_MAX) {
        return false;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<uint8_t*>(input);
    stream.avail_in = static_cast<uInt>(available);
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(size);
    // With Z_FINISH, Z_STREAM_END comes only once the stream's checksum has matched; output that
    // fills up too early ends in another code.
    const int result = inflate(&stream, Z_FINISH);
    const bool clean = result == Z_STREAM_END && stream.total_out == size;
    *consumed = clean ? size_t(stream.total_in) : 0;
    // Frees zlib's state on success and failure alike, after the totals have been read from the
    // stream.
    inflateEnd(&stream);
    return clean;
}

#endif
