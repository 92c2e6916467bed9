// Global memory for the portable build: blocks in a process-wide table,
// named by 32-bit handles.
//
// A handle is never 0 and is not given to another block while its block
// lives. Blocks never move, so a lock only counts. A request above 2 GiB
// fails as it would on the 32-bit platform.
//
// Large blocks (canvases, layers, planes, the channel data a read works
// on: half a megabyte or more) come from the process's one allocator of
// large memory (see large_blocks.h), which keeps those freed for the next
// request they fit. None comes from the C heap: its per-thread arenas keep
// what they once held, so that many threads decoding large pictures would
// leave hundreds of megabytes resident after they end. Small blocks come
// from the C heap, which hands freed memory out again without new faults.
// Memory is taken and given back outside the table's lock, so that threads
// making blocks do not wait on each other's faults and zeroing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/decode_limits.h"
#include "platform/posix/large_blocks.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

constexpr size_t kLargestBlock = size_t(1) << 31;
// Blocks from this size on come from the large-block allocator.
constexpr size_t kMappedBlock = size_t(512) << 10;

struct SBlock {
    void* memory;
    size_t size;
    uint32_t locks;
    bool mapped; // from TakeLargeBlock
};

struct SGlobalHeap {
    std::mutex lock;
    std::unordered_map<uint32_t, SBlock> blocks;
    uint32_t nextHandle = 1;
    uint64_t allocCalls = 0;
    uint64_t failAt = 0;    // allocCalls value whose call fails; 0 = none
    bool failLater = false; // every call after failAt fails too
    uint64_t invalidUses = 0;
    uint64_t liveBytes = 0;
    uint64_t peakBytes = 0;
};

SGlobalHeap& Heap() {
    static SGlobalHeap* heap = new SGlobalHeap; // lives until the process ends
    return *heap;
}

// Caller holds the heap lock.
uint32_t NewHandle(SGlobalHeap& heap) {
    while (heap.nextHandle == 0 || heap.blocks.count(heap.nextHandle) != 0) {
        ++heap.nextHandle;
    }
    return heap.nextHandle++;
}

// Caller holds the heap lock.
SBlock* Find(SGlobalHeap& heap, HGLOBAL handle) {
    auto found = heap.blocks.find(handle);
    if (found == heap.blocks.end()) {
        ++heap.invalidUses;
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &found->second;
}

// Gives back the memory of a block that never entered the table, or left it.
void FreeBlockMemory(void* memory, size_t bytes, bool mapped) {
    if (mapped) {
        KeepOrUnmapLargeBlock(memory, LargeBlockLength(bytes));
    } else {
        std::free(memory);
    }
}

} // namespace

extern "C" {

HGLOBAL GlobalAlloc(unsigned int flags, size_t bytes) {
    // The memory is had before the table's lock is taken, and given back
    // when the call fails after all: one lock for each call.
    const bool zeroed = (flags & GMEM_ZEROINIT) != 0;
    const bool mapped = bytes >= kMappedBlock;
    void* memory = nullptr;
    if (bytes <= kLargestBlock) {
        // One byte at least, so that every live block has an address.
        memory = mapped   ? TakeLargeBlock(bytes, zeroed)
                 : zeroed ? std::calloc(bytes ? bytes : 1, 1)
                          : std::malloc(bytes ? bytes : 1);
    }
    SGlobalHeap& heap = Heap();
    std::unique_lock<std::mutex> guard(heap.lock);
    ++heap.allocCalls;
    bool failed = !memory;
    if (heap.failAt != 0 && heap.allocCalls >= heap.failAt) {
        if (!heap.failLater) {
            heap.failAt = 0;
        }
        failed = true;
    }
    uint32_t handle = 0;
    if (!failed) {
        handle = NewHandle(heap);
        try {
            heap.blocks.emplace(handle, SBlock{memory, bytes, 0, mapped});
        } catch (...) { // the table could not grow
            failed = true;
        }
    }
    if (failed) {
        guard.unlock();
        if (memory) {
            FreeBlockMemory(memory, bytes, mapped);
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    heap.liveBytes += bytes;
    NoteThreadMemory(int64_t(bytes));
    if (heap.liveBytes > heap.peakBytes) {
        heap.peakBytes = heap.liveBytes;
    }
    return handle;
}

void* GlobalLock(HGLOBAL block) {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    SBlock* found = Find(heap, block);
    if (!found) {
        return nullptr;
    }
    ++found->locks;
    return found->memory;
}

int GlobalUnlock(HGLOBAL block) {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    SBlock* found = Find(heap, block);
    if (!found) {
        return FALSE;
    }
    if (found->locks > 0) {
        --found->locks;
    }
    SetLastError(ERROR_SUCCESS);
    return found->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    SGlobalHeap& heap = Heap();
    void* memory = nullptr;
    size_t size = 0;
    bool mapped = false;
    {
        std::lock_guard<std::mutex> guard(heap.lock);
        SBlock* found = Find(heap, block);
        if (!found) {
            return block;
        }
        memory = found->memory;
        size = found->size;
        mapped = found->mapped;
        heap.liveBytes -= found->size;
        NoteThreadMemory(-int64_t(found->size));
        heap.blocks.erase(block);
    }
    FreeBlockMemory(memory, size, mapped);
    return 0;
}

size_t GlobalSize(HGLOBAL block) {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    SBlock* found = Find(heap, block);
    return found ? found->size : 0;
}

} // extern "C"

namespace gwqvx::testing {

size_t LiveGlobalBlocks() {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    return heap.blocks.size();
}

uint64_t LiveGlobalBytes() {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    return heap.liveBytes;
}

uint64_t PeakGlobalBytes() {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    return heap.peakBytes;
}

void ResetPeakGlobalBytes() {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    heap.peakBytes = heap.liveBytes;
}

uint64_t GlobalAllocCalls() {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    return heap.allocCalls;
}

void FailNthGlobalAlloc(uint64_t n) {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    heap.failAt = n == 0 ? 0 : heap.allocCalls + n;
    heap.failLater = false;
}

void FailGlobalAllocsFrom(uint64_t n) {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    heap.failAt = n == 0 ? 0 : heap.allocCalls + n;
    heap.failLater = n != 0;
}

uint64_t InvalidGlobalHandleUses() {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    return heap.invalidUses;
}

} // namespace gwqvx::testing
