// Memory for the pixel buffers the C interface hands out. Large buffers
// come from the system's large pages where it has them: a fresh buffer of
// a whole picture is written once from end to end, and taking it a small
// page at a time costs as much as the writing.
#pragma once

#include <cstddef>

// A buffer of `bytes` bytes (contents undefined), aligned to 64 bytes;
// null when it cannot be had.
void* AllocatePixels(size_t bytes);
// Frees a buffer of AllocatePixels; null is allowed.
void FreePixels(void* pixels);
