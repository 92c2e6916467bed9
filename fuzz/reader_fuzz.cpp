// Reads the input as a QVX file in each of the four request modes, the way
// the exports do but over the input bytes, and frees whatever comes out.
// Every input must leave the global-memory blocks as it found them: the
// handle table is checked after each input, since the leak sanitizer
// cannot see a block that only the table holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "api/decode_request.h"
#include "blend/blend_tables.h"
#include "byte_file.h"
#include "exif/exif.h"
#include "platform/testing.h"

namespace {

// A file may name a canvas of any size, and every image mode makes one:
// that memory is what the file asks for, not an amplification. Inputs with
// a larger canvas are read for their file information only, so that the
// allocation limit catches the bitmaps the file's bytes cannot fill.
constexpr uint64_t kLargestCanvasPixels = uint64_t(2048) * 2048;

void Free(HGLOBAL handle) {
    if (handle) {
        GlobalFree(handle);
    }
}

// Answers the canvas's pixel count as the read left it.
uint64_t ReadAs(const uint8_t* data, size_t size, EDecodeMode mode) {
    SDecodeRequest request;
    InitDecodeRequest(request);
    if (AttachDecodeRequest(request, mode, /*exifWanted=*/true) != ERR_NONE) {
        return 0;
    }
    request.conduit.SetFormatOptions(kDecodeOptions);
    CFuzzByteFile file(data, size);
    request.state.file = &file;
    BuildBlendTables();
    if (ReadQvxFile(&request.state, nullptr) == ERR_NONE) {
        request.conduit.Finish();
    } else {
        request.conduit.ReleaseAll();
    }
    HGLOBAL image = 0;
    HGLOBAL transparency = 0;
    HGLOBAL alpha = 0;
    HGLOBAL thumbnail = 0;
    request.conduit.TakeImage(&image);
    Free(image);
    request.conduit.TakeFrame(&image, &transparency, &alpha);
    Free(image);
    Free(transparency);
    Free(alpha);
    request.conduit.TakeThumbnail(&thumbnail);
    Free(thumbnail);
    HGLOBAL exif = request.description.exif;
    ReleaseExif(&exif);
    const int32_t width = request.description.attributes.width;
    const int32_t height = request.description.attributes.height;
    return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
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
