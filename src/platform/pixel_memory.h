// Memory for the pixel buffers the C interface hands out, and for other
// large buffers written from end to end (the disk file's read window).
// On POSIX, large buffers come from the one large-block allocator, which
// hands out huge pages where the system has them and keeps freed buffers
// for the next request they fit: a fresh buffer of a whole picture is
// written once from end to end, and taking it a small page at a time costs
// as much as the writing.
#pragma once

#include <cstddef>

// A buffer of `bytes` bytes (contents undefined), aligned to 64 bytes;
// null when it cannot be had.
void* AllocatePixels(size_t bytes);
// Lets go of a buffer of AllocatePixels (a large one is kept for reuse on
// POSIX); null is allowed.
void FreePixels(void* pixels);
