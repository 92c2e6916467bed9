// Which encodings the C interface decodes by itself: none in this build, so
// that an encoded composite needs the caller's decoder.
#include "gwqvx/api.h"

extern "C" GWQVX_API uint32_t gwqvx_builtin_decoders(void) {
    return 0;
}
