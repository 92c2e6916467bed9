// PNG and JPEG files made and read in the tests of the qvx tool, through
// libpng and libjpeg directly, so that what the tool writes is checked by
// another reader and what it decodes comes from another writer.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace qvxtest {

// A PNG file as it stands: header fields, palette, pHYs and the rows with
// samples of below 8 bits unpacked to one byte each (no other change).
struct SPngFile {
    bool read = false;
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<std::array<uint8_t, 3>> palette; // red, green, blue
    bool hasPhys = false;
    uint32_t physX = 0;
    uint32_t physY = 0;
    int physUnit = -1;
    std::vector<std::vector<uint8_t>> rows; // top row first

    // Samples per pixel of the colour type.
    uint32_t Channels() const;
    // Sample `c` of pixel (x, y); 16-bit samples are not read.
    uint8_t Sample(uint32_t x, uint32_t y, uint32_t c) const { return rows[y][x * Channels() + c]; }
    // The pixel's red, green and blue, through the palette or from grey.
    std::array<uint8_t, 3> Colour(uint32_t x, uint32_t y) const;
};

SPngFile ReadPngBytes(const std::vector<uint8_t>& bytes);

// Expects the file to have the DIB's size and each pixel its colour.
void ExpectSamePixels(const SPngFile& png, HGLOBAL dib);

// A PNG stream of the given layout. `samples` holds every row, top first,
// packed as the PNG stores it (rows of ceil(width x bits x channels / 8)
// bytes; 16-bit samples big-endian).
struct SPngSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    int colourType = 2;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> transparency; // tRNS of a palette image
    std::vector<uint8_t> samples;
};
std::vector<uint8_t> EncodePng(const SPngSpec& spec);

// How a JPEG stream is laid out: baseline, progressive by libjpeg's usual
// script (ten scans or so), or progressive with one scan for the DC
// coefficients and one per AC coefficient and component (1 + 63 x
// components scans).
enum class EJpegScans { kBaseline, kProgressive, kOneScanPerCoefficient };

// A JPEG stream of `components` (1 grey, 3 RGB, 4 CMYK) samples per pixel,
// rows top first.
std::vector<uint8_t> EncodeJpeg(uint32_t width, uint32_t height, int components,
                                const std::vector<uint8_t>& samples, int quality = 95,
                                EJpegScans scans = EJpegScans::kBaseline);

// What a writer of open files puts into a file, read back.
std::vector<uint8_t> CaptureFile(const std::function<bool(std::FILE*)>& write);

} // namespace qvxtest
