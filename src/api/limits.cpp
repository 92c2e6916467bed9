/*
 * Hands the caller's size and memory options to the decode limits and checks picture sizes against
 * them.
 */
#include "api/limits.h"

SDecodeLimits LimitsOf(const gwqvx_options& options) {
    SDecodeLimits limits;
    limits.maxWidth = options.max_width;
    limits.maxHeight = options.max_height;
    limits.maxPixels = options.max_pixels;
    limits.maxMemory = options.max_memory;
    return limits;
}

bool PictureWithin(const gwqvx_options& options, int64_t width, int64_t height) {
    // Drops the sign before the unsigned cast: -600 becomes 600, not a huge number.
    const uint64_t across = uint64_t(width < 0 ? -width : width);
    const uint64_t down = uint64_t(height < 0 ? -height : height);
    return BitmapWithin(LimitsOf(options), across, down);
}
