// PNG files from DIBs, through libpng.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "tools/qvx/image_metadata.h"
#include "tools/qvx/library.h"

// How the pixels are laid out in the file.
enum class EPngLayout { kPalette, kGrey, kRgb, kGreyAlpha, kRgbAlpha };

// The deflate level of PNG files. The encoding takes most of a
// conversion's time, and at zlib's default level (6) with libpng's
// adaptive choice of row filters it takes ten times the decoding's; level
// 1 with the Sub and Up filters alone is about nine times faster for files
// about an eighth larger (make bench, convert_bench).
constexpr int kPngDeflateLevel = 1;

struct SPngSource {
    const SDibView* image = nullptr;
    // An 8-bit plane of the image's size whose bytes are the opacity
    // (255 opaque), or null.
    const SDibView* alpha = nullptr;
    // The image is an 8-bit plane: its bytes are grey levels, whatever its
    // colour table says.
    bool plane = false;
    // EXIF data and texts to carry, or null.
    const SImageMetadata* metadata = nullptr;
    // Told after each row how many of the image's rows are written.
    std::function<void(uint32_t done, uint32_t total)> rowsWritten;
    // zlib's level for PNG files, 0 to 9; at 6 and above every row filter
    // is tried, below only Sub and Up.
    int deflateLevel = kPngDeflateLevel;
};

// Without alpha: a grey PNG for a plane or an 8-bit image with the
// identity grey ramp, a palette PNG of the DIB's depth for other images of
// 1, 4 or 8 bits, RGB for 24 bits. With alpha: grey and alpha for the grey
// cases, RGBA for the others (a palette cannot give each pixel its own
// opacity).
EPngLayout ChoosePngLayout(const SPngSource& source);

// "palette", "grey", "RGB", "grey and alpha", "RGBA".
const char* PngLayoutName(EPngLayout layout);

// Writes `source` to `file` in the layout ChoosePngLayout gives, with the
// resolution as pHYs when biXPelsPerMeter is set, the metadata's place on
// the canvas as oFFs (pixels), its EXIF data as one eXIf chunk and its
// texts as tEXt chunks (iTXt for texts beyond
// ASCII that are UTF-8). A palette holds 2^depth
// entries: the DIB's colour table, black where it has fewer, so that every
// index a pixel can hold names an entry. False with the reason when libpng
// fails, the file cannot be written, the alpha plane does not fit or the
// image has no pixels (0 wide or 0 high).
bool WritePng(const SPngSource& source, std::FILE* file, std::string* problem);
