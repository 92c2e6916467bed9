// Bitmaps of no pixels (0 wide or 0 high, as the reader makes them for
// empty rectangles) in the DIB helpers, the white merge, the mask
// combination and the compositing: their header and colour table are
// worked on, no pixel is touched, nothing fails for want of rows.
#include "assembly/combine_mask.h"
#include "assembly/composite_layer.h"
#include "assembly/white_merge.h"

#include "assembly/blend_ranges.h"
#include "assembly_test.h"
#include "platform/dib.h"
#include "reader/channels/channel.h"

namespace {

using assembly_test::BytesOf;
using assembly_test::HeaderOf;
using assembly_test::MakeDib;
using assembly_test::PixelOf;
using assembly_test::Val;
using Bytes = std::vector<uint8_t>;

class EmptyBitmapTest : public assembly_test::TablesTest {
protected:
    static HGLOBAL Empty(int64_t width, int64_t height, uint16_t depth) {
        HGLOBAL bitmap = 0;
        EXPECT_EQ(CreateChannelBitmap(width, height, depth, 1, 0, &bitmap), ERR_NONE);
        return bitmap;
    }

    struct SSize {
        int64_t width, height;
    };
    static constexpr SSize kSizes[] = {{0, 0}, {0, 3}, {4, 0}};
};

TEST_F(EmptyBitmapTest, HelpersWorkOnTheHeaderAndColourTable) {
    for (const SSize& size : kSizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        HGLOBAL plane = Empty(size.width, size.height, 8);
        ASSERT_TRUE(CLockedDib(plane).Valid());

        EXPECT_EQ(SetDIBResolution(plane, 2, 10.0), ERR_NONE);
        EXPECT_EQ(Val(HeaderOf(plane).biXPelsPerMeter), 1000);
        EXPECT_TRUE(NormaliseGreyPalette(plane));
        EXPECT_EQ(NearestPaletteIndex(plane, 9, 9, 9), 9);

        HGLOBAL entries = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256 * 4);
        {
            CLockedBlock bytes(entries);
            bytes.Data()[4 * 7 + 2] = 200; // entry 7 red
        }
        EXPECT_EQ(ApplyPalette(plane, 256, entries), ERR_NONE);
        EXPECT_EQ(NearestPaletteIndex(plane, 200, 0, 0), 7);
        EXPECT_EQ(ApplyPalette(plane, 16, entries), ERR_BAD_PARAMETER);
        EXPECT_FALSE(NormaliseGreyPalette(plane)) << "entry 7 is not grey";
        GlobalFree(entries);

        // Merging with white: nothing to merge either way, nothing changes.
        HGLOBAL image = Empty(size.width, size.height, 24);
        const Bytes before = BytesOf(image);
        MergeWithWhite(image, plane);
        EXPECT_EQ(BytesOf(image), before);
        HGLOBAL full = MakeDib(4, 3, 24, 0, 10, 20, 30);
        const Bytes fullBefore = BytesOf(full);
        MergeWithWhite(full, plane);
        EXPECT_EQ(BytesOf(full), fullBefore);
        GlobalFree(full);
        GlobalFree(image);
        GlobalFree(plane);
    }
}

// A mask plane of no pixels overlaps nothing: with the outside visible the
// result is the transparency plane, else it is all 0.
TEST_F(EmptyBitmapTest, AnEmptyMaskPlaneOverlapsNothing) {
    const RECT imageRect{0, 0, 4, 3};
    for (const SSize& size : kSizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        const RECT maskRect{2, 1, 2 + LONG(size.width), 1 + LONG(size.height)};
        HGLOBAL transparency = MakeDib(4, 3, 8, 1, 90, 90, 90);
        HGLOBAL mask = Empty(size.width, size.height, 8);
        for (uint8_t outsideVisible : {0, 1}) {
            HGLOBAL combined = 0;
            ASSERT_EQ(
                CombineMask(transparency, mask, imageRect, maskRect, outsideVisible, &combined),
                ERR_NONE);
            EXPECT_EQ(PixelOf(combined, 2, 1), Bytes{uint8_t(outsideVisible ? 90 : 0)});
            EXPECT_EQ(PixelOf(combined, 0, 0), Bytes{uint8_t(outsideVisible ? 90 : 0)});
            GlobalFree(combined);
        }
        GlobalFree(mask);
        GlobalFree(transparency);
    }
}

// A layer image or mask of no pixels paints nothing and is no error.
TEST_F(EmptyBitmapTest, AnEmptyLayerPaintsNothing) {
    SBlendRanges ranges;
    SBlendRangePair pairs[5];
    for (SBlendRangePair& pair : pairs) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    BuildBlendRanges(pairs, &ranges);
    for (const SSize& size : kSizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        HGLOBAL canvas = MakeDib(4, 3, 24);
        HGLOBAL coverage = MakeDib(4, 3, 8, 1);
        const Bytes before = BytesOf(canvas);
        HGLOBAL image = Empty(size.width, size.height, 24);
        HGLOBAL mask = Empty(size.width, size.height, 8);
        const RECT rect{1, 1, 1 + LONG(size.width), 1 + LONG(size.height)};
        EXPECT_EQ(CompositeLayer(canvas, coverage, image, mask, 255, 0, rect, &ranges), ERR_NONE);
        EXPECT_EQ(CompositeLayer(canvas, coverage, image, 0, 255, 0, rect, &ranges), ERR_NONE);
        EXPECT_EQ(BytesOf(canvas), before);
        GlobalFree(mask);
        GlobalFree(image);
        GlobalFree(coverage);
        GlobalFree(canvas);
    }
}

} // namespace
