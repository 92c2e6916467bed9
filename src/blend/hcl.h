// Hue, chroma and luminance in fixed point, 16 units per byte step.
//
// hue: -1 for a grey pixel, else 0..4079 on a circle of six 680-unit
// sectors (red 0, yellow 680, green 1360, cyan 2040, blue 2720, magenta
// 3400); chroma: (largest - smallest channel) * 16; luminance: 0.30 red +
// 0.59 green + 0.11 blue, at the same scale.
#pragma once

#include <cstdint>

struct SHcl {
    int32_t hue;
    int32_t chroma;
    int32_t luminance;
};

struct SRgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

SHcl RgbToHcl(uint32_t red, uint32_t green, uint32_t blue);

// Rebuilds a colour; a luminance the pure colour cannot reach is clipped
// toward grey so that the largest channel ends at full strength.
SRgb HclToRgb(int32_t hue, int32_t chroma, int32_t luminance);

// The chroma and the luminance RgbToHcl gives, without the hue (which costs
// a division).
inline int32_t HclChroma(uint32_t red, uint32_t green, uint32_t blue) {
    const uint32_t mx = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const uint32_t mn = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    return static_cast<int32_t>((mx - mn) * 16);
}

inline int32_t HclLuminance(uint32_t red, uint32_t green, uint32_t blue) {
    return static_cast<int32_t>((red * 16 * 300 + green * 16 * 590 + blue * 16 * 110) / 1000);
}
