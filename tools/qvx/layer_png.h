// PNG files of a layer's placed pixels (RGBA) or of its mask (grey), made
// with the tool's PNG writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/qvx/layer_pixels.h"
#include "tools/qvx/png_writer.h"

// Writes `pixels` (RGBA or grey, at least one pixel) as an RGBA or a grey
// PNG to `file`; false with the reason.
bool WritePixelsPng(const SPlacedPixels& pixels, int deflateLevel, std::FILE* file,
                    std::string* problem);

