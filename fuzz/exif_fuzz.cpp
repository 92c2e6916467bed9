// Parses the input as the EXIF field of an extended-data block and releases
// the tree, as the reader does; every input must leave the global-memory
// blocks as it found them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exif/exif.h"
#include "platform/kelvor_memory.h"
#include "platform/testing.h"

namespace {

constexpr char kSource[] = "exif_fuzz";

void ParseAndRelease(const uint8_t* data, size_t size) {
    KmmAccessor field = _KMM_GlobalAlloc(GHND, size, kSource, __LINE__);
    if (field == KMM_NULL) {
        return;
    }
    std::memcpy(_KMM_GlobalLock(field, kSource, __LINE__), data, size);
    _KMM_GlobalUnlock(field, kSource, __LINE__);
    HGLOBAL tree;
    {
        KmmAccessor output = KMM_NULL;
        ParseExif(field, output);
        tree = _KMM_DetachWinHandle(output, kSource, __LINE__);
    }
    ReleaseExif(&tree);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t live = gwqvx::testing::LiveGlobalBlocks();
    const uint64_t invalid = gwqvx::testing::InvalidGlobalHandleUses();
    ParseAndRelease(data, size);
    if (gwqvx::testing::LiveGlobalBlocks() != live ||
        gwqvx::testing::InvalidGlobalHandleUses() != invalid) {
        std::fprintf(stderr, "EXIF parse left %zu blocks (before %zu) or used a freed handle\n",
                     gwqvx::testing::LiveGlobalBlocks(), live);
        std::abort();
    }
    return 0;
}
