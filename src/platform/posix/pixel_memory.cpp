// Pixel buffers on POSIX: small ones from the C heap, those of half a
// megabyte or more (a file's read window among them) from the large-block
// allocator (see large_blocks.h), which keeps those freed for the next
// large buffer or block. A header in front of the pixels says which, and
// how much was mapped.
#include "platform/pixel_memory.h"

#include <cstdint>
#include <cstdlib>

#include "platform/decode_limits.h"
#include "platform/posix/large_blocks.h"

namespace {

constexpr size_t kHeader = 64; // keeps the pixels 64-byte aligned
// Buffers from this size on (header included) are large blocks: the C
// heap's per-thread arenas would keep them after their threads end.
constexpr size_t kMappedPixels = size_t(512) << 10;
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
    if (bytes > SIZE_MAX - kHeader - 2 * kHugePage || !AdmitBlock(bytes)) {
        return nullptr;
    }
    uint8_t* base = nullptr;
    SPixelHeader header{0, kFromHeap};
    if (bytes + kHeader < kMappedPixels) {
        if (posix_memalign(reinterpret_cast<void**>(&base), kHeader, bytes + kHeader) != 0) {
            return nullptr;
        }
    } else {
        base = static_cast<uint8_t*>(TakeLargeBlock(bytes + kHeader, false));
        if (!base) {
            return nullptr;
        }
        header = SPixelHeader{LargeBlockLength(bytes + kHeader), kMapped};
        NoteThreadMemory(int64_t(header.mapped));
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
        KeepOrUnmapLargeBlock(header, header->mapped);
    } else {
        std::free(header);
    }
}
