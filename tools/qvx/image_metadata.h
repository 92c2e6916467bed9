// What an output image file carries besides its pixels: the QVX file's
// EXIF data, its creator texts under the keys that viewers show, the unit
// of its resolution and the layer's place on the canvas.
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
    // The QVX file's resolution as it states it, when its unit is the inch
    // or the centimetre (GWQVX_UNIT_*; 0 for none): formats that keep a unit
    // keep this one, and the value itself where the bitmap's pixels per
    // metre come from it.
    uint32_t resolutionUnit = 0;
    double resolution = 0.0;
    // A frame's top-left pixel on the canvas, when `placed`.
    bool placed = false;
    int32_t left = 0;
    int32_t top = 0;

    // The TIFF-layout data after "Exif\0\0" (PNG's eXIf chunk); null when
    // there is none.
    const uint8_t* TiffData() const { return exif.size() > 6 ? exif.data() + 6 : nullptr; }
    size_t TiffSize() const { return exif.size() > 6 ? exif.size() - 6 : 0; }
    // The text of `key`, or an empty one.
    std::string Text(const std::string& key) const;
};

// The resolution an image file states for `image`: pixels per inch or per
// centimetre along each axis.
struct SImageResolution {
    bool set = false;  // the bitmap has a resolution (biXPelsPerMeter above 0)
    bool inch = false; // else per centimetre
    double x = 0.0;
    double y = 0.0;
};

// The bitmap's pixels per metre in the QVX file's unit (the centimetre
// when it states neither), given as the file states it where the bitmap's
// resolution is the file's.
SImageResolution ResolutionOf(const SDibView& image, const SImageMetadata* metadata);

// The creator fields as texts: key 0, the picture's title, as "Title";
// key 3, the program that made it, as "Software"; key 4 as "Comment" and
// key 5, the long one, as "Description". Empty fields are left out.
std::vector<SImageText> CreatorTexts(const gwqvx_info& info);
