// TIFF files from DIBs, through libtiff.
#pragma once

#include <cstdio>
#include <string>

#include "tools/qvx/png_writer.h"

// Writes `source` to `file` as one deflate-compressed TIFF image of 8-bit
// samples: grey or RGB, with the alpha plane as an unassociated alpha
// sample when there is one; the resolution when biXPelsPerMeter is set;
// the metadata's "Title" as ImageDescription, "Software" as Software and
// its EXIF data as an EXIF directory (the tags libtiff knows). The file is
// made in memory, since libtiff seeks while it writes and `file` may be a
// pipe. False with the reason on failure.
bool WriteTiff(const SPngSource& source, std::FILE* file, std::string* problem);
