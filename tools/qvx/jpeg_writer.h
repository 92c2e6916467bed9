// JPEG files from DIBs, through libjpeg-turbo.
#pragma once

#include <cstdio>
#include <string>

#include "tools/qvx/png_writer.h"

constexpr int kJpegDefaultQuality = 90;

// Writes the image of `source` (its alpha plane, which JPEG cannot hold,
// is not taken) to `file` at `quality` (1 to 100): grey for a grey image
// or plane, YCbCr colour otherwise, with the resolution in the JFIF header
// when biXPelsPerMeter is set, the metadata's EXIF data as an APP1
// segment when it fits in one (64 KiB), and each creator text as a comment
// segment ("Title: ..."). False with the reason on failure.
bool WriteJpeg(const SPngSource& source, int quality, std::FILE* file, std::string* problem);
