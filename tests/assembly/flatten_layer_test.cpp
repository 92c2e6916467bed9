// Layered files decoded in image mode: clipping, hidden and outside layers,
// masks, the layer with a mask but no transparency, paletted canvases, the
// modes without a kernel, and frame mode.
#include <algorithm>

#include "assembly_test.h"
#include "flatten_fixture.h"

namespace {

using flatten_test::ExpectDecodesLikeTheReference;
using flatten_test::PlainLayer;
using flatten_test::SPicture;
using qvxtest::CConduitRun;
using qvxtest::CDibView;
using qvxtest::CLeakCheck;
using qvxtest::SLayerModel;
using Bgr = std::array<uint8_t, 3>;

// A 24-bit layer of one colour (blue, green, red).
SLayerModel ColourLayer(int32_t left, int32_t top, int32_t width, int32_t height, Bgr colour) {
    // The bytes lie three to a pixel with no padding between rows, so i % 3 alone picks the
    // channel: byte 4 is the green of the second pixel.
    SLayerModel model = PlainLayer(left, top, width, height, 3, 0);
    for (size_t i = 0; i < model.layer.image.bytes.size(); ++i) {
        model.layer.image.bytes[i] = colour[i % 3];
    }
    return model;
}

// One byte per pixel without row padding, the form the models take for both transparency planes
// and masks.
reference::SPixels Plane(int32_t width, int32_t height, uint8_t value) {
    return {width, height, std::vector<uint8_t>(size_t(width) * height, value)};
}

// Decodes the picture and answers its pixels as the host sees them.
std::vector<Bgr> Decode(const SPicture& picture) {
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    // After a failed decode the loop condition stops at once and the caller gets an empty vector.
    CConduitRun run(flatten_test::FileOf(picture));
    EXPECT_EQ(run.Run(), ERR_NONE);
    CDibView view(run.image);
    std::vector<Bgr> pixels;
    for (int32_t y = 0; view.Valid() && y < view.Height(); ++y) {
        for (int32_t x = 0; x < view.Width(); ++x) {
            // Pixels are added row by row from the top, so on the default 5 x 4 canvas entry i is
            // column i % 5 of row i / 5. The tests below index the result that way.
            pixels.push_back(view.Bgr(x, y));
        }
    }
    return pixels;
}

// Channel order is blue, green, red, so red has its 255 last and blue has it first.
const Bgr kWhite = {255, 255, 255};
const Bgr kBlack = {0, 0, 0};
const Bgr kRed = {0, 0, 255};
const Bgr kBlue = {255, 0, 0};

TEST(FlattenLayer, LayersReachingLeftAndAboveAreClipped) {
    // Dissolve picks by the layer's own column and row, so a wrong srcX or
    // srcY moves its noise.
    for (uint8_t mode : {0, 9, 13}) {
        SCOPED_TRACE(int(mode));
        SPicture picture;
        // At (-2, -3) the 6 x 6 layer covers canvas columns 0 to 3 and rows 0 to 2. Canvas pixel
        // (0, 0) must come from the layer's pixel (2, 3), while column 4 and row 3 keep the layer
        // below.
        SLayerModel layer = PlainLayer(-2, -3, 6, 6, 3, 0);
        for (size_t i = 0; i < layer.layer.image.bytes.size(); ++i) {
            // The factor is odd, so the 108 bytes all differ modulo 256 and reading from a wrong
            // row or column gives other colours.
            layer.layer.image.bytes[i] = uint8_t(i * 37);
        }
        layer.layer.transparency = Plane(6, 6, 150);
        layer.layer.mode = mode;
        layer.layer.opacity = 200;
        picture.layers = {ColourLayer(0, 0, 5, 4, kRed), layer};
        ExpectDecodesLikeTheReference(picture);
    }
}

TEST(FlattenLayer, LayerOutsideTheCanvasOrHiddenChangesNothing) {
    struct SCase {
        const char* name;
        SLayerModel top;
    } cases[] = {
        {"right of the canvas", ColourLayer(5, 0, 3, 3, kBlue)},
        {"below the canvas", ColourLayer(0, 4, 3, 3, kBlue)},
        {"far left", ColourLayer(-1000000, 0, 3, 3, kBlue)},
        {"hidden", ColourLayer(0, 0, 5, 4, kBlue)},
        {"empty image rectangle", ColourLayer(1, 1, 0, 3, kBlue)},
    };
    // These lines reach into the table by position: 3 is the hidden case and 4 the empty one.
    // Reordering the cases means changing the indices as well.
    cases[3].top.layer.flags = 0;
    cases[4].top.layer.image = {};
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPicture picture;
        picture.layers = {ColourLayer(0, 0, 2, 4, kRed), c.top};
        // The second layer makes the canvas more than one layer: the
        // uncovered right part is mixed with white.
        const std::vector<Bgr> pixels = Decode(picture);
        // Stops here when the decode gave nothing, since the loop would otherwise compare no
        // pixels and the case would say little.
        ASSERT_EQ(pixels.size(), 20u);
        for (size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(pixels[i], i % 5 < 2 ? kRed : kWhite) << i;
        }
    }
}

TEST(FlattenLayer, HiddenFirstLayerStillMakesTheCanvas) {
    SPicture picture;
    // Blue, so that any of the hidden layer's pixels reaching the canvas would differ from the
    // expected black.
    SLayerModel hidden = ColourLayer(0, 0, 5, 4, kBlue);
    hidden.layer.flags = 0;
    picture.layers = {hidden};
    const std::vector<Bgr> alone = Decode(picture);
    EXPECT_EQ(alone, std::vector<Bgr>(20, kBlack)) << "one layer: nothing mixed with white";
}

TEST(FlattenLayer, FirstLayerWithMaskButNoTransparencyIsOpaque) {
    SPicture picture;
    SLayerModel layer = ColourLayer(1, 0, 3, 4, kBlue);
    layer.layer.maskRect = RECT{1, 0, 2, 4};
    // A mask of 0 over column 1 would hide that column if it were applied. The test expects blue
    // there too, which shows that the first layer ignores its mask when it has no transparency;
    // columns 0 and 4 stay black.
    layer.layer.mask = Plane(1, 4, 0);
    layer.savedMask = {0, 0, 1, 4};
    picture.layers = {layer};
    const std::vector<Bgr> pixels = Decode(picture);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const size_t x = i % 5;
        EXPECT_EQ(pixels[i], x >= 1 && x <= 3 ? kBlue : kBlack) << i;
    }
    ExpectDecodesLikeTheReference(picture);
}

// A layer above the first with a mask and no transparency plane is drawn
// through its mask: the mask inside the overlap of the image and mask
// rectangles, outside it nothing or everything by the outside-visible flag.
TEST(FlattenLayer, LaterLayerWithMaskButNoTransparencyShowsThroughItsMask) {
    // Mask rectangles are in canvas coordinates with right and bottom exclusive: {1, 0, 3, 4}
    // covers columns 1 and 2, and {7, 0, 9, 4} lies wholly to the right of the 5-pixel layer. In
    // the latter cases the outside-visible flag alone decides between all blue and all red.
    struct SCase {
        const char* name;
        RECT maskRect;
        uint8_t outsideVisible;
        std::vector<int> blueColumns; // the rest stays red
    } cases[] = {
        {"inside hidden outside", {1, 0, 3, 4}, 0, {1, 2}},
        {"inside shown outside", {1, 0, 3, 4}, 1, {0, 1, 2, 3, 4}},
        {"no overlap, hidden", {7, 0, 9, 4}, 0, {}},
        {"no overlap, shown", {7, 0, 9, 4}, 1, {0, 1, 2, 3, 4}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SPicture picture;
        SLayerModel top = ColourLayer(0, 0, 5, 4, kBlue);
        const int32_t mw = c.maskRect.right - c.maskRect.left;
        top.layer.maskRect = c.maskRect;
        // At full strength the mask gives pure blue or pure red in each column, so no rounding
        // enters the comparison.
        top.layer.mask = Plane(mw, 4, 255);
        top.savedMask = {0, 0, mw, 4};
        top.layer.outsideVisible = c.outsideVisible;
        picture.layers = {ColourLayer(0, 0, 5, 4, kRed), top};
        const std::vector<Bgr> pixels = Decode(picture);
        ASSERT_EQ(pixels.size(), 20u);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const int x = int(i % 5);
            const bool blue =
                std::find(c.blueColumns.begin(), c.blueColumns.end(), x) != c.blueColumns.end();
            EXPECT_EQ(pixels[i], blue ? kBlue : kRed) << i;
        }
        ExpectDecodesLikeTheReference(picture);
    }
}

TEST(FlattenLayer, HalfMaskWithoutTransparencyMixesByTheMask) {
    SPicture picture;
    SLayerModel top = ColourLayer(0, 0, 5, 4, kBlue);
    top.layer.maskRect = RECT{0, 0, 5, 4};
    top.layer.mask = Plane(5, 4, 128);
    top.savedMask = {0, 0, 5, 4};
    picture.layers = {ColourLayer(0, 0, 5, 4, kRed), top};
    // Coverage 255 under alpha 128: w = 128/255 in 16.16 = 32897.
    const uint8_t moved = uint8_t((255 * 32897 + 32768) >> 16);
    // The two weights add up to 65536. Blue becomes 8421503 >> 16 = 128 and red 8355713 >> 16 =
    // 127, so the expected pixel is {128, 0, 127}.
    const uint8_t kept = uint8_t((255 * (65536 - 32897) + 32768) >> 16);
    EXPECT_EQ(Decode(picture), std::vector<Bgr>(20, Bgr{moved, 0, kept}));
}

TEST(FlattenLayer, ModesWithoutAKernelBlendAsNormal) {
    struct SCase {
        const char* name;
        uint16_t depth;
        uint8_t greyscale;
        uint8_t mode;
    } cases[] = {
        {"hue on grey", 8, 1, 3},
        {"luminance on grey", 8, 1, 6},
        {"mode 17 on grey", 8, 1, 17},
        {"mode 200 on 24 bits", 24, 0, 200},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The models hold one byte per pixel on grey canvases and three on 24-bit ones; the size
        // of the fill has to follow the depth.
        const int bytes = c.depth == 24 ? 3 : 1;
        SPicture picture;
        picture.depth = c.depth;
        picture.greyscale = c.greyscale;
        SLayerModel bottom = PlainLayer(0, 0, 5, 4, bytes, 90);
        SLayerModel top = PlainLayer(1, 1, 3, 2, bytes, 200);
        // A partial opacity makes the result depend on both 90 and 200, so a mode that skipped the
        // layer or simply copied it would not match the normal blend.
        top.layer.opacity = 100;
        top.layer.mode = c.mode;
        picture.layers = {bottom, top};
        CConduitRun odd(flatten_test::FileOf(picture));
        ASSERT_EQ(odd.Run(), ERR_NONE);
        // The change goes to the copy inside the picture, because altering top would no longer
        // reach it. The first file has already been built and decoded, so the two runs differ in
        // the mode byte alone and their whole bitmaps can be compared.
        picture.layers[1].layer.mode = 0;
        CConduitRun normal(flatten_test::FileOf(picture));
        ASSERT_EQ(normal.Run(), ERR_NONE);
        EXPECT_EQ(assembly_test::BytesOf(odd.image), assembly_test::BytesOf(normal.image));
    }
}

std::vector<uint32_t> Palette(uint32_t entries) {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < entries; ++i) {
        // The product stays within 32 bits for 256 entries and differs for each index, so an entry
        // that was moved or lost shows when ExpectPicture compares the colour table. Entry 1 has
        // the bytes 3, 2, 1, 0 from the lowest up.
        palette.push_back(0x010203u * i);
    }
    return palette;
}

// Indices of the decoded paletted image, row by row.
std::vector<uint32_t> Indices(const SPicture& picture) {
    // Works as Decode does, but reads palette indices, which cannot be blended and so are compared
    // as they are.
    CConduitRun run(flatten_test::FileOf(picture));
    EXPECT_EQ(run.Run(), ERR_NONE);
    CDibView view(run.image);
    std::vector<uint32_t> indices;
    for (int32_t y = 0; view.Valid() && y < view.Height(); ++y) {
        for (int32_t x = 0; x < view.Width(); ++x) {
            indices.push_back(view.Index(x, y));
        }
    }
    return indices;
}

TEST(FlattenLayer, PalettedCanvasesCopyIndicesWhateverModeAndOpacity) {
    SPicture picture;
    picture.depth = 8;
    picture.palette = Palette(256);
    SLayerModel top = PlainLayer(0, 0, 5, 4, 1, 200);
    top.layer.mode = 7;
    top.layer.opacity = 10;
    // A transparency of 1 is already enough to copy the index 200 whole, even at opacity 10. Only
    // the 0 at byte 7, column 2 of row 1, lets the lower layer's 3 through.
    top.layer.transparency = Plane(5, 4, 1);
    top.layer.transparency.bytes[7] = 0;
    picture.layers = {PlainLayer(0, 0, 5, 4, 1, 3), top};
    std::vector<uint32_t> want(20, 200);
    want[7] = 3;
    EXPECT_EQ(Indices(picture), want);
    ExpectDecodesLikeTheReference(picture);
}

// Without transparency a layer overwrites its own pixels and no others,
// wherever it lies within a byte of 1- or 4-bit rows.
TEST(FlattenLayer, PackedLayersWithoutTransparencyChangeOnlyTheirPixels) {
    // The positions start and end inside bytes. At 4 bits, left 1 and width 2 take the second half
    // of one byte and the first half of the next; at 1 bit, left 5 and width 6 cross from bit 5 of
    // one byte to bit 2 of the next. Negative lefts also skip pixels of the layer: -3 with width 7
    // paints columns 0 to 3.
    struct SCase {
        uint16_t depth;
        int32_t left;
        int32_t width;
    } cases[] = {{4, 1, 2}, {4, 2, 3}, {4, -1, 3}, {1, 3, 2}, {1, 5, 6}, {1, -3, 7}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.depth << " bits at " << c.left);
        SPicture picture;
        picture.depth = c.depth;
        // Thirteen pixels fill no whole number of bytes at either depth, so each row also ends in
        // a partly used byte.
        picture.width = 13;
        picture.height = 2;
        picture.palette = Palette(1u << c.depth);
        // The two indices are bitwise opposites within their depth (9 is 1001, 6 is 0110), so a
        // single bit written to a neighbour or left unwritten changes an index.
        const uint8_t top = c.depth == 4 ? 9 : 1;
        const uint8_t bottom = c.depth == 4 ? 6 : 0;
        picture.layers = {PlainLayer(0, 0, 13, 2, 1, bottom),
                          PlainLayer(c.left, 0, c.width, 2, 1, top)};
        std::vector<uint32_t> want;
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 13; ++x) {
                want.push_back(x >= c.left && x < c.left + c.width ? top : bottom);
            }
        }
        EXPECT_EQ(Indices(picture), want);
        ExpectDecodesLikeTheReference(picture);
    }
}

// Frame mode hands out the topmost layer's image and transparency when it
// is a raster layer, and no image when it is not.
TEST(FlattenLayer, FrameIsTheTopRasterLayer) {
    struct SCase {
        const char* name;
        uint32_t topType;
        bool frame;
    } cases[] = {{"raster", 1, true}, {"vector", 3, false}, {"adjustment", 4, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the run so that it is destroyed after it, when the run no longer holds
        // its bitmaps.
        CLeakCheck leaks;
        SPicture picture;
        SLayerModel top = ColourLayer(1, 1, 2, 2, kBlue);
        top.layer.type = c.topType;
        top.layer.transparency = Plane(2, 2, 77);
        // The vector and adjustment types need extension data of their own in the file; the raster
        // case goes without.
        if (c.topType == 3) {
            top.extension = qvxtest::Block(13, qvxtest::Chunk(qvxtest::ByteWriter().U32(0)));
        } else if (c.topType == 4) {
            top.extension = qvxtest::AdjustmentExtension(7, {qvxtest::CountingChunk(4)});
        }
        picture.layers = {ColourLayer(0, 0, 5, 4, kRed), top};
        CConduitRun run(flatten_test::FileOf(picture), CConduitRun::Mode::Frame);
        ASSERT_EQ(run.Run(), ERR_NONE);
        // The red raster layer below is no substitute: when the topmost layer is of another type,
        // both handles stay 0.
        if (!c.frame) {
            EXPECT_EQ(run.frameImage, 0u);
            EXPECT_EQ(run.frameTransparency, 0u);
            continue;
        }
        CDibView image(run.frameImage);
        ASSERT_TRUE(image.Valid());
        // The frame has the layer's own size, 2 wide, not the canvas's 5, and its pixels are
        // addressed from the layer's corner.
        EXPECT_EQ(image.Width(), 2);
        EXPECT_EQ(image.Bgr(1, 1), kBlue);
        CDibView plane(run.frameTransparency);
        ASSERT_TRUE(plane.Valid());
        // The plane comes out with its stored value 77, separate from the image, whose blue is not
        // weakened by it.
        EXPECT_EQ(plane.Index(0, 0), 77u);
    }
}

} // namespace
