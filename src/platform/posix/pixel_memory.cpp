// Pixel buffers on POSIX: small ones from the C heap, large ones mapped
// whole and offered to the kernel for transparent huge pages. A header in
// front of the pixels says which, and how much was mapped.
#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kHeader = 64; // keeps the pixels 64-byte aligned
constexpr size_t kHugePage = size_t(2) << 20;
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

} // namespace

void* AllocatePixels(size_t bytes) {
    if (bytes > SIZE_MAX - kHeader - kHugePage) {
        return nullptr;
    }
    uint8_t* base = nullptr;
    SPixelHeader header{0, kFromHeap};
    if (bytes + kHeader < kHugePage) {
        if (posix_memalign(reinterpret_cast<void**>(&base), kHeader, bytes + kHeader) != 0) {
            return nullptr;
        }
    } else {
        const size_t length = (bytes + kHeader + kHugePage - 1) & ~(kHugePage - 1);
        void* mapped =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            return nullptr;
        }
        madvise(mapped, length, MADV_HUGEPAGE); // a hint: small pages serve too
        base = static_cast<uint8_t*>(mapped);
        header = SPixelHeader{length, kMapped};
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
        munmap(header, header->mapped);
    } else {
        std::free(header);
    }
}
