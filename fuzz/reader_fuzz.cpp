// Reads the input as a QVX file in each of the four request modes, the way
// the exports do but over the input bytes, and frees whatever comes out.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "api/decode_request.h"
#include "blend/blend_tables.h"
#include "byte_file.h"
#include "exif/exif.h"

namespace {

void Free(HGLOBAL handle) {
    if (handle) {
        GlobalFree(handle);
    }
}

void ReadAs(const uint8_t* data, size_t size, EDecodeMode mode) {
    SDecodeRequest request;
    InitDecodeRequest(request);
    if (AttachDecodeRequest(request, mode, /*exifWanted=*/true) != ERR_NONE) {
        return;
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (EDecodeMode mode : {EDecodeMode::kImage, EDecodeMode::kFrame, EDecodeMode::kThumbnail,
                             EDecodeMode::kFileInfo}) {
        ReadAs(data, size, mode);
    }
    return 0;
}
