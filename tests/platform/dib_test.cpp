// Output bitmaps: layout, default palettes, fill, palette copy, resolution
// and grey normalisation.
#include <cmath>

#include "assembly/assembly_test.h"

namespace {

using assembly_test::BytesOf;
using assembly_test::EntryOf;
using assembly_test::HeaderOf;
using assembly_test::MakeDib;
using assembly_test::NewBlock;
using assembly_test::PixelOf;
using assembly_test::SetEntry;
using assembly_test::SetPixel;
using Bytes = std::vector<uint8_t>;

// Checks bitmaps by the bytes they hold. The tests build blocks with MakeDib or CreateDIB, run a
// call on them, read back header, palette entries, pixels or the whole block, and compare with
// values worked out by hand. The layout they rely on is a 40-byte header, then four bytes per
// palette entry, then rows padded to a multiple of four bytes. Refusals are tested as carefully as
// successes: a refused call must leave its output or bitmap as it was, and a failed creation must
// leave no block alive. Blocks that were made are freed by the test that made them.
class DibTest : public assembly_test::LeakCheckedTest {};

TEST_F(DibTest, HeaderAndBlockSizeFollowTheDepth) {
    struct Case {
        uint32_t bits;
        uint32_t colours;
        uint32_t stride; // for 10 pixels
    };
    // Strides round up to four bytes. Ten pixels take 2 bytes at 1 bit, 5 at 4 bits, 10 at 8 bits
    // and 30 at 24 bits, giving 4, 8, 12 and 32.
    for (const Case& c : {Case{1, 2, 4}, Case{4, 16, 8}, Case{8, 256, 12}, Case{24, 0, 32}}) {
        SCOPED_TRACE(c.bits);
        HGLOBAL dib = MakeDib(10, 3, c.bits);
        const SDibHeader h = HeaderOf(dib);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 10);
        EXPECT_EQ(h.biHeight, 3);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biSizeImage, c.stride * 3);
        EXPECT_EQ(h.biXPelsPerMeter, 0);
        EXPECT_EQ(h.biYPelsPerMeter, 0);
        EXPECT_EQ(h.biClrUsed, c.colours);
        EXPECT_EQ(h.biClrImportant, c.colours);
        // At 8 bits this is 40 + 1024 + 36 = 1100 bytes; at 24 bits there is no palette, so 40 +
        // 96 = 136.
        EXPECT_EQ(GlobalSize(dib), 40 + 4 * c.colours + c.stride * 3);
        GlobalFree(dib);
    }
}

// Entries are compared as stored: blue, green, red, then a fourth byte. Entry 1 of the 4-bit table
// is therefore red although its 128 comes third.
TEST_F(DibTest, DefaultPalettes) {
    HGLOBAL one = MakeDib(1, 1, 1);
    EXPECT_EQ(EntryOf(one, 0), (Bytes{0, 0, 0, 0}));
    // The white of the 1-bit table has 255 in its fourth byte too, unlike the white entries of the
    // 4-bit and 8-bit tables below.
    EXPECT_EQ(EntryOf(one, 1), (Bytes{255, 255, 255, 255}));

    HGLOBAL four = MakeDib(1, 1, 4);
    EXPECT_EQ(EntryOf(four, 1), (Bytes{0, 0, 128, 0}));      // dark red
    EXPECT_EQ(EntryOf(four, 7), (Bytes{192, 192, 192, 0}));  // light grey
    EXPECT_EQ(EntryOf(four, 12), (Bytes{255, 0, 0, 0}));     // blue
    EXPECT_EQ(EntryOf(four, 14), (Bytes{255, 255, 0, 0}));   // cyan
    EXPECT_EQ(EntryOf(four, 15), (Bytes{255, 255, 255, 0})); // white

    // Cube index 36 g + 6 r + b: green level 1, red 2, blue 3 is entry 51.
    HGLOBAL cube = MakeDib(1, 1, 8);
    // 36 * 1 + 6 * 2 + 3 = 51. Levels are 51 apart, so blue is 3 * 51 = 153, green 51 and red 102.
    EXPECT_EQ(EntryOf(cube, 51), (Bytes{153, 51, 102, 0}));
    // The last cube colour is 36 * 5 + 6 * 5 + 5 = 215; the 40 entries after it, 216 to 255,
    // belong to no cube colour and the two sampled ends are black.
    EXPECT_EQ(EntryOf(cube, 215), (Bytes{255, 255, 255, 0}));
    EXPECT_EQ(EntryOf(cube, 216), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(EntryOf(cube, 255), (Bytes{0, 0, 0, 0}));

    // Greyscale wins over a given palette.
    uint8_t palette[1024] = {};
    // The given palette is all zeros, so had it been used, entries 1, 128 and 255 would read black
    // instead of their own index.
    HGLOBAL grey = MakeDib(1, 1, 8, /*greyscale=*/1, 0, 0, 0, palette);
    for (uint32_t i : {0u, 1u, 128u, 255u}) {
        EXPECT_EQ(EntryOf(grey, i), (Bytes{uint8_t(i), uint8_t(i), uint8_t(i), 0}));
    }
    for (HGLOBAL h : {one, four, cube, grey}) {
        GlobalFree(h);
    }
}

TEST_F(DibTest, GivenPaletteReplacesTheDefault) {
    uint8_t palette[16 * 4];
    for (uint32_t i = 0; i < sizeof palette; ++i) {
        palette[i] = uint8_t(i);
    }
    // The bytes are copied as they stand, the fourth of each entry included: entry 15 starts at
    // byte 15 * 4 = 60.
    HGLOBAL dib = MakeDib(1, 1, 4, 0, 0, 0, 0, palette);
    EXPECT_EQ(EntryOf(dib, 0), (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(EntryOf(dib, 15), (Bytes{60, 61, 62, 63}));
    GlobalFree(dib);
}

TEST_F(DibTest, FillUsesTheNearestEntryOverWholeRows) {
    struct Case {
        const char* name;
        uint32_t bits;
        uint8_t greyscale, red, green, blue;
        uint8_t everyByte; // every byte of every row, padding included
    };
    // The expected byte is the nearest index repeated across the byte. At 4 bits, index 9 fills
    // both nibbles as 0x99; at 1 bit, index 1 sets all eight bits. In the cube, 250 is nearer to
    // 255 than to 204, so all three levels are 5 and the index is 215.
    const Case cases[] = {
        {"1-bit near white", 1, 0, 200, 200, 200, 0xFF},
        {"1-bit near black", 1, 0, 50, 60, 70, 0x00},
        {"4-bit red is entry 9 in both nibbles", 4, 0, 250, 10, 0, 0x99},
        {"cube (250,250,250) is entry 215", 8, 0, 250, 250, 250, 215},
        {"grey ramp", 8, 1, 100, 100, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Five pixels leave padding at every depth here: 1 byte used of 4 at 1 bit, 3 of 4 at 4
        // bits, 5 of 8 at 8 bits. The comparison therefore covers padding as well as pixels.
        HGLOBAL dib = MakeDib(5, 2, c.bits, c.greyscale, c.red, c.green, c.blue);
        const SDibHeader h = HeaderOf(dib);
        const Bytes all = BytesOf(dib);
        // Rows start behind the palette, whose length varies with the depth: offset 48 at 1 bit,
        // 104 at 4 bits and 1064 at 8 bits.
        const Bytes rows(all.begin() + 40 + 4 * h.biClrUsed, all.end());
        EXPECT_EQ(rows, Bytes(h.biSizeImage, c.everyByte));
        GlobalFree(dib);
    }
}

TEST_F(DibTest, TwentyFourBitFillIsBlueGreenRedWithZeroPadding) {
    // Only red is set, to 1, so the position of the 1 shows the byte order. Three pixels take 9
    // bytes, padded to 12, which puts the second row at 40 + 12 = 52.
    HGLOBAL dib = MakeDib(3, 2, 24, 0, 1, 0, 0);
    const Bytes all = BytesOf(dib);
    const Bytes row = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(Bytes(all.begin() + 40, all.begin() + 52), row);
    EXPECT_EQ(Bytes(all.begin() + 52, all.end()), row);
    GlobalFree(dib);

    HGLOBAL black = MakeDib(3, 2, 24);
    const Bytes blackBytes = BytesOf(black);
    EXPECT_EQ(Bytes(blackBytes.begin() + 40, blackBytes.end()), Bytes(24, 0));
    GlobalFree(black);
}

TEST_F(DibTest, SizesAreSixteenBit) {
    HGLOBAL dib = 0;
    // Only the low 16 bits of a size count: 65536 becomes 0 and is refused as an empty size, while
    // 65537 below becomes 1 and succeeds.
    EXPECT_EQ(CreateDIB(&dib, 65536, 1, 8, 0, 0, 0, 0, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(CreateDIB(&dib, 1, 65536, 8, 0, 0, 0, 0, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(dib, 0u);
    ASSERT_EQ(CreateDIB(&dib, 65537, 2, 8, 0, 0, 0, 0, nullptr), ERR_NONE);
    EXPECT_EQ(HeaderOf(dib).biWidth, 1);
    EXPECT_EQ(HeaderOf(dib).biHeight, 2);
    GlobalFree(dib);
}

TEST_F(DibTest, RefusedArgumentsLeaveTheOutputAlone) {
    struct Case {
        uint32_t width, height, bits;
        uint8_t greyscale;
    };
    // The refused groups are a zero width or height, depths other than 1, 4, 8 and 24, and
    // greyscale at a depth other than 8.
    const Case cases[] = {{0, 1, 8, 0},  {1, 0, 8, 0},  {1, 1, 0, 0}, {1, 1, 2, 0},
                          {1, 1, 16, 0}, {1, 1, 32, 0}, {1, 1, 4, 1}, {1, 1, 24, 1}};
    for (const Case& c : cases) {
        // 77 is a marker, not a real block. It must still be there after the refusal, and it is
        // never freed.
        HGLOBAL dib = HandleFromValue(77);
        EXPECT_EQ(CreateDIB(&dib, c.width, c.height, c.bits, c.greyscale, 0, 0, 0, nullptr),
                  ERR_BAD_PARAMETER);
        EXPECT_EQ(HandleValue(dib), 77u);
    }
    EXPECT_EQ(CreateDIB(nullptr, 1, 1, 8, 0, 0, 0, 0, nullptr), ERR_BAD_PARAMETER);
}

TEST_F(DibTest, WhatCannotBeHadIsOutOfMemoryAndLeavesNothing) {
    HGLOBAL dib = 0;
    // About 12 GiB: refused before any allocation is tried.
    const uint64_t calls = gwqvx::testing::GlobalAllocCalls();
    // The stride is 65535 * 3 = 196605, padded to 196608; times 65535 rows that is 12,884,705,280
    // bytes, too large for a 32-bit size. The unchanged call count proves that the allocator was
    // not asked.
    EXPECT_EQ(CreateDIB(&dib, 65535, 65535, 24, 0, 0, 0, 0, nullptr), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(gwqvx::testing::GlobalAllocCalls(), calls);
    // About 4 GiB: fits the size fields, but no block that large exists.
    EXPECT_EQ(CreateDIB(&dib, 65535, 65535, 8, 0, 0, 0, 0, nullptr), ERR_OUT_OF_MEMORY);
    // The block itself, then the scratch row.
    for (uint64_t n : {1, 2}) {
        // With n = 2 the bitmap block already exists when the scratch row fails, so the live count
        // of 0 shows that the block is freed on that path.
        gwqvx::testing::FailNthGlobalAlloc(n);
        EXPECT_EQ(CreateDIB(&dib, 4, 4, 8, 0, 255, 0, 0, nullptr), ERR_OUT_OF_MEMORY);
        EXPECT_EQ(LiveBlocks(), 0);
    }
    EXPECT_EQ(dib, 0u);
}

TEST_F(DibTest, NearestPaletteIndex) {
    uint8_t palette[16 * 4];
    // Filling with 255 makes the other entries white, far from the dark colours asked for, so only
    // entries 3, 5 and 9 compete for them.
    std::memset(palette, 255, sizeof palette);
    const uint8_t red10[4] = {0, 0, 10, 0}, green10[4] = {0, 10, 0, 0};
    std::memcpy(palette + 3 * 4, red10, 4);
    std::memcpy(palette + 5 * 4, green10, 4);
    std::memcpy(palette + 9 * 4, red10, 4);
    HGLOBAL dib = MakeDib(1, 1, 4, 0, 0, 0, 0, palette);
    // (5, 5, 0) differs from red 10 and from green 10 by 5 in two channels, so the distances are
    // equal.
    EXPECT_EQ(NearestPaletteIndex(dib, 5, 5, 0), 3);  // 3 and 5 tie: the lower
    EXPECT_EQ(NearestPaletteIndex(dib, 10, 0, 0), 3); // exact at 3 and 9: the first
    EXPECT_EQ(NearestPaletteIndex(dib, 250, 250, 250), 0);
    HGLOBAL deep = MakeDib(1, 1, 24);
    // -1 stands for no answer: a 24-bit bitmap has no palette to search, and a zero handle has no
    // bitmap.
    EXPECT_EQ(NearestPaletteIndex(deep, 0, 0, 0), -1);
    EXPECT_EQ(NearestPaletteIndex(0, 0, 0, 0), -1);
    GlobalFree(dib);
    GlobalFree(deep);
}

TEST_F(DibTest, ApplyPaletteCopiesOnlyAMatchingTable) {
    HGLOBAL cube = MakeDib(2, 2, 8);
    HGLOBAL deep = MakeDib(2, 2, 24);
    HGLOBAL full = NewBlock(256 * 4);
    HGLOBAL short200 = NewBlock(200 * 4);
    const Bytes cubeBefore = BytesOf(cube);
    const Bytes deepBefore = BytesOf(deep);

    // The count must equal the bitmap's 256 entries, and the block must also be long enough for
    // that count; the first call breaks the former, the second the latter.
    EXPECT_EQ(ApplyPalette(cube, 200, short200), ERR_BAD_PARAMETER);
    EXPECT_EQ(ApplyPalette(cube, 256, short200), ERR_BAD_PARAMETER); // block too short
    EXPECT_EQ(ApplyPalette(cube, 256, 0), ERR_BAD_PARAMETER);
    EXPECT_EQ(ApplyPalette(0, 256, full), ERR_BAD_PARAMETER);
    EXPECT_EQ(BytesOf(cube), cubeBefore);
    // A bitmap without a palette is no error: the call succeeds and changes nothing.
    EXPECT_EQ(ApplyPalette(deep, 256, full), ERR_NONE);
    EXPECT_EQ(BytesOf(deep), deepBefore);

    // Entry 215 was white before, so its zeros show that the copy took place.
    EXPECT_EQ(ApplyPalette(cube, 256, full), ERR_NONE);
    EXPECT_EQ(EntryOf(cube, 215), (Bytes{0, 0, 0, 0}));
    for (HGLOBAL h : {cube, deep, full, short200}) {
        GlobalFree(h);
    }
}

TEST_F(DibTest, ResolutionIsWrittenAsPixelsPerMetre) {
    struct Case {
        uint32_t unit;
        double resolution;
        int32_t perMetre;
    };
    // Unit 1 counts per inch and unit 2 per centimetre: 72 / 0.0254 = 2834.6, rounded to 2835, and
    // 40 * 100 = 4000. NaN and values beyond the field's range are written as 0 with success, and
    // 0.4 per metre rounds to 0.
    const Case cases[] = {{1, 72, 2835}, {1, 300, 11811}, {2, 40, 4000}, {1, NAN, 0},
                          {2, 1e300, 0}, {2, -1e300, 0},  {2, 0.004, 0}};
    HGLOBAL dib = MakeDib(1, 1, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        EXPECT_EQ(SetDIBResolution(dib, c.unit, c.resolution), ERR_NONE);
        EXPECT_EQ(HeaderOf(dib).biXPelsPerMeter, c.perMetre);
        EXPECT_EQ(HeaderOf(dib).biYPelsPerMeter, c.perMetre);
    }
    // Puts a known value in the header, so that the check after the two refused units can tell
    // that neither wrote anything.
    ASSERT_EQ(SetDIBResolution(dib, 1, 72), ERR_NONE);
    EXPECT_EQ(SetDIBResolution(dib, 3, 300), ERR_BAD_PARAMETER);
    EXPECT_EQ(SetDIBResolution(dib, 0, 300), ERR_BAD_PARAMETER);
    EXPECT_EQ(HeaderOf(dib).biXPelsPerMeter, 2835);
    EXPECT_EQ(SetDIBResolution(0, 1, 72), ERR_BAD_PARAMETER);
    GlobalFree(dib);
}

TEST_F(DibTest, NormaliseGreyPaletteRemapsPixelsThroughTheirLevels) {
    // A reversed grey table: index i shows grey 255 - i.
    HGLOBAL dib = MakeDib(3, 2, 8, 1);
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t g = uint8_t(255 - i);
        SetEntry(dib, i, {g, g, g, 0});
    }
    SetPixel(dib, 0, 0, {10});
    SetPixel(dib, 2, 1, {200});
    // Each pixel becomes the grey it showed, and the table becomes the plain ramp, so the picture
    // looks the same. Index 10 showed 255 - 10 = 245 and index 200 showed 55; an untouched pixel,
    // index 0, showed 255.
    EXPECT_TRUE(NormaliseGreyPalette(dib));
    EXPECT_EQ(EntryOf(dib, 10), (Bytes{10, 10, 10, 0}));
    EXPECT_EQ(PixelOf(dib, 0, 0), Bytes{245});
    EXPECT_EQ(PixelOf(dib, 2, 1), Bytes{55});
    EXPECT_EQ(PixelOf(dib, 1, 0), Bytes{255});
    // The padding byte of each row is remapped too (full stride).
    const Bytes all = BytesOf(dib);
    // The rows start at 40 + 1024. With a width of 3 and a stride of 4, byte 3 is the padding of
    // the first row.
    EXPECT_EQ(all[40 + 1024 + 3], 255);

    // biClrUsed 0 means 256 entries for 8 bits.
    SDibHeader h = HeaderOf(dib);
    h.biClrUsed = 0;
    assembly_test::SetHeader(dib, h);
    // The table is already the plain ramp here, yet the call still succeeds and writes the entry
    // count out in full.
    EXPECT_TRUE(NormaliseGreyPalette(dib));
    EXPECT_EQ(HeaderOf(dib).biClrUsed, 256u);
    GlobalFree(dib);
}

TEST_F(DibTest, NormaliseGreyPaletteRefusesWithoutChanging) {
    HGLOBAL coloured = MakeDib(2, 2, 8, 1);
    // A single entry whose red is one above its blue and green is enough for the whole table to
    // count as coloured.
    SetEntry(coloured, 7, {7, 7, 8, 0});
    HGLOBAL cube = MakeDib(2, 2, 8, 0, 255, 0, 0);
    HGLOBAL four = MakeDib(2, 2, 4);
    HGLOBAL deep = MakeDib(2, 2, 24);
    for (HGLOBAL dib : {coloured, cube, four, deep}) {
        // The whole block is compared, so a remap that began before the check was finished would
        // show up.
        const Bytes before = BytesOf(dib);
        EXPECT_FALSE(NormaliseGreyPalette(dib));
        EXPECT_EQ(BytesOf(dib), before);
        GlobalFree(dib);
    }
    EXPECT_FALSE(NormaliseGreyPalette(0));
}

TEST_F(DibTest, ViewRefusesBlocksThatDoNotHoldTheirRows) {
    HGLOBAL dib = MakeDib(4, 4, 8);
    const SDibHeader good = HeaderOf(dib);
    // Answers whether the view refuses the block. Each call starts from the good header, so one
    // spoiled field never carries over to the next case, and the temporary view is gone before the
    // header is written again.
    auto refused = [&](void (*spoil)(SDibHeader&)) {
        SDibHeader h = good;
        spoil(h);
        assembly_test::SetHeader(dib, h);
        return !CLockedDib(dib).Valid();
    };
    // The unspoiled header is accepted, so each refusal below is due to the one field it changes.
    EXPECT_FALSE(refused([](SDibHeader&) {}));
    EXPECT_TRUE(refused([](SDibHeader& h) { h.biSize = 12; }));
    EXPECT_TRUE(refused([](SDibHeader& h) { h.biSize = 0x7FFFFFFF; }));
    EXPECT_TRUE(refused([](SDibHeader& h) { h.biBitCount = 16; }));
    EXPECT_TRUE(refused([](SDibHeader& h) { h.biCompression = 1; }));
    EXPECT_TRUE(refused([](SDibHeader& h) { h.biWidth = -4; }));
    EXPECT_TRUE(refused([](SDibHeader& h) { h.biHeight = -4; }));
    // No rows or no columns: a bitmap of no pixels (an empty rectangle's).
    EXPECT_FALSE(refused([](SDibHeader& h) { h.biHeight = 0; }));
    EXPECT_FALSE(refused([](SDibHeader& h) { h.biWidth = 0; }));
    // Five rows of 4 bytes need 20 bytes, but the block was made with 16 bytes of rows.
    EXPECT_TRUE(refused([](SDibHeader& h) { h.biHeight = 5; }));
    EXPECT_TRUE(refused([](SDibHeader& h) { h.biWidth = 0x7FFFFFFF; }));
    // 0x40000000 entries of 4 bytes make exactly 2^32 bytes, which would wrap to 0 in 32-bit
    // arithmetic and look as if it fitted.
    EXPECT_TRUE(refused([](SDibHeader& h) { h.biClrUsed = 0x40000000; }));
    GlobalFree(dib);
    EXPECT_FALSE(ViewDib(nullptr, 100, nullptr));
}

} // namespace
