// The one allocator of large memory in the POSIX stand-ins: large global
// blocks, large pixel buffers and the private copies of files behind views
// all come from it.
//
// A block is an anonymous mapping starting on a 2 MiB boundary, its length
// a whole number of 2 MiB. The whole 2 MiB that a request fills are offered
// transparent huge pages, so that their fresh pages fault in 2 MiB at a time
// instead of 4 KiB; the last, partly filled 2 MiB keeps small pages, so that
// only what is used of it is resident.
//
// A block let go is kept, process-wide, for the next request it fits: an
// image browser decodes one picture after another of much the same size,
// and a decode frees a layer's planes just before the next layer asks for
// the same sizes; fresh memory costs a fault and the kernel's zeroing of
// every page each time. At most kKeptBytes are kept; the oldest kept block
// is unmapped to make room. Kept pages are marked free to the kernel
// (MADV_FREE), which takes them back when it runs short of memory; until
// then they count in the process's resident size, hence the small cap.
//
// A request takes the smallest kept block that holds it, cut to its length.
// When none holds it, the largest kept block moves into the front of a
// fresh mapping, so that memory kept does not sit beside fresh memory of a
// decode that grew; no other kept block is touched: they stay for the
// threads that let them go. Every call is thread-safe.
#pragma once

#include <cstddef>

constexpr size_t kHugePage = size_t(2) << 20;

// The most bytes kept at once: the canvas of a 4096 x 4096 picture, or a
// layer's planes, are used again by the next decode or layer, while what is
// kept past the last decode adds little to the process's resident size.
constexpr size_t kKeptBytes = sizeof(void*) >= 8 ? size_t(64) << 20 : size_t(32) << 20;

// Rounds `bytes` up to whole huge pages: the length of the block that
// TakeLargeBlock(bytes) maps.
inline size_t LargeBlockLength(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// A readable and writable block of LargeBlockLength(`bytes`) bytes; null
// when the system has no memory for it. Its bytes are zero when `zeroed`,
// undefined otherwise. Let go of it with KeepOrUnmapLargeBlock.
void* TakeLargeBlock(size_t bytes, bool zeroed);

// Lets go of the block of `length` bytes at `block` (one of TakeLargeBlock,
// readable and writable, of the length it had): kept for a later
// TakeLargeBlock when it fits under the cap, unmapped otherwise. Null is
// allowed.
void KeepOrUnmapLargeBlock(void* block, size_t length);
