// The portable form of the pixel buffers, for systems without a large-page
// form of their own (the Windows DLL): the C heap, with the buffer's start
// kept in front of it for the alignment.
#include "platform/pixel_memory.h"

#if defined(_WIN32)

#include <cstdint>
#include <cstdlib>

#include "platform/decode_limits.h"

namespace {

constexpr size_t kAlignment = 64;

} // namespace

void* AllocatePixels(size_t bytes) {
    if (bytes > SIZE_MAX - 2 * kAlignment || !AdmitBlock(bytes)) {
        return nullptr;
    }
    void* base = std::malloc(bytes + 2 * kAlignment);
    if (!base) {
        return nullptr;
    }
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(base) + 2 * kAlignment - 1) & ~uintptr_t(kAlignment - 1);
    reinterpret_cast<void**>(start)[-1] = base;
    return reinterpret_cast<void*>(start);
}

void FreePixels(void* pixels) {
    if (pixels) {
        std::free(static_cast<void**>(pixels)[-1]);
    }
}

#endif // _WIN32
