// Reads the input as a QVX file in each of the four request modes through
// the exports' own decode request, over the input bytes, and frees whatever
// comes out. Every input must leave the global-memory blocks as it found
// them: the handle table is checked after each input, since the leak
// sanitizer cannot see a block that only the table holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "api/decode.h"
#include "io/memory_file.h"
#include "platform/dib.h"
#include "platform/testing.h"

namespace {

// A file may name a canvas of any size, and every image mode makes one:
// that memory is what the file asks for, not an amplification. Inputs with
// a larger canvas are read for their file information only, so that the
// allocation limit catches the bitmaps the file's bytes cannot fill.
constexpr uint64_t kLargestCanvasPixels = uint64_t(2048) * 2048;

// Answers the pixel count of the canvas an image read of it makes: each
// declared side keeps its low 16 bits there, so a negative height of -761
// makes a canvas 64,775 rows high.
uint64_t ReadAs(const uint8_t* data, size_t size, EDecodeMode mode) {
    static const uint8_t kEmpty = 0;
    CKFileMemory file(size ? data : &kEmpty, size);
    SDecodeSettings settings;
    settings.mode = mode;
    settings.exifWanted = true;
    SDecodeResult result = DecodeQvxFile(file, settings);
    const uint64_t width = DibSide(result.description.attributes.width);
    const uint64_t height = DibSide(result.description.attributes.height);
    ReleaseDecodeResult(result);
    return width * height;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t live = gwqvx::testing::LiveGlobalBlocks();
    const uint64_t invalid = gwqvx::testing::InvalidGlobalHandleUses();
    if (ReadAs(data, size, EDecodeMode::kFileInfo) <= kLargestCanvasPixels) {
        for (EDecodeMode mode :
             {EDecodeMode::kImage, EDecodeMode::kFrame, EDecodeMode::kThumbnail}) {
            ReadAs(data, size, mode);
        }
    }
    if (gwqvx::testing::LiveGlobalBlocks() != live) {
        std::fprintf(stderr, "global-memory blocks left alive: %zu before, %zu after\n", live,
                     gwqvx::testing::LiveGlobalBlocks());
        std::abort();
    }
    if (gwqvx::testing::InvalidGlobalHandleUses() != invalid) {
        std::fprintf(stderr, "a handle was used after its block was freed\n");
        std::abort();
    }
    return 0;
}
