// Limits a caller of the C interface sets on one call: the largest bitmap
// (width, height, pixel count) and the memory the call may hold at once.
// While a CDecodeLimitScope lives on a thread, every bitmap and large block
// that thread makes is admitted first (AdmitBitmap, AdmitBlock); one that
// would exceed a limit is not allocated, its maker fails as if memory had
// run out, and the scope remembers that a limit, not the memory, stopped
// the call. Without a scope nothing is limited: the exports never open one.
#pragma once

#include <cstdint>

struct SDecodeLimits {
    uint64_t maxWidth = 0; // 0: no limit, for each of them
    uint64_t maxHeight = 0;
    uint64_t maxPixels = 0;
    uint64_t maxMemory = 0; // bytes of blocks and pixel buffers held at once
};

// True when a scope on this thread limits the memory held at once.
bool MemoryLimited();

// True when a bitmap of `width` x `height` pixels fits `limits`.
bool BitmapWithin(const SDecodeLimits& limits, uint64_t width, uint64_t height);

class CDecodeLimitScope {
public:
    explicit CDecodeLimitScope(const SDecodeLimits& limits);
    ~CDecodeLimitScope();
    CDecodeLimitScope(const CDecodeLimitScope&) = delete;
    CDecodeLimitScope& operator=(const CDecodeLimitScope&) = delete;

    // A bitmap or block was refused for a limit while the scope lived.
    bool Exceeded() const { return m_exceeded; }

private:
    friend bool AdmitBitmap(uint64_t width, uint64_t height);
    friend bool AdmitBlock(uint64_t bytes);
    friend bool MemoryLimited();

    SDecodeLimits m_limits;
    int64_t m_heldAtStart;
    bool m_exceeded = false;
    CDecodeLimitScope* m_outer;
};

// False, with the thread's scope marked, when a bitmap of `width` x
// `height` pixels exceeds its limits; true without a scope.
bool AdmitBitmap(uint64_t width, uint64_t height);

// False, with the thread's scope marked, when `bytes` more would take the
// memory the thread holds since the scope began beyond its limit; true
// without a scope.
bool AdmitBlock(uint64_t bytes);

// The thread's scope refused a bitmap or block; false without a scope.
bool DecodeLimitExceeded();

// Kept by the allocators of global memory and pixel buffers: `bytes`
// allocated (positive) or freed (negative) on this thread.
void NoteThreadMemory(int64_t bytes);
