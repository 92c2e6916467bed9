// Pixel buffers on POSIX: small ones from the C heap, those of a megabyte
// or more mapped whole and, from 2 MiB on, offered to the kernel for
// transparent huge pages. A header in
// front of the pixels says which, and how much was mapped. On Linux a large
// buffer may take over the pages a file's private copy or a large buffer
// freed before it left behind (CPageRecycling), moved and resized by
// mremap.
#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "platform/decode_limits.h"
#include "platform/posix/huge_mapping.h"

namespace {

constexpr size_t kHeader = 64; // keeps the pixels 64-byte aligned
// Buffers from this size on (header included) are mapped: the C heap's
// per-thread arenas would keep them after their threads end.
constexpr size_t kMappedPixels = size_t(1) << 20;
constexpr uint32_t kFromHeap = 1;
constexpr uint32_t kMapped = 2;

struct SPixelHeader {
    size_t mapped; // bytes mapped, header included; 0 from the heap
    uint32_t kind;
};
static_assert(sizeof(SPixelHeader) <= kHeader, "the header fits in front of the pixels");

SPixelHeader* HeaderOf(void* pixels) {
    return reinterpret_cast<SPixelHeader*>(static_cast<uint8_t*>(pixels) - kHeader);
}

// The pages kept by this thread's CPageRecycling, if one is alive.
struct SKeptPages {
    bool active = false;
    void* pages = nullptr;
    size_t length = 0;
};

thread_local SKeptPages t_kept;

// A mapping of `length` bytes for a large buffer: the kept pages made
// readable and writable and brought to that length, or fresh ones; null
// when there are none.
void* MapLarge(size_t length) {
#if defined(__linux__)
    if (t_kept.pages) {
        void* kept = t_kept.pages;
        const size_t keptLength = t_kept.length;
        t_kept.pages = nullptr;
        t_kept.length = 0;
        void* moved = MAP_FAILED;
        if (mprotect(kept, keptLength, PROT_READ | PROT_WRITE) == 0) {
            moved = mremap(kept, keptLength, length, MREMAP_MAYMOVE);
        }
        if (moved != MAP_FAILED) {
            return moved;
        }
        ReleaseHugeMapping(kept, keptLength);
    }
#endif
    return TakeHugeMapping(length, false);
}

} // namespace

CPageRecycling::CPageRecycling() {
    t_kept.active = true;
}

CPageRecycling::~CPageRecycling() {
    if (t_kept.pages) {
        ReleaseHugeMapping(t_kept.pages, t_kept.length);
    }
    t_kept = SKeptPages{};
}

bool RecyclePages(void* pages, size_t length) {
#if defined(__linux__)
    if (t_kept.active && !t_kept.pages && pages && length >= kHugePage) {
        t_kept.pages = pages;
        t_kept.length = length;
        return true;
    }
#else
    (void)pages;
    (void)length;
#endif
    return false;
}

void* AllocatePixels(size_t bytes) {
    if (bytes > SIZE_MAX - kHeader - kHugePage || !AdmitBlock(bytes)) {
        return nullptr;
    }
    uint8_t* base = nullptr;
    SPixelHeader header{0, kFromHeap};
    if (bytes + kHeader < kMappedPixels) {
        if (posix_memalign(reinterpret_cast<void**>(&base), kHeader, bytes + kHeader) != 0) {
            return nullptr;
        }
    } else {
        const size_t length = HugePageLength(bytes + kHeader);
        void* mapped = MapLarge(length);
        if (!mapped) {
            return nullptr;
        }
        if (bytes + kHeader >= kHugePage) {
            madvise(mapped, length, MADV_HUGEPAGE); // a hint: small pages serve too
        }
        base = static_cast<uint8_t*>(mapped);
        header = SPixelHeader{length, kMapped};
        NoteThreadMemory(int64_t(length));
    }
    *reinterpret_cast<SPixelHeader*>(base) = header;
    return base + kHeader;
}

void FreePixels(void* pixels) {
    if (!pixels) {
        return;
    }
    SPixelHeader* header = HeaderOf(pixels);
    if (header->kind == kMapped) {
        NoteThreadMemory(-int64_t(header->mapped));
        if (!RecyclePages(header, header->mapped)) {
            ReleaseHugeMapping(header, header->mapped);
        }
    } else {
        std::free(header);
    }
}
