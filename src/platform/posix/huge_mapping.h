// Large anonymous mappings for the POSIX stand-ins: each starts on a
// huge-page boundary and is offered transparent huge pages, so that its
// fresh pages fault in 2 MiB at a time instead of 4 KiB.
//
// A mapping let go is parked rather than unmapped, a few at a time, for the
// next request it fits: an image browser decodes one picture after another
// of much the same size, and fresh memory costs a fault and the kernel's
// zeroing of every page each time. Parked pages
// are marked free to the kernel (MADV_FREE), which takes them back whenever
// it runs short of memory; until then they are used again as they are.
#pragma once

#include <cstddef>

constexpr size_t kHugePage = size_t(2) << 20;

// At most this many mappings, and this many bytes, are parked at once.
constexpr int kMostParkedMappings = 8;
constexpr size_t kMostParkedBytes = sizeof(void*) >= 8 ? size_t(256) << 20 : size_t(64) << 20;

// Rounds `bytes` up to whole huge pages.
inline size_t HugePageLength(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// A readable and writable mapping of HugePageLength(`bytes`) bytes starting
// on a huge-page boundary; null when the system has none. It is the
// smallest parked mapping that holds that length, cut to it, or a fresh
// one. Its bytes are zero when `zeroed`, undefined otherwise. When no
// parked mapping fits, every parked one is unmapped before a fresh one is
// made: parked memory never adds to what a decode holds. Let go of it with
// ReleaseHugeMapping (or munmap) of that length.
void* TakeHugeMapping(size_t bytes, bool zeroed);

// Lets go of `length` bytes mapped at `area`: parked when they are a whole
// mapping of TakeHugeMapping and room is left (the oldest parked one makes
// room), unmapped otherwise. They are made writable again first.
void ReleaseHugeMapping(void* area, size_t length);

// Unmaps every parked mapping.
void UnmapParkedMappings();
