// The four exports run on one file, with every handle they hand out checked
// against their answers and freed.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "gwqvx/gwqvx.h"

namespace qvxtest {

struct SExportResults {
    int32_t image = -1;     // DecodeQVX
    int32_t frame = -1;     // DecodeQVXAsFrame
    int32_t thumbnail = -1; // GetQVXThumbnail
    int32_t info = -1;      // GetQVXFileInfo, with the outputs below
    int32_t width = -1;
    int32_t height = -1;
    uint16_t bitDepth = 0xFFFF;
    uint8_t exifPresent = 0xFF;

    bool operator==(const SExportResults& o) const {
        return image == o.image && frame == o.frame && thumbnail == o.thumbnail && info == o.info &&
               width == o.width && height == o.height && bitDepth == o.bitDepth &&
               exifPresent == o.exifPresent;
    }
};

std::ostream& operator<<(std::ostream& out, const SExportResults& r);

// Runs DecodeQVX, DecodeQVXAsFrame, GetQVXThumbnail and GetQVXFileInfo (with
// every output, EXIF data included) on `path`. Expects each answer to be 0
// or 1 and to agree with the handles: a picture or thumbnail exactly when
// the answer is 0. Frees every handle.
SExportResults RunEveryExport(const char* path);

// GetQVXFileInfo's answer and outputs, each output starting at a value the
// export must overwrite. The EXIF handle is left to the caller.
struct SFileInfo {
    int32_t result = -1;
    int32_t width = -1;
    int32_t height = -1;
    uint16_t bitDepth = 0xFFFF;
    uint8_t exifPresent = 0xFF;
    HGLOBAL exif = 1;
};

SFileInfo FileInfo(const std::string& path);

} // namespace qvxtest
