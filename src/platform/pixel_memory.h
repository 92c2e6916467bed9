// Memory for the pixel buffers the C interface hands out, and for other
// large buffers written from end to end (the disk file's read window).
// Large buffers come from the system's large pages where it has them: a
// fresh buffer of a whole picture is written once from end to end, and
// taking it a small page at a time costs as much as the writing.
#pragma once

#include <cstddef>

// A buffer of `bytes` bytes (contents undefined), aligned to 64 bytes;
// null when it cannot be had.
void* AllocatePixels(size_t bytes);
// Frees a buffer of AllocatePixels; null is allowed.
void FreePixels(void* pixels);

// While one of these lives on a thread, the pages of the first large
// buffer let go on that thread (the private copy of a file that a view held,
// see MapViewOfFile, or a large buffer of FreePixels) are kept for the next
// large pixel buffer the thread asks for: they are in memory already, where
// a fresh buffer would take each of them from the system again. What nobody
// took is given back when the scope ends. Where the system cannot move
// pages between buffers this does nothing. A scope opened inside another
// ends the keeping of both when it ends: nothing is lost or freed twice,
// only the saving.
class CPageRecycling {
public:
    CPageRecycling();
    ~CPageRecycling();
    CPageRecycling(const CPageRecycling&) = delete;
    CPageRecycling& operator=(const CPageRecycling&) = delete;
};

// Offers the `length` bytes mapped at `pages` (a whole mapping of the
// system's own) for the next pixel buffer: true when a CPageRecycling of
// this thread took them, false when the caller must free them itself.
bool RecyclePages(void* pages, size_t length);
