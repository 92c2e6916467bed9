// What the tests of the qvx tool share: bitmaps painted by a rule, a
// handle freed at the end of the scope, and a command run with its output
// captured.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dib.h"
#include "support/owned_block.h"

namespace qvxtest {

// The value of pixel (x, y), y = 0 the top row: a palette index below 24
// bits, 0xRRGGBB at 24 bits.
using PixelRule = std::function<uint32_t(uint32_t x, uint32_t y)>;

// A DIB made by CreateDIB (default palette of its depth; the grey ramp with
// `greyscale`) whose pixels follow `rule`.
HGLOBAL PaintedDib(uint32_t width, uint32_t height, uint32_t bitCount, bool greyscale,
                   const PixelRule& rule);

// Writes pixel (x, y) of a checked DIB view, as PaintedDib does.
void PutPixel(const SDibView& view, uint32_t x, uint32_t y, uint32_t value);

struct SCommandRun {
    int status;
    std::string out;
    std::string err;
};

using CommandFunction =
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>;

SCommandRun RunCommand(const CommandFunction& command, const std::vector<std::string>& args);

// The commands that can draw a progress bar, as CommandFunctions that draw
// none.
int Convert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int Thumbnail(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int Frame(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace qvxtest
