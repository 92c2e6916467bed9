// Mixing images with white through a plane.
#include "assembly/white_merge.h"

#include "assembly_test.h"
#include "blend/blend_tables.h"
#include "platform/decode_path.h"
#include "platform/thread_pool.h"

#include <utility>

namespace {

using assembly_test::BytesOf;
using assembly_test::MakeDib;
using assembly_test::PixelOf;
using assembly_test::SetPixel;
using Bytes = std::vector<uint8_t>;

// (p * a + 255 * (255 - a) + 128) / 255, worked out independently.
uint8_t Mixed(uint32_t p, uint32_t a) {
    return uint8_t((p * a + 255 * (255 - a) + 128) / 255);
}

class WhiteMergeTest : public assembly_test::TablesTest {
protected:
    // A plane of `width` x `height`, fully opaque except the listed values
    // along its top row.
    static HGLOBAL Plane(uint32_t width, uint32_t height, Bytes topRow) {
        HGLOBAL plane = MakeDib(width, height, 8, 1, 255, 255, 255);
        for (uint32_t x = 0; x < topRow.size(); ++x) {
            SetPixel(plane, x, 0, {topRow[x]});
        }
        return plane;
    }
};

TEST_F(WhiteMergeTest, GreyRampIndicesMixByTheFormula) {
    const Bytes alpha = {255, 0, 128, 100, 1};
    const Bytes grey = {10, 0, 0, 200, 77};
    HGLOBAL image = MakeDib(5, 2, 8, 1);
    for (uint32_t x = 0; x < 5; ++x) {
        SetPixel(image, x, 0, {grey[x]});
        SetPixel(image, x, 1, {grey[x]});
    }
    HGLOBAL plane = Plane(5, 2, alpha);
    MergeWithWhite(image, plane);
    for (uint32_t x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(PixelOf(image, x, 0), Bytes{Mixed(grey[x], alpha[x])});
        EXPECT_EQ(PixelOf(image, x, 1), Bytes{grey[x]}); // opaque row
    }
    EXPECT_EQ(PixelOf(image, 2, 0), Bytes{127});
    GlobalFree(image);
    GlobalFree(plane);
}

TEST_F(WhiteMergeTest, TheShiftsGiveEveryEntryOfTheTable) {
    for (uint32_t x = 0; x < kDiv255Entries; ++x) {
        ASSERT_EQ(Div255ByShifts(x), Div255Table[x]) << x;
    }
}

// Every (byte, alpha) pair on both paths, in rows of whole blocks of 16
// pixels (opaque, clear and mixed ones) and a rest: pixel x of row y holds
// x, x + 85 and x + 170 and its alpha is x + y, all modulo 256. On one
// thread and in bands on four.
TEST_F(WhiteMergeTest, EveryPairMixesByTheFormulaOnBothPaths) {
    constexpr uint32_t kWidth = 256 + 16 + 13;
    constexpr uint32_t kHeight = 256;
    SetPoolThreadsForTests(4);
    SetThreadedPixelsForTests(1);
    for (EDecodePath path : {EDecodePath::kReference, EDecodePath::kFast}) {
        for (const auto& [bits, threads] : {std::pair{24u, 1u}, {8u, 1u}, {24u, 4u}, {8u, 4u}}) {
            SCOPED_TRACE(::testing::Message() << (path == EDecodePath::kFast ? "fast" : "reference")
                                              << " path, " << bits << " bits, " << threads
                                              << " threads");
            const uint32_t bytes = bits / 8;
            HGLOBAL image = MakeDib(kWidth, kHeight, bits, bits == 8 ? 1 : 0);
            HGLOBAL plane = MakeDib(kWidth, kHeight, 8, 1);
            {
                CLockedDib target(image);
                CLockedDib cover(plane);
                for (uint32_t y = 0; y < kHeight; ++y) {
                    for (uint32_t x = 0; x < kWidth; ++x) {
                        for (uint32_t k = 0; k < bytes; ++k) {
                            target.View().Row(y)[x * bytes + k] = uint8_t(x + 85 * k);
                        }
                        // Row 0 has an opaque block at 255 .. 270, row 1
                        // a clear one at 256 .. 271.
                        cover.View().Row(y)[x] =
                            y < 2 && x >= 255 && x < 272 ? uint8_t(256 - y) : uint8_t(x + y);
                    }
                }
            }
            MergeWithWhite(image, plane, path, threads);
            {
                CLockedDib target(image);
                CLockedDib cover(plane);
                for (uint32_t y = 0; y < kHeight; ++y) {
                    for (uint32_t x = 0; x < kWidth; ++x) {
                        for (uint32_t k = 0; k < bytes; ++k) {
                            const uint8_t expected =
                                Mixed(uint8_t(x + 85 * k), cover.View().Row(y)[x]);
                            ASSERT_EQ(target.View().Row(y)[x * bytes + k], expected)
                                << "pixel " << x << ", " << y << " byte " << k;
                        }
                    }
                }
            }
            GlobalFree(image);
            GlobalFree(plane);
        }
    }
    SetPoolThreadsForTests(0);
    SetThreadedPixelsForTests(0);
}

TEST_F(WhiteMergeTest, TwentyFourBitMixesEachByte) {
    HGLOBAL image = MakeDib(3, 1, 24, 0, 30, 20, 10);
    HGLOBAL plane = Plane(3, 1, {255, 0, 128});
    MergeWithWhite(image, plane);
    EXPECT_EQ(PixelOf(image, 0, 0), (Bytes{10, 20, 30}));
    EXPECT_EQ(PixelOf(image, 1, 0), (Bytes{255, 255, 255}));
    EXPECT_EQ(PixelOf(image, 2, 0), (Bytes{Mixed(10, 128), Mixed(20, 128), Mixed(30, 128)}));
    GlobalFree(image);
    GlobalFree(plane);
}

// On a colour table the index byte is not a brightness: mixing it would
// turn a transparent red pixel (cube entry 30) into entry 255, which is
// black. The entry's colour is mixed instead and the nearest entry taken.
TEST_F(WhiteMergeTest, ColourPaletteMixesTheEntryColour) {
    HGLOBAL image = MakeDib(4, 1, 8, 0, 255, 0, 0);
    ASSERT_EQ(PixelOf(image, 0, 0), Bytes{30});
    HGLOBAL plane = Plane(4, 1, {0, 128, 255, 0});
    MergeWithWhite(image, plane);
    EXPECT_EQ(PixelOf(image, 0, 0), Bytes{215}); // white
    // (255, 127, 127) is nearest to cube (255, 102, 102): 36*2 + 6*5 + 2.
    EXPECT_EQ(PixelOf(image, 1, 0), Bytes{104});
    EXPECT_EQ(PixelOf(image, 2, 0), Bytes{30});
    EXPECT_EQ(PixelOf(image, 3, 0), Bytes{215});
    GlobalFree(image);
    GlobalFree(plane);
}

TEST_F(WhiteMergeTest, ColourPaletteWithoutTheCacheBlockGivesTheSameResult) {
    HGLOBAL image = MakeDib(2, 1, 8, 0, 255, 0, 0);
    HGLOBAL plane = Plane(2, 1, {0, 128});
    gwqvx::testing::FailNthGlobalAlloc(1);
    MergeWithWhite(image, plane);
    EXPECT_EQ(PixelOf(image, 0, 0), Bytes{215});
    EXPECT_EQ(PixelOf(image, 1, 0), Bytes{104});
    GlobalFree(image);
    GlobalFree(plane);
}

TEST_F(WhiteMergeTest, IndicesBeyondASmallTableStay) {
    HGLOBAL image = MakeDib(2, 1, 8);
    SDibHeader h = assembly_test::HeaderOf(image);
    h.biClrUsed = 16; // the table: the first 16 cube entries
    assembly_test::SetHeader(image, h);
    HGLOBAL plane = Plane(2, 1, {0, 0});
    SetPixel(image, 0, 0, {30});
    SetPixel(image, 1, 0, {1});
    MergeWithWhite(image, plane);
    EXPECT_EQ(PixelOf(image, 0, 0), Bytes{30});
    // Among the first 16 cube entries white is nearest to 15, (102, 0, 153).
    EXPECT_EQ(PixelOf(image, 1, 0), Bytes{15});
    GlobalFree(image);
    GlobalFree(plane);
}

TEST_F(WhiteMergeTest, OneAndFourBitImagesStay) {
    for (uint32_t bits : {1u, 4u}) {
        HGLOBAL image = MakeDib(4, 2, bits);
        HGLOBAL plane = Plane(4, 2, {0, 0, 0, 0});
        const Bytes before = BytesOf(image);
        MergeWithWhite(image, plane);
        EXPECT_EQ(BytesOf(image), before);
        GlobalFree(image);
        GlobalFree(plane);
    }
}

// The plane is top-aligned with the image; only the overlap is mixed.
TEST_F(WhiteMergeTest, PlanesOfAnotherSizeMixOnlyTheOverlap) {
    HGLOBAL image = MakeDib(4, 3, 24);
    HGLOBAL small = MakeDib(2, 2, 8, 1); // all 0: fully transparent
    MergeWithWhite(image, small);
    const Bytes white = {255, 255, 255}, black = {0, 0, 0};
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(PixelOf(image, x, y), (x < 2 && y < 2) ? white : black) << x << "," << y;
        }
    }
    HGLOBAL large = MakeDib(9, 7, 8, 1);
    MergeWithWhite(image, large);
    EXPECT_EQ(PixelOf(image, 3, 2), white);
    for (HGLOBAL h : {image, small, large}) {
        GlobalFree(h);
    }
}

TEST_F(WhiteMergeTest, MalformedBitmapsAreLeftAlone) {
    HGLOBAL plane = MakeDib(4, 4, 8, 1);
    auto unchanged = [&](void (*spoil)(SDibHeader&)) {
        HGLOBAL image = MakeDib(4, 4, 24);
        SDibHeader h = assembly_test::HeaderOf(image);
        spoil(h);
        assembly_test::SetHeader(image, h);
        const Bytes before = BytesOf(image);
        MergeWithWhite(image, plane);
        const bool same = BytesOf(image) == before;
        GlobalFree(image);
        return same;
    };
    EXPECT_TRUE(unchanged([](SDibHeader& h) { h.biSize = 4; }));
    EXPECT_TRUE(unchanged([](SDibHeader& h) { h.biBitCount = 32; }));
    EXPECT_TRUE(unchanged([](SDibHeader& h) { h.biHeight = 5; }));
    EXPECT_TRUE(unchanged([](SDibHeader& h) { h.biWidth = 1 << 20; }));
    EXPECT_TRUE(unchanged([](SDibHeader& h) { h.biHeight = -4; }));

    // A plane that is not one byte per pixel, or a block too small for a
    // header.
    HGLOBAL image = MakeDib(4, 4, 24);
    HGLOBAL wide = MakeDib(4, 4, 24);
    HGLOBAL tiny = assembly_test::NewBlock(8);
    const Bytes before = BytesOf(image);
    MergeWithWhite(image, wide);
    MergeWithWhite(image, tiny);
    MergeWithWhite(tiny, plane);
    MergeWithWhite(image, 0);
    EXPECT_EQ(BytesOf(image), before);
    for (HGLOBAL h : {plane, image, wide, tiny}) {
        GlobalFree(h);
    }
}

} // namespace
