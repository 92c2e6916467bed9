// Hooks into the portable platform layer for tests: what is still allocated,
// failures on demand, and a window onto debug output. They exist on the
// portable build only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace gwqvx::testing {

// Number of global-memory blocks alive right now.
size_t LiveGlobalBlocks();

// Bytes held by live global-memory blocks right now, and the most held at
// once since the last ResetPeakGlobalBytes() (or since the process started).
uint64_t LiveGlobalBytes();
uint64_t PeakGlobalBytes();
void ResetPeakGlobalBytes();

// Number of GlobalAlloc calls made since the process started, failed ones
// included. A test runs a path once to learn how many allocations it makes,
// then fails each of them in turn.
uint64_t GlobalAllocCalls();

// Makes the n-th GlobalAlloc call from now fail (1 = the next call); 0 turns
// the injected failure off. Only one failure is pending at a time.
void FailNthGlobalAlloc(uint64_t n);
// Makes the n-th GlobalAlloc call from now and every call after it fail,
// until FailNthGlobalAlloc or this function is called with 0.
void FailGlobalAllocsFrom(uint64_t n);

// The large blocks (POSIX: large global blocks, pixel buffers, file
// copies) let go and kept for reuse right now, and a way to unmap them all.
struct SKeptLargeBlocks {
    size_t count;
    size_t bytes;
};
SKeptLargeBlocks KeptLargeBlocks();
void UnmapKeptLargeBlocks();

// Number of GlobalFree, GlobalLock, GlobalUnlock or GlobalSize calls made
// with a handle that was not alive (a double free, for instance).
uint64_t InvalidGlobalHandleUses();

// Receives every OutputDebugStringA text while installed; an empty function
// restores silence.
void SetDebugSink(std::function<void(const char*)> sink);

// Number of Sleep calls and the milliseconds they asked for since the
// process started. With `skip` set, Sleep counts but does not wait.
uint64_t SleepCalls();
uint64_t SleptMilliseconds();
void SkipSleeping(bool skip);

} // namespace gwqvx::testing
