// The tags of the EXIF directory that came with EXIF 2.3 and 2.31
// (LensModel, OffsetTime, BodySerialNumber...), which the library's parsed
// tree has no place for: they are read from the EXIF field's bytes by
// libexif.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/qvx/exif_json.h"

// Those of the EXIF directory of the field, named as `names` asks, (the "Exif\0\0" and TIFF-layout
// bytes), in the order stored; none when there are none or the bytes are
// not EXIF data libexif reads.
std::vector<SJsonTag> NewerExifTags(const std::vector<uint8_t>& field, EExifNames names);
