// Reads the input as a QVX file in each of the four request modes through
// the exports' own decode request, over the input bytes, and frees whatever
// comes out.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "api/decode.h"
#include "io/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kEmpty = 0;
    for (EDecodeMode mode : {EDecodeMode::kImage, EDecodeMode::kFrame, EDecodeMode::kThumbnail,
                             EDecodeMode::kFileInfo}) {
        CKFileMemory file(size ? data : &kEmpty, size);
        SDecodeSettings settings;
        settings.mode = mode;
        settings.exifWanted = true;
        SDecodeResult result = DecodeQvxFile(file, settings);
        ReleaseDecodeResult(result);
    }
    return 0;
}
