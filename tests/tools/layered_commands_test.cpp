// qvx convert and qvx frame on layered files: the files they write hold
// the bitmaps the exports give for the same file, and a large read draws
// its progress bar.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>

#include "gwqvx/gwqvx.h"
#include "support/dib_view.h"
#include "support/image_codecs.h"
#include "support/layer_model.h"
#include "support/temp_dir.h"
#include "support/temp_file.h"
#include "tool_fixture.h"
#include "tools/qvx/cmd_convert.h"
#include "tools/qvx/cmd_frame.h"
#include "tools/qvx/progress_bar.h"

namespace {

using namespace qvxtest;

// A layer over `rect` whose image bytes (3 a pixel at 24 bits, else 1
// below 2^depth) and transparency count up from `seed`.
SLayerModel Layer(RECT rect, uint16_t depth, uint8_t seed, bool transparency) {
    SLayerModel model;
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // The rectangle places the layer on the canvas and may reach past its edges, while the saved
    // rectangle starts at 0, 0 in the layer's own space. Both have the same size: {-1, 2, 4, 6}
    // gives 5 x 4.
    model.layer.rect = rect;
    model.saved = {0, 0, width, height};
    model.layer.image = {width, height, {}};
    const int samples = depth == 24 ? 3 : 1;
    const uint32_t values = depth == 24 ? 256 : 1u << depth;
    // Steps of 37 make neighbouring samples differ, so swapped channels or shifted rows show up in
    // a comparison. At 24 bits seed 10 starts with the pixel 10, 47, 84. At 4 bits seed 1 gives 1,
    // 6, 11, since 38 and 75 are taken modulo 16.
    for (int32_t i = 0; i < width * height * samples; ++i) {
        model.layer.image.bytes.push_back(uint8_t((seed + 37 * i) % values));
    }
    if (transparency) {
        model.layer.transparency = {width, height, {}};
        // The cast wraps modulo 256: seed 90 runs 90, 119, 148 and reaches 264 at the seventh
        // pixel, which is stored as 8.
        for (int32_t i = 0; i < width * height; ++i) {
            model.layer.transparency.bytes.push_back(uint8_t(seed + 29 * i));
        }
    }
    for (SBlendRangePair& pair : model.layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    return model;
}

// One picture to write and decode, with the label that failures are traced under and the PNG
// colour type that convert must choose for it.
struct SPictureCase {
    const char* name;
    SLayeredPicture picture;
    int colourType;
};

// The grey and paletted cases start as copies of the colour one, so they keep its 7 x 5 size, and
// each replaces the layers with its own. Layers are listed bottom first. Callers rely on the
// 24-bit case being at index 0.
std::vector<SPictureCase> Pictures() {
    SLayeredPicture colour;
    colour.width = 7;
    colour.height = 5;
    colour.code = 2;
    // This layer hangs over the left and bottom edges of the canvas, so flattening has to clip it.
    SLayerModel top = Layer(RECT{-1, 2, 4, 6}, 24, 90, true);
    top.layer.mode = 8;
    colour.layers = {Layer(RECT{0, 0, 7, 5}, 24, 10, true), top};

    SLayeredPicture grey = colour;
    grey.depth = 8;
    grey.greyscale = 1;
    grey.code = 1;
    grey.layers = {Layer(RECT{0, 0, 7, 5}, 8, 3, false), Layer(RECT{2, 1, 6, 4}, 8, 50, true)};

    SLayeredPicture paletted = colour;
    paletted.depth = 4;
    paletted.code = 0;
    // The 16 entries cover every sample a 4-bit layer can hold. No byte of the multiplier carries
    // into the next: entry 15 is 0xE1A569.
    for (uint32_t i = 0; i < 16; ++i) {
        paletted.palette.push_back(i * 0x0F0B07u);
    }
    paletted.layers = {Layer(RECT{0, 0, 7, 5}, 4, 1, false)};
    return {{"24-bit", colour, PNG_COLOR_TYPE_RGB},
            {"greyscale", grey, PNG_COLOR_TYPE_GRAY},
            {"4-bit paletted", paletted, PNG_COLOR_TYPE_PALETTE}};
}

TEST(LayeredCommands, ConvertWritesThePictureTheLibraryGives) {
    CTempDir dir;
    for (const SPictureCase& c : Pictures()) {
        SCOPED_TRACE(c.name);
        CTempFile file(LayeredFileOf(c.picture).Data());
        HGLOBAL image = 0;
        ASSERT_EQ(DecodeQVX(file.c_str(), &image, nullptr), 0);
        COwnedBlock owned(image);

        // Every case writes to the same two names, so the second and third rounds would be refused
        // without --force. It stands last here and first in the BMP run, which checks that it is
        // taken in either place.
        const SCommandRun png = RunCommand(Convert, {file.Path(), dir.File("out.png"), "--force"});
        EXPECT_EQ(png.status, 0) << png.err;
        EXPECT_EQ(png.err, "");
        const SPngFile read = ReadPngBytes(dir.Read("out.png"));
        ASSERT_TRUE(read.read);
        EXPECT_EQ(read.colourType, c.colourType);
        // PNG stores pixels per metre: 72 / 0.0254 is 2834.6, rounded to 2835.
        EXPECT_EQ(read.physX, 2835u) << "72 pixels per inch";
        ExpectSamePixels(read, image);

        const SCommandRun bmp = RunCommand(Convert, {"--force", file.Path(), dir.File("out.bmp")});
        EXPECT_EQ(bmp.status, 0) << bmp.err;
        const std::vector<uint8_t> bytes = dir.Read("out.bmp");
        const auto* dib = static_cast<const uint8_t*>(GlobalLock(image));
        // A BMP file is a 14-byte file header followed by the packed bitmap. The sizes must be
        // known to match first, because the comparison below reads as many bytes from the block as
        // the file has left.
        ASSERT_EQ(bytes.size(), 14 + GlobalSize(image));
        EXPECT_TRUE(std::equal(bytes.begin() + 14, bytes.end(), dib));
        GlobalUnlock(image);
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out.bmp", "out.png"}));
}

TEST(LayeredCommands, FrameWritesTheTopLayerWithItsTransparencyAsAlpha) {
    CTempDir dir;
    const SPictureCase colour = Pictures()[0];
    CTempFile file(LayeredFileOf(colour.picture).Data());
    HGLOBAL image = 0;
    HGLOBAL transparency = 0;
    HGLOBAL alpha = 0;
    ASSERT_EQ(DecodeQVXAsFrame(file.c_str(), &image, &transparency, &alpha, nullptr), 0);
    COwnedBlock ownedImage(image);
    COwnedBlock ownedPlane(transparency);

    const SCommandRun run = RunCommand(Frame, {file.Path(), dir.File("frame.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    // The size is that of the whole top layer, {-1, 2, 4, 6}, not of the part inside the 7 x 5
    // canvas.
    EXPECT_EQ(run.out, "wrote " + dir.File("frame.png") + " (5 x 4, RGBA PNG)\n");
    const SPngFile png = ReadPngBytes(dir.Read("frame.png"));
    ASSERT_EQ(png.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
    ExpectSamePixels(png, image);
    CDibView plane(transparency);
    for (uint32_t y = 0; y < png.height; ++y) {
        for (uint32_t x = 0; x < png.width; ++x) {
            // Sample 3 is the PNG's alpha, which must equal the transparency plane unscaled.
            ASSERT_EQ(png.Sample(x, y, 3), plane.Index(int32_t(x), int32_t(y))) << x << ", " << y;
        }
    }

    const SCommandRun noAlpha =
        RunCommand(Frame, {file.Path(), dir.File("again.png"), "--alpha", dir.File("alpha.png")});
    EXPECT_EQ(noAlpha.status, 1);
    EXPECT_EQ(noAlpha.err, file.Path() + ": stores no alpha channel\n");
    // The missing alpha channel fails the whole command, so again.png is not left behind either.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"frame.png"});
}

// A file over the bar's size limit, read "at a terminal": the bar is drawn
// on the error stream and its line ended before the command's report.
TEST(LayeredCommands, ALargeReadDrawsItsProgressBar) {
    CTempDir dir;
    SLayeredPicture large;
    large.width = 1300;
    large.height = 1200;
    // The samples alone come to 1300 x 1200 x 3 = 4,680,000 bytes. The assertion on the file size
    // keeps the test from passing on a file too small for a bar.
    large.layers = {Layer(RECT{0, 0, 1300, 1200}, 24, 5, false)};
    CTempFile file(LayeredFileOf(large).Data());
    ASSERT_GE(std::filesystem::file_size(file.Path()), CProgressBar::kLargeFile);
    // The last argument of RunConvert stands in for the terminal check, as the error stream here
    // is a string.
    const SCommandRun run =
        RunCommand([](const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err) { return RunConvert(args, out, err, true); },
                   {file.Path(), dir.File("large.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string end = "] 100%\n";
    EXPECT_EQ(run.err.rfind("\rreading [", 0), 0u);
    // Without this guard a shorter text would make the subtraction wrap and substr throw.
    ASSERT_GE(run.err.size(), end.size());
    EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end);
}

} // namespace
