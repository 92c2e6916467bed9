// The PNG writer, read back with libpng: the layout of each depth, the
// palette, grey detection, the resolution, alpha planes, failures.
#include <gtest/gtest.h>

#include <png.h>

#include "platform/dib.h"
#include "reader/channels/channel.h"
#include "support/dib_view.h"
#include "support/image_codecs.h"
#include "tool_fixture.h"
#include "tools/qvx/png_writer.h"

namespace {

using namespace qvxtest;

// Checks the write and hands back the bytes that reached the file. The expectation sits inside the
// callback, so a failed write shows the writer's own reason, and the same result is returned to
// CaptureFile.
std::vector<uint8_t> PngOf(const SPngSource& source) {
    return CaptureFile([&](std::FILE* file) {
        std::string problem;
        const bool written = WritePng(source, file, &problem);
        EXPECT_TRUE(written) << problem;
        return written;
    });
}

struct SDepthCase {
    const char* name;
    uint32_t bitCount;
    bool greyscale;
    uint32_t width; // odd ones leave part of a byte and the row padding unused
    EPngLayout layout;
    int colourType;
};

// Each case paints three rows, writes them and compares every pixel of the file with the DIB. The
// widths leave bits over: 13 pixels of 1 bit fill one byte and five bits of the next, so a row
// length that is rounded down or counts the padding shows up.
TEST(PngWriter, EachDepthReadsBackPixelForPixel) {
    const SDepthCase cases[] = {
        {"1-bit", 1, false, 13, EPngLayout::kPalette, PNG_COLOR_TYPE_PALETTE},
        {"4-bit", 4, false, 7, EPngLayout::kPalette, PNG_COLOR_TYPE_PALETTE},
        {"8-bit colour cube", 8, false, 5, EPngLayout::kPalette, PNG_COLOR_TYPE_PALETTE},
        {"8-bit grey ramp", 8, true, 5, EPngLayout::kGrey, PNG_COLOR_TYPE_GRAY},
        {"24-bit", 24, false, 5, EPngLayout::kRgb, PNG_COLOR_TYPE_RGB},
    };
    for (const SDepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of different pixel values, 16 for 4 bits. It bounds the painted values and is
        // also the palette size expected further down.
        const uint32_t values = c.bitCount == 24 ? 0x1000000u : 1u << c.bitCount;
        COwnedBlock dib(
            PaintedDib(c.width, 3, c.bitCount, c.greyscale, [&](uint32_t x, uint32_t y) {
                // Neighbouring pixels get different values, so shifted or swapped pixels do not
                // pass. At 4 bits the multipliers are 11 and 7 modulo 16: (0, 0) is 5, (1, 0) is
                // 16 % 16 = 0 and (0, 1) is 12. The modulo keeps an index inside the colour table.
                return (x * 0x2F1D3Bu + y * 0x10A0B7u + 5) % values;
            }));
        CLockedDib locked(dib.Get());
        SPngSource source;
        source.image = &locked.View();
        // The choice is checked on its own as well as through the file, which tells a wrong choice
        // from a wrongly written header.
        EXPECT_EQ(ChoosePngLayout(source), c.layout);
        const SPngFile png = ReadPngBytes(PngOf(source));
        ASSERT_TRUE(png.read);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, 3u);
        EXPECT_EQ(png.colourType, c.colourType);
        // A palette image keeps the DIB's depth of 1, 4 or 8 bits; grey and RGB have 8 bits per
        // sample.
        EXPECT_EQ(png.bitDepth, c.layout == EPngLayout::kPalette ? int(c.bitCount) : 8);
        EXPECT_EQ(png.palette.size(), c.layout == EPngLayout::kPalette ? values : 0u);
        EXPECT_FALSE(png.hasPhys);
        // The expected colour is read from the DIB and not from the painting rule, since below 24
        // bits the rule gives an index and the file is compared by colour.
        CDibView view(dib.Get());
        for (uint32_t y = 0; y < 3; ++y) {
            for (uint32_t x = 0; x < c.width; ++x) {
                // The first wrong pixel ends the whole test, later cases included; the trace names
                // the case and the message the position.
                ASSERT_EQ(png.Colour(x, y), view.Rgb(int32_t(x), int32_t(y))) << x << ", " << y;
            }
        }
    }
}

// A DIB whose colour table is shorter than its depth allows still gets a
// palette of 2^depth entries, so that an index past the table names an
// entry (black) and the file stays valid.
TEST(PngWriter, IndexesPastAShortColourTableNameBlackEntries) {
    // Three pixels of one byte, rounded up to the multiple of four that DIB rows need.
    const uint32_t stride = 4;
    // Header, two colours of four bytes and one row: 40 + 8 + 4 = 52 bytes. GHND fills the block
    // with zeros, so the row's padding byte is zero.
    HGLOBAL block = GlobalAlloc(GHND, 40 + 2 * 4 + stride * 1);
    COwnedBlock dib(block);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    // The depth of 8 bits would allow 256 colours; the last two fields say that the table holds 2.
    SDibHeader header{40, 3, 1, 1, 8, 0, stride, 0, 0, 2, 2};
    std::memcpy(bytes, &header, sizeof header);
    // Entries are blue, green, red and a reserved byte, so {10, 20, 30, 0} is expected back from
    // the PNG as {30, 20, 10}.
    const uint8_t table[8] = {10, 20, 30, 0, 40, 50, 60, 0};
    std::memcpy(bytes + 40, table, sizeof table);
    // Index 200 lies far past the two entries of the table; the indexes 0 and 1 around it are
    // ordinary ones.
    const uint8_t row[3] = {1, 200, 0};
    std::memcpy(bytes + 48, row, sizeof row);
    GlobalUnlock(block);

    CLockedDib locked(block);
    ASSERT_TRUE(locked.Valid());
    SPngSource source;
    source.image = &locked.View();
    const SPngFile png = ReadPngBytes(PngOf(source));
    ASSERT_TRUE(png.read);
    // Has to stop the test on failure, because palette[200] is read below.
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_EQ(png.palette[0], (std::array<uint8_t, 3>{30, 20, 10}));
    EXPECT_EQ(png.palette[1], (std::array<uint8_t, 3>{60, 50, 40}));
    EXPECT_EQ(png.palette[200], (std::array<uint8_t, 3>{0, 0, 0}));
    // The indexes themselves stay as they were: 200 is neither clamped nor mapped to another
    // entry.
    EXPECT_EQ(png.rows[0], (std::vector<uint8_t>{1, 200, 0}));
}

TEST(PngWriter, TheResolutionIsWrittenInPixelsPerMetre) {
    COwnedBlock dib(PaintedDib(2, 2, 24, false, [](uint32_t, uint32_t) { return 0u; }));
    // 300 pixels per inch are 300 / 0.0254 = 11811.02 pixels per metre, and the file holds the
    // whole number 11811.
    ASSERT_EQ(SetDIBResolution(dib.Get(), 1, 300.0), ERR_NONE);
    CLockedDib locked(dib.Get());
    SPngSource source;
    source.image = &locked.View();
    const SPngFile png = ReadPngBytes(PngOf(source));
    EXPECT_TRUE(png.hasPhys);
    EXPECT_EQ(png.physX, 11811u);
    EXPECT_EQ(png.physY, 11811u);
    EXPECT_EQ(png.physUnit, PNG_RESOLUTION_METER);
}

struct SAlphaCase {
    const char* name;
    uint32_t bitCount;
    bool greyscale;
    EPngLayout layout;
    int colourType;
};

// A PNG palette can give an opacity to an entry but not to a single pixel, so with a plane the
// palette images are expected as RGBA. Grey stays grey and gains a second sample.
TEST(PngWriter, AnAlphaPlaneGivesEveryPixelItsOpacity) {
    const SAlphaCase cases[] = {
        {"24-bit", 24, false, EPngLayout::kRgbAlpha, PNG_COLOR_TYPE_RGB_ALPHA},
        {"grey", 8, true, EPngLayout::kGreyAlpha, PNG_COLOR_TYPE_GRAY_ALPHA},
        {"4-bit palette", 4, false, EPngLayout::kRgbAlpha, PNG_COLOR_TYPE_RGB_ALPHA},
        {"1-bit palette", 1, false, EPngLayout::kRgbAlpha, PNG_COLOR_TYPE_RGB_ALPHA},
    };
    const uint32_t width = 9;
    const uint32_t height = 2;
    // One plane serves all cases, so it has to live as long as the loop. The mask keeps the values
    // in a byte: (8, 0) is 248 and (8, 1) is 348 & 255 = 92.
    COwnedBlock plane(PaintedDib(width, height, 8, true,
                                 [](uint32_t x, uint32_t y) { return (x * 31 + y * 100) & 255; }));
    CLockedDib alpha(plane.Get());
    for (const SAlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t values = c.bitCount == 24 ? 0x1000000u : 1u << c.bitCount;
        COwnedBlock dib(
            PaintedDib(width, height, c.bitCount, c.greyscale,
                       [&](uint32_t x, uint32_t y) { return (x * 0x4B3A29u + y) % values; }));
        CLockedDib locked(dib.Get());
        SPngSource source;
        source.image = &locked.View();
        source.alpha = &alpha.View();
        EXPECT_EQ(ChoosePngLayout(source), c.layout);
        const SPngFile png = ReadPngBytes(PngOf(source));
        ASSERT_TRUE(png.read);
        EXPECT_EQ(png.colourType, c.colourType);
        CDibView view(dib.Get());
        // The opacity is the last sample of a pixel: number 3 in RGBA, number 1 in grey with
        // alpha.
        const uint32_t alphaSample = png.Channels() - 1;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                ASSERT_EQ(png.Colour(x, y), view.Rgb(int32_t(x), int32_t(y)));
                ASSERT_EQ(png.Sample(x, y, alphaSample), (x * 31 + y * 100) & 255);
            }
        }
    }
}

// An alpha channel's bytes are its values whatever its colour table says.
TEST(PngWriter, APlaneIsWrittenAsItsBytes) {
    // Painted without the grey ramp, so the indexes and the colours they name are different
    // things. The largest value is 3 * 60 + 1 = 181.
    COwnedBlock dib(PaintedDib(4, 2, 8, false, [](uint32_t x, uint32_t y) { return x * 60 + y; }));
    CLockedDib locked(dib.Get());
    SPngSource source;
    source.image = &locked.View();
    // This flag alone turns the layout to grey; the 8-bit colour cube in
    // EachDepthReadsBackPixelForPixel, painted the same way, is written as a palette image.
    source.plane = true;
    EXPECT_EQ(ChoosePngLayout(source), EPngLayout::kGrey);
    const SPngFile png = ReadPngBytes(PngOf(source));
    ASSERT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(png.rows[0], (std::vector<uint8_t>{0, 60, 120, 180}));
    EXPECT_EQ(png.rows[1], (std::vector<uint8_t>{1, 61, 121, 181}));
}

TEST(PngWriter, FailuresAreReportedWithTheirReason) {
    COwnedBlock dib(PaintedDib(400, 300, 24, false, [](uint32_t x, uint32_t y) { return x * y; }));
    // One column narrower than the image and otherwise a usable plane, so the size is the only
    // reason to refuse it.
    COwnedBlock narrow(PaintedDib(399, 300, 8, true, [](uint32_t, uint32_t) { return 255u; }));
    CLockedDib image(dib.Get());
    CLockedDib plane(narrow.Get());
    SPngSource source;
    source.image = &image.View();
    source.alpha = &plane.View();
    std::string problem;
    std::FILE* file = std::tmpfile();
    EXPECT_FALSE(WritePng(source, file, &problem));
    std::fclose(file);
    EXPECT_EQ(problem, "the transparency plane does not have the image's size");

    // Without the plane the size check no longer applies and the second call gets as far as
    // writing. The same string is reused, so its text must be replaced and not added to.
    source.alpha = nullptr;
    // On Linux /dev/full can be opened but refuses every write with ENOSPC.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // The error has to be known when WritePng returns, even if stdio held data back until then:
    // nobody looks at the result of fclose below.
    EXPECT_FALSE(WritePng(source, full, &problem));
    std::fclose(full);
    EXPECT_EQ(problem, "No space left on device");
}

// The library's bitmaps of empty rectangles have no pixels, which a PNG
// image cannot have: refused with a reason, nothing written.
TEST(PngWriter, AnImageOfNoPixelsIsRefused) {
    // Once no width and once no height, since either alone leaves the image without pixels.
    for (const auto& size : {std::make_pair(0, 2), std::make_pair(3, 0)}) {
        HGLOBAL bitmap = 0;
        ASSERT_EQ(CreateChannelBitmap(size.first, size.second, 8, 1, 0, &bitmap), ERR_NONE);
        COwnedBlock owned(bitmap);
        CLockedDib locked(bitmap);
        SPngSource source;
        source.image = &locked.View();
        source.plane = true;
        std::string problem;
        // The callback returns true although the write is refused, because what counts here is the
        // file's content, expected to be empty.
        const std::vector<uint8_t> bytes = CaptureFile([&](std::FILE* file) {
            EXPECT_FALSE(WritePng(source, file, &problem));
            return true;
        });
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(problem, "the image has no pixels (" + std::to_string(size.first) + " x " +
                               std::to_string(size.second) + "), which PNG cannot hold");
    }
}

} // namespace
