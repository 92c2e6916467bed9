// Which encodings the C interface decodes by itself (src/codecs/); none in
// a build without them (the Windows DLL), where an encoded composite needs
// the caller's decoder.
#include "api/stream_decoder.h"
#include "gwqvx/api.h"

extern "C" GWQVX_API uint32_t gwqvx_builtin_decoders(void) {
    return BuiltInEncodings();
}
