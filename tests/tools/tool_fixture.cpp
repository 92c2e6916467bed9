/*
 * Paints test bitmaps pixel by pixel and runs the tool's commands on string streams. PaintedDib
 * creates a DIB, locks it and passes each value of the rule to PutPixel, which packs it for the
 * bitmap's depth. RunCommand calls a command in the same process and returns its status with the
 * text of both streams, so tests can compare output exactly. The three wrappers at the end give
 * commands the signature RunCommand takes.
 */
#include "tool_fixture.h"

#include "tools/qvx/cmd_convert.h"
#include "tools/qvx/cmd_frame.h"
#include "tools/qvx/cmd_thumbnail.h"

namespace qvxtest {

void PutPixel(const SDibView& view, uint32_t x, uint32_t y, uint32_t value) {
    uint8_t* byte = view.Pixel(x, y);
    switch (view.bitCount) {
    case 1: {
        // The leftmost pixel is the highest bit: x = 2 gives 0x20. The other seven pixels of the
        // byte are kept.
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        *byte = uint8_t(value ? *byte | bit : *byte & ~bit);
        break;
    }
    // Even columns use the high half of the byte, odd ones the low half; the neighbour's half is
    // kept.
    case 4:
        *byte = (x & 1) ? uint8_t((*byte & 0xF0) | (value & 15))
                        : uint8_t((*byte & 0x0F) | ((value & 15) << 4));
        break;
    case 8:
        *byte = uint8_t(value);
        break;
    default:
        // Lowest byte first, so 0xRRGGBB is stored as blue, green, red.
        byte[0] = uint8_t(value);
        byte[1] = uint8_t(value >> 8);
        byte[2] = uint8_t(value >> 16);
        break;
    }
}

HGLOBAL PaintedDib(uint32_t width, uint32_t height, uint32_t bitCount, bool greyscale,
                   const PixelRule& rule) {
    HGLOBAL dib = 0;
    if (CreateDIB(&dib, width, height, bitCount, greyscale ? 1 : 0, 0, 0, 0, nullptr) != ERR_NONE) {
        return 0;
    }
    CLockedDib locked(dib);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            PutPixel(locked.View(), x, y, rule(x, y));
        }
    }
    // The lock ends with this scope, while the handle goes to the caller, who has to free it.
    return dib;
}

SCommandRun RunCommand(const CommandFunction& command, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = command(args, out, err);
    return {status, out.str(), err.str()};
}

int Convert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunConvert(args, out, err);
}

int Thumbnail(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunThumbnail(args, out, err);
}

int Frame(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunFrame(args, out, err);
}

} // namespace qvxtest
