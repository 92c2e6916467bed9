// What the blend tests share: the tables built around every test, and one
// row of pixels with its mask and coverage, each in a vector of exactly its
// size so that the sanitizer build catches any access past it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "blend/blend.h"
#include "blend/blend_tables.h"

class BlendTablesTest : public ::testing::Test {
protected:
    void SetUp() override { BuildBlendTables(); }
};

// One run: canvas, coverage, layer and mask rows of `count` pixels. An
// empty coverage or mask vector stands for a missing row.
struct CBlendRun {
    int bytesPerPixel = 3;
    std::vector<uint8_t> dst;
    std::vector<uint8_t> coverage;
    std::vector<uint8_t> src;
    std::vector<uint8_t> mask;
    int32_t opacity = 255;
    const SBlendRanges* ranges = nullptr;
    int32_t srcX = 0;
    int32_t srcY = 0;
    uint8_t keepCoverage = 0;

    SBlendRow Row(int32_t count) {
        SBlendRow row = {};
        row.size = sizeof(SBlendRow);
        row.dst = dst.empty() ? nullptr : dst.data();
        row.dstCoverage = coverage.empty() ? nullptr : coverage.data();
        row.src = src.empty() ? nullptr : src.data();
        row.mask = mask.empty() ? nullptr : mask.data();
        row.count = count;
        row.opacity = opacity;
        row.ranges = ranges;
        row.srcX = srcX;
        row.srcY = srcY;
        row.keepCoverage = keepCoverage;
        row.xStep = 1;
        return row;
    }
    SBlendRow Row() { return Row(static_cast<int32_t>(src.size() / bytesPerPixel)); }
};

// A 3-byte pixel from red, green, blue, stored blue first.
inline std::vector<uint8_t> Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return {blue, green, red};
}

inline std::vector<uint8_t> RgbOf(const std::vector<uint8_t>& pixel) {
    return {pixel[2], pixel[1], pixel[0]};
}

// One pixel of every field; mask and coverage as given (-1: no row).
inline CBlendRun OnePixel(int bytesPerPixel, std::vector<uint8_t> canvas,
                          std::vector<uint8_t> layer, int coverage, int mask, int opacity) {
    CBlendRun run;
    run.bytesPerPixel = bytesPerPixel;
    run.dst = std::move(canvas);
    run.src = std::move(layer);
    if (coverage >= 0) {
        run.coverage = {static_cast<uint8_t>(coverage)};
    }
    if (mask >= 0) {
        run.mask = {static_cast<uint8_t>(mask)};
    }
    run.opacity = opacity;
    return run;
}
