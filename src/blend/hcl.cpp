#include "blend/hcl.h"

namespace {

constexpr int32_t kSector = 680;
constexpr int32_t kFull = 4080; // 255 * 16

int32_t Max3(int32_t a, int32_t b, int32_t c) {
    const int32_t ab = a > b ? a : b;
    return ab > c ? ab : c;
}

int32_t Min3(int32_t a, int32_t b, int32_t c) {
    const int32_t ab = a < b ? a : b;
    return ab < c ? ab : c;
}

// Red, green, blue at 16 units per byte step.
struct SChannels {
    int32_t c[3];
};

// The pure colour of a hue's sector: one channel at full chroma, one rising
// or falling with the hue, one at 0.
SChannels PureColour(int32_t sector, int32_t chroma, int32_t rise, int32_t fall) {
    switch (sector) {
    case 0:
        return {{chroma, rise, 0}};
    case 1:
        return {{fall, chroma, 0}};
    case 2:
        return {{0, chroma, rise}};
    case 3:
        return {{0, fall, chroma}};
    case 4:
        return {{rise, 0, chroma}};
    case 5:
        return {{chroma, 0, fall}};
    default:
        return {{0, 0, 0}};
    }
}

uint8_t ToByte(int32_t channel) {
    return static_cast<uint8_t>((channel + 8) >> 4);
}

} // namespace

SHcl RgbToHcl(uint32_t red, uint32_t green, uint32_t blue) {
    const int32_t r = static_cast<int32_t>(red * 16);
    const int32_t g = static_cast<int32_t>(green * 16);
    const int32_t b = static_cast<int32_t>(blue * 16);
    const int32_t mx = Max3(r, g, b);
    SHcl hcl;
    hcl.luminance = HclLuminance(red, green, blue);
    hcl.chroma = mx - Min3(r, g, b);
    // Red wins a tie with green or blue, green a tie with blue.
    if (hcl.chroma == 0) {
        hcl.hue = -1;
    } else if (r == mx) {
        hcl.hue = (g - b) * kSector / hcl.chroma + (blue > green ? 6 * kSector : 0);
    } else if (g == mx) {
        hcl.hue = (b - r) * kSector / hcl.chroma + 2 * kSector;
    } else {
        hcl.hue = (r - g) * kSector / hcl.chroma + 4 * kSector;
    }
    return hcl;
}

SRgb HclToRgb(int32_t hue, int32_t chroma, int32_t luminance) {
    if (chroma == 0 || hue < 0) {
        const uint8_t grey = ToByte(luminance);
        return {grey, grey, grey};
    }
    const int32_t sector = hue / kSector;
    const int32_t rem = hue % kSector;
    const int32_t fall = ((kSector - rem) * chroma) / kSector;
    const int32_t rise = (rem * chroma) / kSector;
    SChannels colour = PureColour(sector, chroma, rise, fall);
    int32_t(&c)[3] = colour.c;
    const int32_t pure = (c[0] * 300 + c[1] * 590 + c[2] * 110) / 1000;
    if (pure > luminance) {
        // Darken by scaling toward black.
        for (int32_t& channel : c) {
            channel = channel * luminance / pure;
        }
    } else {
        for (int32_t& channel : c) {
            channel += luminance - pure;
        }
        const int32_t m = Max3(c[0], c[1], c[2]);
        if (m > kFull) {
            // Pull toward grey around the luminance until the largest
            // channel lands on full strength.
            const int32_t span = kFull - luminance;
            const int32_t base = luminance - (span * luminance) / (m - luminance);
            for (int32_t& channel : c) {
                channel = (span * channel) / (m - luminance) + base;
            }
        }
    }
    return {ToByte(c[0]), ToByte(c[1]), ToByte(c[2])};
}
