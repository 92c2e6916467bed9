#include "platform/posix/large_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/testing.h"

namespace {

// Every block is a whole number of huge pages, so this many fill the cap.
constexpr int kMostKept = int(kKeptBytes / kHugePage);

void Advise(void* from, size_t length, int advice) {
    if (length > 0) {
        ::madvise(from, length, advice); // a hint: either kind of page serves
    }
}

// Offers huge pages to the whole huge pages a request of `bytes` fills and
// keeps the rest of its block of `length` bytes in small pages: a huge page
// for the last, partly used one would make 2 MiB resident for the few bytes
// past the whole pages (a bitmap's header, a buffer's). `fresh`: the block
// was just mapped, and its rest has small pages already unless the system
// gives huge ones to every mapping.
void AdviseFor(void* block, size_t length, size_t bytes, bool fresh) {
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    const size_t whole = bytes / kHugePage * kHugePage;
    Advise(block, whole, MADV_HUGEPAGE);
    if (!fresh || whole > 0) {
        Advise(static_cast<uint8_t*>(block) + whole, length - whole, MADV_NOHUGEPAGE);
    }
#else
    (void)block;
    (void)length;
    (void)bytes;
    (void)fresh;
#endif
}

// A fresh zeroed mapping of `length` bytes (whole huge pages) on a huge-page
// boundary, advised for a request of `bytes`: a huge page more is mapped,
// then what lies before the first boundary and after the length is cut off.
void* MapFresh(size_t length, size_t bytes) {
    void* area = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start) {
        ::munmap(area, aligned - start);
    }
    const uintptr_t end = start + length + kHugePage;
    if (end > aligned + length) {
        ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    }
    AdviseFor(reinterpret_cast<void*>(aligned), length, bytes, true);
    return reinterpret_cast<void*>(aligned);
}

struct SKeptBlock {
    void* block;
    size_t length;
};

// The kept blocks, oldest first.
struct SKept {
    std::mutex lock;
    int count = 0;
    size_t bytes = 0;
    SKeptBlock blocks[kMostKept] = {};
};

// Constant-initialised, so that no use comes before it exists.
SKept g_kept;

// Takes kept block `i` out of the list. Caller holds the lock.
SKeptBlock Remove(SKept& kept, int i) {
    const SKeptBlock taken = kept.blocks[i];
    kept.bytes -= taken.length;
    std::copy(kept.blocks + i + 1, kept.blocks + kept.count, kept.blocks + i);
    --kept.count;
    return taken;
}

// The kept block for a request of `length` bytes, out of the list: the
// smallest that holds it, else the largest; length 0 when none is kept.
SKeptBlock TakeKept(size_t length) {
    SKept& kept = g_kept;
    std::lock_guard<std::mutex> guard(kept.lock);
    int fits = -1;
    int largest = -1;
    for (int i = 0; i < kept.count; ++i) {
        const size_t have = kept.blocks[i].length;
        if (have >= length && (fits < 0 || have < kept.blocks[fits].length)) {
            fits = i;
        }
        if (largest < 0 || have > kept.blocks[largest].length) {
            largest = i;
        }
    }
    const int chosen = fits >= 0 ? fits : largest;
    return chosen >= 0 ? Remove(kept, chosen) : SKeptBlock{nullptr, 0};
}

// A block of `length` bytes for a request of `bytes`, whose first
// `old.length` bytes are the pages of kept block `old` (shorter than that),
// moved there; the rest is fresh. Where pages cannot be moved, the old
// block is unmapped and all is fresh.
void* Grow(SKeptBlock old, size_t length, size_t bytes) {
    void* fresh = MapFresh(length, bytes);
    if (!fresh) {
        ::munmap(old.block, old.length); // its memory may let the fresh one be had
        return MapFresh(length, bytes);
    }
#if defined(__linux__)
    // The old block may have been advised in two parts; one advice for the
    // whole makes it one mapping again, which mremap moves in one piece.
#if defined(MADV_NOHUGEPAGE)
    ::madvise(old.block, old.length, MADV_NOHUGEPAGE);
#endif
    if (::mremap(old.block, old.length, old.length, MREMAP_MAYMOVE | MREMAP_FIXED, fresh) !=
        MAP_FAILED) {
        AdviseFor(fresh, length, bytes, false);
        return fresh;
    }
#endif
    ::munmap(old.block, old.length);
    return fresh;
}

bool WholeBlock(const void* block, size_t length) {
    return length != 0 && length % kHugePage == 0 &&
           reinterpret_cast<uintptr_t>(block) % kHugePage == 0;
}

void UnmapAll(const SKeptBlock* blocks, int count) {
    for (int i = 0; i < count; ++i) {
        ::munmap(blocks[i].block, blocks[i].length);
    }
}

} // namespace

void* TakeLargeBlock(size_t bytes, bool zeroed) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) {
        return nullptr;
    }
    const size_t length = LargeBlockLength(bytes);
    const SKeptBlock kept = TakeKept(length);
    if (!kept.block) {
        return MapFresh(length, bytes);
    }
    if (kept.length < length) {
        void* grown = Grow(kept, length, bytes);
        // What was moved holds old bytes; the rest is fresh, zero already.
        if (grown && zeroed) {
            std::memset(grown, 0, std::min(bytes, kept.length));
        }
        return grown;
    }
    if (kept.length > length) {
        ::munmap(static_cast<uint8_t*>(kept.block) + length, kept.length - length);
    }
    AdviseFor(kept.block, length, bytes, false);
    if (zeroed) {
        std::memset(kept.block, 0, bytes);
    }
    return kept.block;
}

void KeepOrUnmapLargeBlock(void* block, size_t length) {
    if (!block) {
        return;
    }
    if (!WholeBlock(block, length) || length > kKeptBytes) {
        ::munmap(block, length);
        return;
    }
#if defined(MADV_FREE)
    ::madvise(block, length, MADV_FREE);
#endif
    SKeptBlock evicted[kMostKept];
    int evictions = 0;
    {
        SKept& kept = g_kept;
        std::lock_guard<std::mutex> guard(kept.lock);
        while (kept.bytes + length > kKeptBytes) {
            evicted[evictions++] = Remove(kept, 0);
        }
        kept.blocks[kept.count++] = SKeptBlock{block, length};
        kept.bytes += length;
    }
    UnmapAll(evicted, evictions);
}

namespace gwqvx::testing {

SKeptLargeBlocks KeptLargeBlocks() {
    SKept& kept = g_kept;
    std::lock_guard<std::mutex> guard(kept.lock);
    return SKeptLargeBlocks{size_t(kept.count), kept.bytes};
}

void UnmapKeptLargeBlocks() {
    SKeptBlock blocks[kMostKept];
    int count = 0;
    {
        SKept& kept = g_kept;
        std::lock_guard<std::mutex> guard(kept.lock);
        count = kept.count;
        std::copy(kept.blocks, kept.blocks + count, blocks);
        kept.count = 0;
        kept.bytes = 0;
    }
    UnmapAll(blocks, count);
}

} // namespace gwqvx::testing
