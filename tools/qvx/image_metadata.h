// What an output image file carries besides its pixels: the QVX file's
// EXIF data and its creator texts under the keys that viewers show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/qvx/library.h"

struct SImageText {
    std::string key;   // a PNG keyword: "Title", "Software", "Comment", "Description"
    std::string value; // the bytes as the file stores them
};

struct SImageMetadata {
    // The EXIF field as stored: "Exif\0\0" and the TIFF-layout data (a JPEG
    // APP1 payload); empty when the file has none.
    std::vector<uint8_t> exif;
    std::vector<SImageText> texts;

    // The TIFF-layout data after "Exif\0\0" (PNG's eXIf chunk); null when
    // there is none.
    const uint8_t* TiffData() const { return exif.size() > 6 ? exif.data() + 6 : nullptr; }
    size_t TiffSize() const { return exif.size() > 6 ? exif.size() - 6 : 0; }
    // The text of `key`, or an empty one.
    std::string Text(const std::string& key) const;
};

// The creator fields as texts: key 0, the picture's title, as "Title";
// key 3, the program that made it, as "Software"; key 4 as "Comment" and
// key 5, the long one, as "Description". Empty fields are left out.
std::vector<SImageText> CreatorTexts(const gwqvx_info& info);
