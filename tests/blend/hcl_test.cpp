/*
 * Checks the conversion between RGB and hue, chroma and luminance, first on colours with known
 * values, then on a grid against a separate reference version. Rebuilding is tried both with a
 * colour's own luminance, which must give the colour back, and with a foreign one.
 */
#include <gtest/gtest.h>

#include "blend/hcl.h"
#include "support/reference_kernels.h"

namespace {

// Chroma and luminance count sixteenths of a colour step, so full chroma is 255 * 16 = 4080; a
// sixth of the hue circle is 680. For (10, 200, 100) chroma is 190 * 16 = 3040 and hue is 1360 +
// 680 * 90 / 190 = 1682. Grey has no hue and gets -1.
TEST(Hcl, SplitsAndRebuildsTheSampleColours) {
    struct {
        int red, green, blue;
        SHcl want;
    } cases[] = {
        {255, 0, 0, {0, 4080, 1224}},       {0, 255, 0, {1360, 4080, 2407}},
        {0, 0, 255, {2720, 4080, 448}},     {255, 255, 0, {680, 4080, 3631}},
        {255, 0, 255, {3400, 4080, 1672}},  {128, 128, 128, {-1, 0, 2048}},
        {10, 200, 100, {1682, 3040, 2112}}, {200, 10, 100, {3758, 3040, 1230}},
    };
    for (const auto& c : cases) {
        const SHcl hcl = RgbToHcl(c.red, c.green, c.blue);
        EXPECT_EQ(hcl.hue, c.want.hue) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(hcl.chroma, c.want.chroma) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(hcl.luminance, c.want.luminance) << c.red << "," << c.green << "," << c.blue;
        const SRgb back = HclToRgb(hcl.hue, hcl.chroma, hcl.luminance);
        EXPECT_EQ(back.red, c.red);
        EXPECT_EQ(back.green, c.green);
        EXPECT_EQ(back.blue, c.blue);
    }
}

TEST(Hcl, LuminanceAboveThePureColourIsClippedTowardGrey) {
    // Pure red has luminance 1224; raising it to 2048 adds 824 to each channel and puts red at
    // 4904, past 4080. Scaling the distances from 2048 by 2032/2856 brings red to 4080 and green
    // to about 1177, which is 74 in whole steps.
    const SRgb rgb = HclToRgb(0, 4080, 2048);
    EXPECT_EQ(rgb.red, 255);
    EXPECT_EQ(rgb.green, 74);
    EXPECT_EQ(rgb.blue, 74);
}

// Every split of a colour grid, and every rebuild from its split with the
// luminance of another colour, as the reference computes them.
TEST(Hcl, AgreesWithTheReferenceOnAColourGrid) {
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 7) {
                const SHcl hcl = RgbToHcl(r, g, b);
                const reference::SHcl want = reference::RgbToHcl(r, g, b);
                ASSERT_EQ(hcl.hue, want.hue) << r << "," << g << "," << b;
                ASSERT_EQ(hcl.chroma, want.chroma) << r << "," << g << "," << b;
                ASSERT_EQ(hcl.luminance, want.luminance) << r << "," << g << "," << b;
                // Gives a luminance from 0 to 4080 unrelated to the colour's own: (255, 255, 252)
                // sums to 9384 and gets 1222.
                const int luminance = (r * 7 + g * 13 + b * 17) % 4081;
                const SRgb rgb = HclToRgb(hcl.hue, hcl.chroma, luminance);
                int wantRgb[3];
                reference::HclToRgb({want.hue, want.chroma, luminance}, wantRgb);
                ASSERT_EQ(rgb.red, wantRgb[0]) << r << "," << g << "," << b << " L " << luminance;
                ASSERT_EQ(rgb.green, wantRgb[1]) << r << "," << g << "," << b << " L " << luminance;
                ASSERT_EQ(rgb.blue, wantRgb[2]) << r << "," << g << "," << b << " L " << luminance;
            }
        }
    }
}

} // namespace
