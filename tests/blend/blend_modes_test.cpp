// Hand-computed results of single pixels, checked against the kernels and
// against the reference implementation the random-row tests rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blend_fixture.h"
#include "support/reference_kernels.h"

namespace {

using BlendModes = BlendTablesTest;

// One pixel's inputs and the exact bytes expected afterwards. canvas, layer and want hold one byte
// per channel, so their length has to match bytesPerPixel. A row that is absent differs from a row
// of 0: without a mask the layer paints in full, while a mask of 0 hides it.
struct SPixelCase {
    const char* what;
    int mode;
    int bytesPerPixel;
    std::vector<uint8_t> canvas; // grey level, or blue, green, red
    std::vector<uint8_t> layer;
    int coverage; // -1: no coverage row
    int mask;     // -1: no mask row
    int opacity;
    std::vector<uint8_t> want;
    int wantCoverage; // ignored without a coverage row
};

std::vector<uint8_t> Grey1(uint8_t v) {
    return {v};
}

std::vector<uint8_t> Grey3(uint8_t v) {
    return {v, v, v};
}

// Runs the case twice, first through the selected kernel and then through the reference, and holds
// both to the same hand-computed bytes. A wrong number in a case shows up in both passes, a fault
// in one implementation only in its own, and the suffix in the message tells which.
void ExpectCase(const SPixelCase& c) {
    const BlendRowKernel kernel = SelectBlendKernel(c.mode, c.bytesPerPixel);
    // The assertion returns from this helper only, so a missing kernel fails its own case and the
    // caller's loop goes on with the next.
    ASSERT_NE(kernel, nullptr) << c.what;
    for (int useReference = 0; useReference < 2; ++useReference) {
        // Built afresh for each pass because the pixel and its coverage change in place; sharing
        // one run would feed the kernel's result to the reference.
        CBlendRun run = OnePixel(c.bytesPerPixel, c.canvas, c.layer, c.coverage, c.mask, c.opacity);
        const SBlendRow row = run.Row();
        if (useReference) {
            reference::BlendRow(c.mode, c.bytesPerPixel, row);
        } else {
            kernel(&row);
        }
        const std::string who = std::string(c.what) + (useReference ? " (reference)" : "");
        EXPECT_EQ(run.dst, c.want) << who;
        if (c.coverage >= 0) {
            EXPECT_EQ(run.coverage[0], c.wantCoverage) << who;
        }
    }
}

// Coverage and mask are 255, so want is the mode's own result. Multiply gives 200 * 100 / 255 =
// 78. Overlay and hard light double after the division is rounded: 100 * 200 / 255 becomes 78,
// hence 156, and 155 * 55 / 255 becomes 33, hence 255 - 66 = 189. Burn is 255 - 155 * 255 / 200
// with the quotient cut to 197, hence 58. In the last case opacity scales the layer to 200 * 128 /
// 255 = 100 before the subtraction, which leaves 0.
TEST_F(BlendModes, SeparableModesUnmixedOverFullCoverage) {
    struct {
        const char* what;
        int mode;
        uint8_t d, s;
        int opacity;
        uint8_t want;
    } cases[] = {
        {"multiply", BlendMultiply, 200, 100, 255, 78},
        {"screen", BlendScreen, 100, 100, 255, 161},
        {"exclusion", BlendExclusion, 100, 200, 255, 143},
        {"overlay", BlendOverlay, 100, 200, 255, 156},
        {"hard light", BlendHardLight, 100, 200, 255, 189},
        {"soft light, light layer", BlendSoftLight, 100, 200, 255, 133},
        {"soft light, dark layer", BlendSoftLight, 100, 50, 255, 63},
        {"dodge", BlendDodge, 100, 200, 255, 255},
        {"dodge keeps black", BlendDodge, 0, 255, 255, 0},
        {"dodge by white", BlendDodge, 10, 255, 255, 255},
        {"burn", BlendBurn, 100, 200, 255, 58},
        {"burn keeps white", BlendBurn, 255, 0, 255, 255},
        {"burn by black", BlendBurn, 250, 0, 255, 0},
        {"difference", BlendDifference, 100, 200, 255, 100},
        {"difference halves the layer first", BlendDifference, 100, 200, 128, 0},
    };
    for (const auto& c : cases) {
        // A grey pixel must come out the same in every channel, so one expected number serves both
        // the one-byte and the three-byte kernel.
        ExpectCase(
            {c.what, c.mode, 1, Grey1(c.d), Grey1(c.s), 255, 255, c.opacity, Grey1(c.want), 255});
        ExpectCase(
            {c.what, c.mode, 3, Grey3(c.d), Grey3(c.s), 255, 255, c.opacity, Grey3(c.want), 255});
    }
}

// At coverage 0 the old canvas bytes must leave no trace: the layer colour arrives unscaled and
// the opacity of 100 goes into the coverage instead. Soft light, dodge and burn are not listed
// because they give other colours there, as PartialCoverageAndMask shows.
TEST_F(BlendModes, MixedModesPaintTheLayerOverAnEmptyCanvas) {
    const int modes[] = {BlendDarken,   BlendLighten,    BlendMultiply,  BlendScreen,
                         BlendOverlay,  BlendHardLight,  BlendExclusion, BlendDifference,
                         BlendHue,      BlendSaturation, BlendColor,     BlendNormal,
                         BlendLuminance};
    for (int mode : modes) {
        const std::string what = "mode " + std::to_string(mode);
        ExpectCase({what.c_str(), mode, 3, Rgb(90, 200, 10), Rgb(40, 160, 60), 0, 255, 100,
                    Rgb(40, 160, 60), 100});
    }
}

// Multiply under mask 128 starts from 200 * 100 / 255 = 78. Moving from 200 towards 78 by 128/255
// gives 139, and moving on from there by the same share gives 108. Normal takes a single step: 200
// towards 100 by 128/255 is 150. The last two cases paint nothing, so the coverage must stay at 10
// as well as the pixel at 200.
TEST_F(BlendModes, PartialCoverageAndMask) {
    const SPixelCase cases[] = {
        // The mask enters twice: 108, not 139.
        {"multiply under mask 128", BlendMultiply, 1, {200}, {100}, 255, 128, 255, {108}, 255},
        {"darken over cov 128", BlendDarken, 1, {200}, {100}, 128, 255, 255, {100}, 255},
        {"lighten over cov 128", BlendLighten, 1, {100}, {200}, 128, 255, 255, {200}, 255},
        {"soft light over cov 0, black", BlendSoftLight, 1, {77}, {0}, 0, 255, 255, {64}, 255},
        {"soft light over cov 0, mid", BlendSoftLight, 1, {77}, {128}, 0, 255, 255, {128}, 255},
        {"soft light over cov 0, white", BlendSoftLight, 1, {77}, {255}, 0, 255, 255, {179}, 255},
        {"dodge over cov 0", BlendDodge, 3, Grey3(90), Grey3(200), 0, 255, 100, Grey3(0), 100},
        {"burn over cov 0", BlendBurn, 3, Grey3(90), Grey3(20), 0, 255, 100, Grey3(255), 100},
        {"normal over cov 0", BlendNormal, 3, Rgb(1, 2, 3), Rgb(200, 100, 50), 0, 255, 128,
         Rgb(200, 100, 50), 128},
        {"normal over cov 255", BlendNormal, 3, Rgb(1, 2, 3), Rgb(200, 100, 50), 255, 255, 255,
         Rgb(200, 100, 50), 255},
        {"normal without a coverage row counts as covered",
         BlendNormal,
         1,
         {200},
         {100},
         -1,
         255,
         128,
         {150},
         0},
        {"normal without a mask row counts as opaque",
         BlendNormal,
         1,
         {200},
         {100},
         255,
         -1,
         255,
         {100},
         255},
        {"normal, opacity 0", BlendNormal, 1, {200}, {100}, 10, 255, 0, {200}, 10},
        {"multiply, mask 0", BlendMultiply, 1, {200}, {100}, 10, 0, 255, {200}, 10},
    };
    for (const auto& c : cases) {
        ExpectCase(c);
    }
}

// Expected values follow from the luminance weights 30, 59 and 11 percent. Rgb(40, 160, 60) weighs
// 12 + 94.4 + 6.6 = 113, so taking hue or saturation from a grey layer leaves 113 in every
// channel, and the red hue result 197, 77, 77 still weighs 113 and keeps the spread of 120. White
// at opacity 128 raises the luminance by (255 - 113) * 128 / 255 = 71, and that 71 is added to
// each channel.
TEST_F(BlendModes, ColourPropertyModes) {
    const SPixelCase cases[] = {
        {"colour", BlendColor, 3, Rgb(128, 128, 128), Rgb(255, 0, 0), 255, 255, 255,
         Rgb(255, 74, 74), 255},
        {"hue", BlendHue, 3, Rgb(40, 160, 60), Rgb(255, 0, 0), 255, 255, 255, Rgb(197, 77, 77),
         255},
        {"saturation from grey", BlendSaturation, 3, Rgb(40, 160, 60), Rgb(128, 128, 128), 255, 255,
         255, Rgb(113, 113, 113), 255},
        {"hue from grey", BlendHue, 3, Rgb(40, 160, 60), Rgb(128, 128, 128), 255, 255, 255,
         Rgb(113, 113, 113), 255},
        {"luminance, white", BlendLuminance, 3, Rgb(40, 160, 60), Rgb(255, 255, 255), 255, 255, 255,
         Rgb(255, 255, 255), 255},
        {"luminance, black", BlendLuminance, 3, Rgb(40, 160, 60), Rgb(0, 0, 0), 255, 255, 255,
         Rgb(0, 0, 0), 255},
        {"luminance, white at opacity 128", BlendLuminance, 3, Rgb(40, 160, 60), Rgb(255, 255, 255),
         255, 255, 128, Rgb(111, 231, 131), 255},
        {"luminance over cov 128", BlendLuminance, 3, Rgb(40, 160, 60), Rgb(200, 30, 30), 128, 255,
         255, Rgb(104, 79, 29), 255},
    };
    for (const auto& c : cases) {
        ExpectCase(c);
    }
}

// One zero in the layer's grey table must stop the whole pixel, even with coverage, mask and
// opacity at 255. Everything else in the record is set to let the pixel through, so nothing but
// that entry can hide it.
TEST_F(BlendModes, ZeroGreyRangeWeightHidesThePixel) {
    SBlendRanges ranges;
    ranges.count = 1;
    std::fill(std::begin(ranges.srcOff), std::end(ranges.srcOff), 1);
    std::fill(std::begin(ranges.dstOff), std::end(ranges.dstOff), 1);
    // sizeof counts bytes and serves as the element count here only because each weight is one
    // byte.
    std::fill(&ranges.srcWeight[0][0], &ranges.srcWeight[0][0] + sizeof(ranges.srcWeight), 255);
    std::fill(&ranges.dstWeight[0][0], &ranges.dstWeight[0][0] + sizeof(ranges.dstWeight), 255);
    // Clearing the off flag puts the grey table into use. The index has to equal the grey level of
    // the layer pixel, (6000 + 5900 + 550) / 100 = 124 in integer division; at another index the
    // zero would not be met and the layer would be painted.
    ranges.srcOff[0] = 0;
    ranges.srcWeight[0][(200 * 30 + 100 * 59 + 50 * 11) / 100] = 0;

    for (int mode : {BlendNormal, BlendMultiply, BlendDissolve, BlendLuminance}) {
        CBlendRun run = OnePixel(3, Rgb(1, 2, 3), Rgb(200, 100, 50), 255, 255, 255);
        run.ranges = &ranges;
        const SBlendRow row = run.Row();
        SelectBlendKernel(mode, 3)(&row);
        EXPECT_EQ(run.dst, Rgb(1, 2, 3)) << "mode " << mode;
    }
}

// Modes 3 and 6 work on colour and have no one-byte kernel, and 17 is the first number past the
// last mode. Only a low byte of 3 selects the three-byte table in these cases: 4 bytes per pixel
// gets the one-byte kernel.
TEST(BlendSelect, AnswersNoneWhereNoKernelExists) {
    struct {
        uint32_t mode, bytesPerPixel;
        BlendRowKernel want;
    } cases[] = {
        {3, 1, nullptr},
        {6, 1, nullptr},
        {17, 3, nullptr},
        {255, 3, nullptr},
        {3, 3, SelectBlendKernel(BlendHue, 3)},
        {0x103, 0x203, SelectBlendKernel(BlendHue, 3)}, // only the low bytes count
        {0, 4, SelectBlendKernel(BlendNormal, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectBlendKernel(c.mode, c.bytesPerPixel), c.want)
            << c.mode << ", " << c.bytesPerPixel;
    }
    for (uint32_t mode = 0; mode < kBlendModeCount; ++mode) {
        EXPECT_NE(SelectBlendKernel(mode, 3), nullptr) << mode;
        const bool colourMode = mode >= BlendHue && mode <= BlendLuminance;
        // Comparing the two conditions checks both directions: the colour modes must lack a
        // one-byte kernel, and the others must have one.
        EXPECT_EQ(SelectBlendKernel(mode, 1) == nullptr, colourMode) << mode;
        EXPECT_NE(SelectBlendKernel(mode, 1), SelectBlendKernel(mode, 3)) << mode;
    }
}

} // namespace
