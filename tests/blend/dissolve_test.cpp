/*
 * Runs the dissolve kernel over rows of eight identical pixels and checks which of them take the
 * layer's colour. Since the pixels are alike, a difference between them can only come from their
 * position. Each run is built, adjusted, turned into a row with Row() and handed to the kernel,
 * whose results are then read from the run's own buffers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "blend_fixture.h"

namespace {

using Dissolve = BlendTablesTest;

// Eight grey pixels: canvas 10, layer 200, coverage 100, mask 255.
CBlendRun EightPixels(int bytesPerPixel, int opacity) {
    CBlendRun run;
    run.bytesPerPixel = bytesPerPixel;
    run.dst.assign(8 * bytesPerPixel, 10);
    run.src.assign(8 * bytesPerPixel, 200);
    run.coverage.assign(8, 100);
    run.mask.assign(8, 255);
    run.opacity = opacity;
    return run;
}

// Which of the pixels took the layer's value.
std::vector<bool> Replaced(const CBlendRun& run) {
    std::vector<bool> replaced;
    // One step per pixel: 24 bytes at three per pixel still give eight answers, each read from the
    // pixel's first byte.
    for (size_t i = 0; i < run.dst.size(); i += run.bytesPerPixel) {
        replaced.push_back(run.dst[i] == 200);
    }
    return replaced;
}

TEST_F(Dissolve, ThresholdsDecideEachPixel) {
    const std::vector<bool> none(8, false);
    const std::vector<bool> all(8, true);
    // Row 0 begins 41, 179, 238, 84, 119, 230, 48, 148; row 1 begins
    // 221, 114, 172, 134, 177, 134.
    const std::vector<bool> alpha128 = {true, false, false, true, true, false, true, false};
    // A pixel is replaced when its threshold is below the alpha: in row 1 only 114 is under 128,
    // so only the second pixel changes.
    const std::vector<bool> alpha128Row1 = {false, true, false, false, false, false};
    struct {
        const char* what;
        int opacity;
        int32_t srcX, srcY;
        std::vector<bool> want;
    } cases[] = {
        {"opaque", 255, 0, 0, all},
        {"alpha 128", 128, 0, 0, alpha128},
        {"alpha 1", 1, 0, 0, none},
        {"opacity 0", 0, 0, 0, none},
        {"row 129 is row 1", 128, 0, 129, alpha128Row1},
        {"column 130 is column 2", 128, 130, 0, {false, true, true, false, true, false}},
    };
    for (int bytesPerPixel : {1, 3}) {
        for (const auto& c : cases) {
            CBlendRun run = EightPixels(bytesPerPixel, c.opacity);
            run.srcX = c.srcX;
            run.srcY = c.srcY;
            const SBlendRow row = run.Row();
            SelectBlendKernel(BlendDissolve, bytesPerPixel)(&row);
            std::vector<bool> got = Replaced(run);
            // The row 129 and column 130 cases list six pixels, so the eight answers are cut to
            // that length before comparing.
            got.resize(c.want.size());
            EXPECT_EQ(got, c.want) << c.what << ", " << bytesPerPixel << " bytes";
            for (size_t i = 0; i < c.want.size(); ++i) {
                // A replaced pixel is fully covered, whatever its alpha.
                EXPECT_EQ(run.coverage[i], c.want[i] ? 255 : 100) << c.what << " pixel " << i;
            }
        }
    }
}

TEST_F(Dissolve, KeepCoverageChangesColourOnly) {
    CBlendRun run = EightPixels(3, 255);
    // Without this flag the opaque run would end with coverage 255, as the test above expects.
    run.keepCoverage = 1;
    const SBlendRow row = run.Row();
    SelectBlendKernel(BlendDissolve, 3)(&row);
    EXPECT_EQ(run.dst, std::vector<uint8_t>(24, 200));
    EXPECT_EQ(run.coverage, std::vector<uint8_t>(8, 100));
}

} // namespace
