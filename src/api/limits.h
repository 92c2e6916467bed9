// The caller's limits of the C interface's options, as the library's
// allocators apply them (platform/decode_limits.h).
#pragma once

#include "gwqvx/api.h"
#include "platform/decode_limits.h"

// The limits of `options` (the library's full layout).
SDecodeLimits LimitsOf(const gwqvx_options& options);

// True when a picture of `width` x `height` pixels fits the limits of
// `options`; a size the file gives as negative counts as its magnitude.
bool PictureWithin(const gwqvx_options& options, int64_t width, int64_t height);
