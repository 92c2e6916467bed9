// Image attributes whose fields all differ, and the record that every
// version's reader makes of them.
#pragma once

#include <cstdint>
#include <cstring>

#include "conduit/records.h"
#include "support/qvx_blocks.h"

namespace qvxtest {

inline SAttributesFields DistinctAttributes() {
    SAttributesFields f;
    f.width = 1234;
    f.height = -56;
    f.resolution = 118.11;
    f.resolutionUnit = 2;
    f.compression = 1;
    f.bitDepth = 8;
    f.planes = 3;
    f.colours = 256;
    f.greyscale = 7;
    f.imageBytes = 0x01020304;
    f.activeLayer = 9;
    f.layerCount = 65535;
    f.contentsFlags = 0xA0B0C0D0;
    return f;
}

// The record of DistinctAttributes, with the file's length and the
// graphic-contents flags the version's reader stores.
inline SImageAttributes DistinctAttributesRecord(uint32_t fileBytes, uint32_t contentsFlags) {
    SImageAttributes expected;
    std::memset(&expected, 0, sizeof expected);
    expected.size = 61;
    expected.width = 1234;
    expected.height = -56;
    expected.resolution = 118.11;
    expected.resolutionUnit = 2;
    expected.bitDepth = expected.bitDepth2 = 8;
    expected.planes = expected.planes2 = 3;
    expected.greyscale = 1; // any non-zero byte
    expected.colours = 256;
    expected.imageBytes = 0x01020304;
    expected.fileBytes = fileBytes;
    expected.layerCount = 65535; // widened, not sign-extended
    expected.activeLayer = 9;
    expected.contentsFlags = contentsFlags;
    return expected;
}

} // namespace qvxtest
