// Empty rectangles (0 wide or 0 high) through the exports, in both format
// versions: their channels fill bitmaps of no pixels, and the rules of the
// flattening, of Finish and of the frame see those bitmaps. A stored
// composite or thumbnail of no pixels is passed on as if it had no image:
// the layers are flattened, and no thumbnail is handed out.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "support/composite_blocks.h"
#include "support/dib_view.h"
#include "support/extra_blocks.h"
#include "support/layer_blocks.h"
#include "support/leak_check.h"
#include "support/temp_file.h"
#include "support/v3_blocks.h"

namespace {

using namespace qvxtest;

using Pixel = std::array<uint8_t, 3>;

// A file of the layers, in version 4 (with `before` ahead of the layer
// bank) or version 3.
ByteWriter FileOf(bool v3, const std::vector<SLayerFields>& layers,
                  const SAttributesFields& attributes, const std::vector<ByteWriter>& before = {}) {
    if (!v3) {
        return LayeredFile(layers, attributes, before);
    }
    return V3File({V3LayerBank(layers, attributes.compression)}, attributes);
}

// A shown 24-bit layer of one grey over `rect`.
SLayerFields GreyLayer(SRectFields rect, uint8_t grey) {
    SLayerFields layer;
    layer.imageRect = rect;
    const uint32_t width = uint32_t(rect.right - rect.left);
    const uint32_t height = uint32_t(rect.bottom - rect.top);
    layer.savedRect = {0, 0, int32_t(width), int32_t(height)};
    for (uint16_t kind = 1; kind <= 3; ++kind) {
        layer.channels.push_back({0, kind, Rows(width, height, grey)});
    }
    return layer;
}

// DecodeQVX's picture, read through `check`, then freed.
void ExpectPicture(const ByteWriter& file, const std::function<void(const CDibView&)>& check) {
    CTempFile path(file.Data());
    HGLOBAL image = 0;
    ASSERT_EQ(DecodeQVX(path.c_str(), &image, nullptr), 0);
    {
        CDibView view(image);
        ASSERT_TRUE(view.Valid());
        check(view);
    }
    GlobalFree(image);
}

// The example of an 8 x 6 file: a background of (50, 50, 50), and over it a
// layer of (120, 120, 120) whose mask rectangle (3, 3)-(3, 3) is empty. With
// mask-outside-visible 0 nothing of the layer shows, whether it has an
// opaque transparency plane or none; with 1 it shows through its
// transparency plane alone.
TEST(EmptyRectangles, AnEmptyMaskHidesTheLayerUnlessOutsideIsVisible) {
    struct SCase {
        const char* name;
        bool transparency;
        uint8_t outsideVisible;
        uint8_t expected;
    } cases[] = {
        {"opaque transparency, outside hidden", true, 0, 50},
        {"no transparency, outside hidden", false, 0, 50},
        {"opaque transparency, outside visible", true, 1, 120},
    };
    for (const SCase& c : cases) {
        for (bool v3 : {false, true}) {
            for (uint16_t code = 0; code <= 2; ++code) {
                SCOPED_TRACE(::testing::Message() << c.name << (v3 ? ", version 3" : ", version 4")
                                                  << ", code " << code);
                CLeakCheck leaks;
                SLayerFields top = GreyLayer({0, 0, 8, 6}, 120);
                if (c.transparency) {
                    top.channels.push_back({1, 0, Rows(8, 6, 255)});
                }
                top.maskRect = {3, 3, 3, 3};
                top.maskOutsideVisible = c.outsideVisible;
                top.channels.push_back({2, 0, {}});
                const SAttributesFields attributes = LayeredAttributes(8, 6, 24, 2, code);
                ExpectPicture(
                    FileOf(v3, {GreyLayer({0, 0, 8, 6}, 50), top}, attributes),
                    [&](const CDibView& view) {
                        EXPECT_EQ(view.Bgr(2, 2), Pixel({c.expected, c.expected, c.expected}));
                        EXPECT_EQ(view.Bgr(7, 5), view.Bgr(2, 2));
                    });
            }
        }
    }
}

// The only layer has an empty image rectangle and a transparency channel:
// its transparency plane (of no pixels) means the canvas holds more than
// one opaque layer, so Finish merges the unpainted canvas with white.
TEST(EmptyRectangles, AnEmptyOnlyLayerWithTransparencyGivesWhite) {
    for (bool v3 : {false, true}) {
        SCOPED_TRACE(v3 ? "version 3" : "version 4");
        CLeakCheck leaks;
        SLayerFields only;
        only.imageRect = {1, 1, 1, 3};
        only.savedRect = {0, 0, 0, 2};
        only.channels = {{1, 0, {}}};
        ExpectPicture(
            FileOf(v3, {only}, LayeredAttributes(4, 3, 24, 1, 1)), [](const CDibView& view) {
                for (int32_t y = 0; y < 3; ++y) {
                    for (int32_t x = 0; x < 4; ++x) {
                        EXPECT_EQ(view.Bgr(x, y), Pixel({255, 255, 255})) << x << "," << y;
                    }
                }
            });
        // Without the transparency channel the layer leaves the canvas black.
        only.channels.clear();
        ExpectPicture(FileOf(v3, {only}, LayeredAttributes(4, 3, 24, 1, 1)),
                      [](const CDibView& view) {
                          EXPECT_EQ(view.Bgr(0, 0), Pixel({0, 0, 0}));
                      });
    }
}

// An alpha channel whose rectangle is 0 wide is the first alpha channel:
// the frame hands out its plane of no pixels, not the next channel's.
TEST(EmptyRectangles, AnEmptyAlphaChannelIsTheFramesFirst) {
    for (bool v3 : {false, true}) {
        SCOPED_TRACE(v3 ? "version 3" : "version 4");
        CLeakCheck leaks;
        const SAttributesFields attributes = LayeredAttributes(4, 3, 24, 1, 0);
        const SLayerFields layer = GreyLayer({0, 0, 4, 3}, 80);
        ByteWriter file;
        if (v3) {
            SV3MaskFields empty;
            empty.rect = {0, 0, 0, 2};
            empty.placement = {0, 0, 0, 2};
            empty.channels = {{3, 0, {}}};
            SV3MaskFields second;
            second.channels = {{3, 0, Rows(4, 3, 99)}};
            file = V3File({V3LayerBank({layer}, 0), V3AlphaBank({empty, second}, 0)}, attributes);
        } else {
            file = LayeredFile({layer}, attributes);
            file.Append(AlphaBank(
                {AlphaChannelBlock("empty", Box(0, 0, 0, 2), Box(0, 0, 0, 2), {MaskChannel(0, {})}),
                 AlphaChannelBlock("second", Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                                   {MaskChannel(0, Rows(4, 3, 99))})}));
        }
        CTempFile path(file.Data());
        HGLOBAL image = 0;
        HGLOBAL transparency = 0;
        HGLOBAL alpha = 0;
        ASSERT_EQ(DecodeQVXAsFrame(path.c_str(), &image, &transparency, &alpha, nullptr), 0);
        {
            CDibView plane(alpha);
            EXPECT_TRUE(plane.Valid());
            EXPECT_EQ(plane.Width(), 0);
            EXPECT_EQ(plane.Height(), 2);
            EXPECT_EQ(plane.BitCount(), 8);
            EXPECT_TRUE(plane.IsGreyRamp());
        }
        for (HGLOBAL handle : {image, transparency, alpha}) {
            if (handle) {
                GlobalFree(handle);
            }
        }
    }
}

// Stored images for the composite and thumbnail cases: a 24-bit one of
// `width` x `height` (with transparency), or an 8-bit one with its palette.
SStoredComposite Stored(int32_t width, int32_t height, uint16_t depth, uint16_t type) {
    return PatternComposite(CompositeFields(width, height, depth, 1, type), 7, depth == 24);
}

// A stored composite of no pixels is not the picture: the layers are
// flattened instead, whatever its depth (an 8-bit one takes its palette
// first). One with pixels still is the picture.
TEST(EmptyRectangles, AnEmptyStoredCompositeLeavesThePictureToTheLayers) {
    struct SCase {
        const char* name;
        SStoredComposite composite;
        bool stored; // the picture is the stored composite
    } cases[] = {
        {"0 wide", Stored(0, 3, 24, kStoredFull), false},
        {"0 high", Stored(4, 0, 24, kStoredFull), false},
        {"0 x 0 with a palette", Stored(0, 0, 8, kStoredFull), false},
        {"4 x 3", Stored(4, 3, 24, kStoredFull), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        const ByteWriter file =
            LayeredFile({GreyLayer({0, 0, 4, 3}, 80)}, LayeredAttributes(4, 3, 24, 1, 0),
                        {CompositeBankOf({c.composite})});
        ExpectPicture(file, [&](const CDibView& view) {
            EXPECT_EQ(view.Width(), 4);
            EXPECT_EQ(view.Height(), 3);
            EXPECT_EQ(view.Bgr(1, 1) == Pixel({80, 80, 80}), !c.stored);
        });
    }
}

// A stored thumbnail of no pixels is not handed out; in either version
// GetQVXThumbnail then reports no thumbnail. One with pixels still is.
TEST(EmptyRectangles, AnEmptyStoredThumbnailIsNoThumbnail) {
    struct SCase {
        const char* name;
        ByteWriter file;
        bool thumbnail;
    } cases[] = {
        {"version 4, 0 wide", QvxFile({CompositeBankOf({Stored(0, 2, 24, kStoredThumbnail)})}),
         false},
        {"version 4, 0 x 0 with a palette",
         QvxFile({CompositeBankOf({Stored(0, 0, 8, kStoredThumbnail)})}), false},
        {"version 4, 3 x 2", QvxFile({CompositeBankOf({Stored(3, 2, 24, kStoredThumbnail)})}),
         true},
        {"version 3, 0 high", V3File({V3CompositeBlock({2, 0, 24, 0, {}, {{5, 1, {}}}})}), false},
        {"version 3, 0 wide with a palette",
         V3File(
             {V3CompositeBlock({0, 2, 8, 0, std::vector<uint32_t>(256, 0x102030), {{5, 0, {}}}})}),
         false},
        {"version 3, 2 x 2", V3File({V3CompositeBlock({2, 2, 24, 0, {}, {{5, 1, Rows(2, 2, 9)}}})}),
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CTempFile path(c.file.Data());
        HGLOBAL thumbnail = 0;
        EXPECT_EQ(GetQVXThumbnail(path.c_str(), &thumbnail, nullptr), c.thumbnail ? 0 : 1);
        EXPECT_EQ(thumbnail != 0, c.thumbnail);
        if (thumbnail) {
            GlobalFree(thumbnail);
        }
    }
}

} // namespace
