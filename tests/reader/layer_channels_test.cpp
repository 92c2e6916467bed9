// A layer's channels: which bitmap each fills, its size, depth and fill,
// where the rows land, and the damaged channel lists that are refused.
#include "layer_fixture.h"
#include "support/channel_data.h"
#include "support/leak_check.h"

namespace qvxtest {
namespace {

using Plane = std::vector<std::vector<uint8_t>>;

// The canvas is fixed at 4 by 3 pixels, the size the expected rows below are written for. The
// layer count comes last here but fourth in LayeredAttributes. It has to match the layers put in
// the file, because the reader takes the number of layers from the attributes and not from the
// bank.
SAttributesFields Attributes(uint16_t depth, uint16_t code, uint8_t greyscale = 0,
                             uint16_t layers = 1) {
    return LayeredAttributes(4, 3, depth, layers, code, greyscale);
}

// A 24-bit layer whose colour channels and transparency cover only part of
// the image rectangle: the rest of the image is white, the rest of the
// plane 0.
TEST(LayerChannels, PartlyCoveredLayerKeepsItsFillElsewhere) {
    // The three compression codes must give the same pixels, so the expected values do not depend
    // on the code.
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        // Declared before the run and therefore destroyed after it, so the check also covers what
        // the run still holds when it goes out of scope.
        CLeakCheck leaks;
        SLayerFields fields;
        fields.imageRect = {10, 20, 14, 23};
        // The saved rectangle is relative to the image rectangle: columns 1 and 2 of row 1 inside
        // a 4 by 3 bitmap, or {11, 21, 13, 22} on the canvas. Each channel therefore stores one
        // row of two bytes.
        fields.savedRect = {1, 1, 3, 2};
        fields.channels = ColourChannels({{11, 12}}, {{21, 22}}, {{31, 32}});
        fields.channels.push_back({1, 0, {{100, 200}}});
        CLayerRun run(LayeredFile({fields}, Attributes(24, code)));
        ASSERT_EQ(run.Read(), ERR_NONE);
        const SLayerInfo layer = run.Layers().at(0);
        CDibView image(layer.image);
        ASSERT_TRUE(image.Valid());
        EXPECT_EQ(image.Width(), 4);
        EXPECT_EQ(image.Height(), 3);
        EXPECT_EQ(image.BitCount(), 24);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                const bool covered = y == 1 && (x == 1 || x == 2);
                // The bitmap holds blue, green, red, while the channels were given as red, green,
                // blue. At x = 1 the first stored bytes are red 11, green 21 and blue 31, so the
                // pixel reads {31, 21, 11}; at x = 2 it reads {32, 22, 12}.
                const std::array<uint8_t, 3> want =
                    covered
                        ? std::array<uint8_t, 3>{uint8_t(30 + x), uint8_t(20 + x), uint8_t(10 + x)}
                        : std::array<uint8_t, 3>{255, 255, 255};
                EXPECT_EQ(image.Bgr(x, y), want) << x << ", " << y;
            }
        }
        EXPECT_EQ(PlaneRows(layer.transparency),
                  (Plane{{0, 0, 0, 0}, {0, 100, 200, 0}, {0, 0, 0, 0}}));
        // A plane exists only if a channel asks for it: without a mask channel the mask handle
        // stays 0.
        EXPECT_EQ(Val(layer.mask), 0u);
    }
}

TEST(LayerChannels, SecondTransparencyChannelGoesIntoTheSamePlane) {
    CLeakCheck leaks;
    SLayerFields fields;
    // Only the top row is saved, so the two rows below show that a repeated channel leaves the
    // plane's zero fill alone.
    fields.savedRect = {0, 0, 4, 1};
    fields.channels = {{1, 0, Rows(4, 1, 10)}, {1, 0, Rows(4, 1, 30)}};
    // The second channel lands on the same rectangle and overwrites it.
    CLayerRun run(LayeredFile({fields}, Attributes(24, 1)));
    ASSERT_EQ(run.Read(), ERR_NONE);
    EXPECT_EQ(PlaneRows(run.Layers().at(0).transparency),
              (Plane{{30, 30, 30, 30}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
    // Counts the handles delivered. A second plane made for the second channel would show up here
    // as 2, even if the record named only one of them.
    EXPECT_EQ(run.conduit.Kept().size(), 1u) << "one plane";
}

TEST(LayerChannels, MaskChannelsFillThePlaneOfTheMaskRectangle) {
    // Channel types 2 and 7 both end in the layer's single mask plane, with the same placement.
    for (uint16_t type : {2, 7}) {
        SCOPED_TRACE(type);
        CLeakCheck leaks;
        SLayerFields fields;
        // The mask rectangle has a negative origin and measures 3 by 2. The saved mask rectangle
        // is relative to it and starts at column 1, so the stored 2 by 2 values fill columns 1 and
        // 2 and column 0 keeps its 0. Using the saved rectangle as canvas coordinates would shift
        // them.
        fields.maskRect = {-1, -1, 2, 1};
        fields.savedMaskRect = {1, 0, 3, 2};
        fields.channels = {{type, 0, {{1, 2}, {3, 4}}}};
        CLayerRun run(LayeredFile({fields}, Attributes(8, 2)));
        ASSERT_EQ(run.Read(), ERR_NONE);
        const SLayerInfo layer = run.Layers().at(0);
        EXPECT_EQ(Val(layer.image), 0u);
        EXPECT_EQ(Val(layer.transparency), 0u);
        CDibView mask(layer.mask);
        ASSERT_TRUE(mask.Valid());
        // The mask carries a grey ramp although the attributes describe an 8-bit image that is not
        // greyscale: its palette does not follow the image's.
        EXPECT_TRUE(mask.IsGreyRamp());
        EXPECT_EQ(PlaneRows(layer.mask), (Plane{{0, 1, 2}, {0, 3, 4}}));
    }
}

TEST(LayerChannels, ImageBitmapHasTheImageDepth) {
    // Below 8 bits a stored byte packs several pixels, highest bits first. 0xA0 is 1010 0000 and
    // gives the 1-bit pixels 1, 0, 1, 0; 0x3C gives the 4-bit pixels 3 and 12, repeated by the
    // next byte. Depths up to 8 use a single image channel of type 0 and kind 0.
    struct SCase {
        uint16_t depth;
        uint8_t greyscale;
        ChannelRows rows;              // as stored, one per image row
        std::vector<uint32_t> indices; // the first row's first pixels
    } cases[] = {
        {1, 0, Rows(4, 3, 0xA0), {1, 0, 1, 0}},
        {4, 0, Rows(4, 3, 0x3C), {3, 12, 3, 12}},
        {8, 1, Rows(4, 3, 77), {77, 77, 77, 77}},
        {8, 0, Rows(4, 3, 200), {200, 200, 200, 200}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.depth << " bits, grey " << int(c.greyscale));
        CLeakCheck leaks;
        SLayerFields fields;
        fields.channels = {{0, 0, c.rows}};
        CLayerRun run(LayeredFile({fields}, Attributes(c.depth, 1, c.greyscale)));
        ASSERT_EQ(run.Read(), ERR_NONE);
        CDibView image(run.Layers().at(0).image);
        ASSERT_TRUE(image.Valid());
        EXPECT_EQ(image.BitCount(), c.depth);
        EXPECT_EQ(image.IsGreyRamp(), c.greyscale == 1);
        for (int32_t x = 0; x < 4; ++x) {
            // Row 2 is the last one. All rows of a case are alike, so the listed indices hold for
            // it too, and reading it shows that the fill reached the end of the bitmap.
            EXPECT_EQ(image.Index(x, 2), c.indices[size_t(x)]) << x;
        }
    }
}

// A channel of a type no bitmap has is moved over by its stated compressed
// length; the channel after it is read as usual.
TEST(LayerChannels, UnknownChannelTypeIsMovedOver) {
    CLeakCheck leaks;
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        SLayerFields fields;
        fields.channels = {{3, 0, Rows(4, 3, 9)}, {1, 0, Rows(4, 3, 50)}};
        // The same layer is stored twice and the second copy is examined. If the jump over the
        // type 3 channel ended at a wrong place, the second layer would not be found or its plane
        // would be wrong.
        CLayerRun run(LayeredFile({fields, fields}, Attributes(24, code, 0, 2)));
        ASSERT_EQ(run.Read(), ERR_NONE);
        ASSERT_EQ(run.conduit.Count("PutLayer"), 2u);
        EXPECT_EQ(PlaneRows(run.Layers().at(1).transparency), Rows(4, 3, 50));
    }
}

// Colour channels in any order among channels of other kinds, in view
// (where a colour may wait for the next channel to be stored with it) and
// read through: every colour lands, and the missing ones stay white.
TEST(LayerChannels, EveryColourLandsWhateverChannelsFollowIt) {
    const ChannelRows red = PatternRows(4, 3, 1);
    const ChannelRows green = PatternRows(4, 3, 2);
    const ChannelRows blue = PatternRows(4, 3, 3);
    const SChannelFields unknown{3, 0, Rows(4, 3, 9)};
    const SChannelFields alpha{1, 0, Rows(4, 3, 50)};
    const SChannelFields r{0, 1, red}, g{0, 2, green}, b{0, 3, blue};
    // The orders put an unknown or transparency channel between colours, after the last one, or
    // leave colours out. In {g, unknown} red and blue are missing, so each pixel must read {255,
    // green, 255}.
    const std::vector<std::vector<SChannelFields>> orders = {
        {r, g, b, unknown}, {r, g, unknown, b}, {r, unknown, g, b, alpha},
        {b, r, g},          {g, unknown},       {r, b, alpha, g}};
    for (uint16_t code = 0; code <= 2; ++code) {
        for (bool inView : {false, true}) {
            for (size_t o = 0; o < orders.size(); ++o) {
                SCOPED_TRACE(::testing::Message()
                             << "code " << code << (inView ? " in view" : "") << " order " << o);
                CLeakCheck leaks;
                SLayerFields fields;
                fields.channels = orders[o];
                CLayerRun run(LayeredFile({fields}, Attributes(24, code)));
                // Has to be set before Read, since it selects which of the two ways the reader
                // gets at the channel data.
                run.file.SetInView(inView);
                ASSERT_EQ(run.Read(), ERR_NONE);
                bool has[4] = {};
                for (const SChannelFields& c : orders[o]) {
                    // Kinds 1 to 3 are red, green and blue. Slot 0 collects the channels that are
                    // not colours and is never looked at, so an unknown or transparency channel
                    // cannot mark a colour as present.
                    has[c.type == 0 ? c.kind : 0] = true;
                }
                CDibView image(run.Layers().at(0).image);
                ASSERT_TRUE(image.Valid());
                for (int32_t y = 0; y < 3; ++y) {
                    for (int32_t x = 0; x < 4; ++x) {
                        const auto at = [&](bool present, const ChannelRows& rows) {
                            return present ? rows[size_t(y)][size_t(x)] : uint8_t(255);
                        };
                        EXPECT_EQ(image.Bgr(x, y),
                                  (std::array<uint8_t, 3>{at(has[3], blue), at(has[2], green),
                                                          at(has[1], red)}))
                            << x << ", " << y;
                    }
                }
            }
        }
    }
}

// An empty rectangle gives bitmaps of no pixels (0 wide or 0 high), an
// inverted one none at all; either way the channels' data is read, so the
// next layer is found.
TEST(LayerChannels, EmptyRectanglesMakeBitmapsOfNoPixels) {
    struct SCase {
        const char* name;
        SRectFields imageRect;
        SRectFields maskRect;
        int32_t width, height;         // of the image and transparency bitmaps, -1: none
        int32_t maskWidth, maskHeight; // of the mask plane, -1: none
    } cases[] = {
        {"no columns", {3, 3, 3, 6}, {0, 0, 4, 3}, 0, 3, 4, 3},
        {"no rows", {1, 2, 5, 2}, {0, 0, 4, 3}, 4, 0, 4, 3},
        {"an empty mask", {0, 0, 4, 3}, {3, 3, 3, 3}, 4, 3, 0, 0},
        {"an inverted image rectangle", {5, 3, 1, 6}, {2, 2, 2, 5}, -1, -1, 0, 3},
        {"an inverted mask", {0, 0, 4, 3}, {3, 3, 1, 1}, 4, 3, -1, -1},
    };
    // Maps a missing bitmap to (-1, -1), which keeps it apart from a bitmap that exists but has no
    // pixels, such as (0, 3) for {3, 3, 3, 6}.
    auto size = [](HGLOBAL bitmap) {
        CDibView view(bitmap);
        return bitmap ? std::make_pair(view.Width(), view.Height()) : std::make_pair(-1, -1);
    };
    for (const SCase& c : cases) {
        for (uint16_t code = 0; code <= 2; ++code) {
            SCOPED_TRACE(::testing::Message() << c.name << ", compression " << code);
            CLeakCheck leaks;
            SLayerFields empty;
            empty.imageRect = c.imageRect;
            empty.maskRect = c.maskRect;
            // The saved rectangles stay 4 by 3 while the bitmaps shrink to nothing, so every
            // channel still carries twelve bytes. The reader has to consume them without storing
            // what falls outside the bitmap.
            empty.savedRect = {0, 0, 4, 3};
            empty.savedMaskRect = {0, 0, 4, 3};
            empty.channels = {
                {0, 0, Rows(4, 3, 50)}, {1, 0, Rows(4, 3, 60)}, {2, 0, Rows(4, 3, 65)}};
            SLayerFields next;
            next.name = "next";
            next.channels = {{1, 0, Rows(4, 3, 70)}};
            CLayerRun run(LayeredFile({empty, next}, Attributes(8, code, 1, 2)));
            ASSERT_EQ(run.Read(), ERR_NONE);
            const std::vector<SLayerInfo> layers = run.Layers();
            ASSERT_EQ(layers.size(), 2u);
            EXPECT_EQ(size(layers[0].image), std::make_pair(c.width, c.height));
            EXPECT_EQ(size(layers[0].transparency), std::make_pair(c.width, c.height));
            EXPECT_EQ(size(layers[0].mask), std::make_pair(c.maskWidth, c.maskHeight));
            CDibView image(layers[0].image);
            // A bitmap of no pixels is still a well-formed one with a header; only the inverted
            // rectangle leaves the handle 0.
            EXPECT_EQ(image.Valid(), layers[0].image != 0);
            EXPECT_STREQ(layers[1].name, "next");
            EXPECT_EQ(PlaneRows(layers[1].transparency), Rows(4, 3, 70));
        }
    }
}

TEST(LayerChannels, DamagedChannelsAreRefused) {
    // One intact uncompressed channel, reused by the cases so that each differs from a readable
    // file in a single respect.
    const ByteWriter good = ChannelBlock(0, {1, 0, Rows(4, 3, 1)});
    const ByteWriter data = ByteWriter().Bytes(RawChannel(Rows(4, 3, 1)));
    // A wrong block, chunk or length gives ERR_BAD_FILE, and data that runs out gives ERR_READ.
    // The last two cases have intact channels but sizes that cannot be allocated: from INT32_MIN
    // to INT32_MAX is 4294967295 columns, which taken as a signed 32-bit width would become -1 and
    // pass for an inverted rectangle.
    struct SCase {
        const char* name;
        SRectFields imageRect;
        ByteWriter channels; // after the layer chunk
        KelvorErrorCode expected;
    } cases[] = {
        {"bitmap chunk shorter than 8", {0, 0, 4, 3}, Chunk(ByteWriter().U16(1)), ERR_BAD_FILE},
        {"not a channel block",
         {0, 0, 4, 3},
         BitmapChunk(1).Append(Block(6, Chunk(ByteWriter().Zeros(12)).Append(data))),
         ERR_BAD_FILE},
        {"channel block of length 0",
         {0, 0, 4, 3},
         BitmapChunk(1).Append(BlockWithLength(5, 0, Chunk(ByteWriter().Zeros(12)))),
         ERR_BAD_FILE},
        {"no channel chunk",
         {0, 0, 4, 3},
         BitmapChunk(1).Append(Block(5, ByteWriter().U32(0))),
         ERR_BAD_FILE},
        {"channel chunk without its kind",
         {0, 0, 4, 3},
         BitmapChunk(1).Append(Block(5, Chunk(ByteWriter().Zeros(9)).Append(data))),
         ERR_BAD_FILE},
        {"data cut short",
         {0, 0, 4, 3},
         BitmapChunk(1).Append(ByteWriter(good.Prefix(good.Size() - 1))),
         ERR_READ},
        {"more channels than stored", {0, 0, 4, 3}, BitmapChunk(2).Append(good), ERR_READ},
        {"an image no bitmap can have",
         {0, 0, INT32_MAX, 3},
         BitmapChunk(1).Append(good),
         ERR_OUT_OF_MEMORY},
        {"a rectangle past 32 bits",
         {INT32_MIN, 0, INT32_MAX, 3},
         BitmapChunk(1).Append(good),
         ERR_OUT_OF_MEMORY},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SLayerFields fields;
        fields.imageRect = c.imageRect;
        // Assembled by hand because the case supplies everything after the layer chunk, the bitmap
        // chunk with its channel count included. The outer lengths are computed around the damaged
        // part and stay consistent with it.
        ByteWriter file = Header(4, 0)
                              .Append(AttributesBlock(Attributes(24, 0)))
                              .Append(Block(3, Block(4, LayerChunk(fields).Append(c.channels))));
        CLayerRun run(file);
        EXPECT_EQ(run.Read(), c.expected);
        // A layer is delivered only once all its channels are read, so a failure in any of them
        // means no call, and the bitmaps already made must be released by the reader.
        EXPECT_EQ(run.conduit.Count("PutLayer"), 0u);
    }
}

} // namespace
} // namespace qvxtest
