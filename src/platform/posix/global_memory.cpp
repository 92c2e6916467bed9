// Global memory for the portable build: blocks in a process-wide table,
// named by 32-bit handles.
//
// A handle is never 0 and is not given to another block while its block
// lives. Blocks never move, so a lock only counts. A request above 2 GiB
// fails as it would on the 32-bit platform.
//
// Large blocks (canvases, layers, planes: a megabyte or more) are mappings
// of their own, aligned to 2 MiB and, from 2 MiB on, marked for huge pages:
// fresh memory then costs one fault per 2 MiB instead of one per 4 KiB.
// Inside a CBlockReuse scope, such a block freed is kept for the next
// request that fits it; otherwise its mapping is parked for a later one
// (see huge_mapping.h). None comes from the C heap: its per-thread arenas
// keep what they once held, so that many threads decoding large pictures
// would leave hundreds of megabytes resident after they end. Small blocks
// come from the C heap, which hands freed memory out again without new
// faults.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/block_reuse.h"
#include "platform/decode_limits.h"
#include "platform/posix/huge_mapping.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

constexpr size_t kLargestBlock = size_t(1) << 31;
// Blocks from this size on are mapped on their own.
constexpr size_t kMappedBlock = size_t(1) << 20;

// The large blocks a CBlockReuse of this thread keeps: whole mappings and
// their lengths. Kept blocks are no longer in the heap's table.
struct SKeptBlocks {
    static constexpr int kMost = 2;
    int scopes = 0;
    int count = 0;
    void* memory[kMost] = {};
    size_t length[kMost] = {};
};

thread_local SKeptBlocks t_kept;

void UnmapLargeBlock(void* memory, size_t bytes) {
    ReleaseHugeMapping(memory, HugePageLength(bytes));
}

// Keeps a freed large block of `bytes` bytes for reuse, the oldest kept
// one making room; false outside a scope.
bool KeepLargeBlock(void* memory, size_t bytes) {
    SKeptBlocks& kept = t_kept;
    if (kept.scopes == 0) {
        return false;
    }
    if (kept.count == SKeptBlocks::kMost) {
        ReleaseHugeMapping(kept.memory[0], kept.length[0]);
        kept.memory[0] = kept.memory[1];
        kept.length[0] = kept.length[1];
        kept.count = 1;
    }
    kept.memory[kept.count] = memory;
    kept.length[kept.count] = HugePageLength(bytes);
    ++kept.count;
    return true;
}

// The smallest kept block that holds `bytes` bytes, cut to the length a
// fresh one would have; null when none does.
void* TakeKeptBlock(size_t bytes) {
    SKeptBlocks& kept = t_kept;
    const size_t length = HugePageLength(bytes);
    int best = -1;
    for (int i = 0; i < kept.count; ++i) {
        if (kept.length[i] >= length && (best < 0 || kept.length[i] < kept.length[best])) {
            best = i;
        }
    }
    if (best < 0) {
        return nullptr;
    }
    void* memory = kept.memory[best];
    if (kept.length[best] > length) {
        ::munmap(static_cast<uint8_t*>(memory) + length, kept.length[best] - length);
    }
    for (int i = best; i + 1 < kept.count; ++i) {
        kept.memory[i] = kept.memory[i + 1];
        kept.length[i] = kept.length[i + 1];
    }
    --kept.count;
    return memory;
}

void GiveBackKeptBlocks() {
    SKeptBlocks& kept = t_kept;
    for (int i = 0; i < kept.count; ++i) {
        ReleaseHugeMapping(kept.memory[i], kept.length[i]);
    }
    kept.count = 0;
}

// Memory for a large block: a kept one (zeroed here when asked for), or a
// mapping of the process's own. Blocks kept that do not fit are given back
// first, so that they never add to the memory a decode holds.
void* MapLargeBlock(size_t bytes, bool zeroed) {
    void* memory = TakeKeptBlock(bytes);
    if (memory) {
        if (zeroed) {
            std::memset(memory, 0, bytes);
        }
        return memory;
    }
    GiveBackKeptBlocks();
    return TakeHugeMapping(bytes, zeroed);
}

struct SBlock {
    void* memory;
    size_t size;
    uint32_t locks;
    bool mapped; // from MapLargeBlock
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

} // namespace

extern "C" {

HGLOBAL GlobalAlloc(unsigned int flags, size_t bytes) {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    ++heap.allocCalls;
    if (heap.failAt != 0 && heap.allocCalls >= heap.failAt) {
        if (!heap.failLater) {
            heap.failAt = 0;
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (bytes > kLargestBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // One byte at least, so that every live block has an address.
    const bool zeroed = (flags & GMEM_ZEROINIT) != 0;
    const bool mapped = bytes >= kMappedBlock;
    void* memory = mapped   ? MapLargeBlock(bytes, zeroed)
                   : zeroed ? std::calloc(bytes ? bytes : 1, 1)
                            : std::malloc(bytes ? bytes : 1);
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    uint32_t handle = NewHandle(heap);
    try {
        heap.blocks.emplace(handle, SBlock{memory, bytes, 0, mapped});
    } catch (...) { // the table could not grow: the block is given back
        if (mapped) {
            UnmapLargeBlock(memory, bytes);
        } else {
            std::free(memory);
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
    if (mapped) {
        if (!KeepLargeBlock(memory, size)) {
            UnmapLargeBlock(memory, size);
        }
    } else {
        std::free(memory);
    }
    return 0;
}

size_t GlobalSize(HGLOBAL block) {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    SBlock* found = Find(heap, block);
    return found ? found->size : 0;
}

} // extern "C"

CBlockReuse::CBlockReuse() {
    ++t_kept.scopes;
}

CBlockReuse::~CBlockReuse() {
    SKeptBlocks& kept = t_kept;
    if (--kept.scopes > 0) {
        return;
    }
    GiveBackKeptBlocks();
}

namespace gwqvx::testing {

size_t LiveGlobalBlocks() {
    SGlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> guard(heap.lock);
    return heap.blocks.size();
}

size_t KeptGlobalBlocks() {
    return size_t(t_kept.count);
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
