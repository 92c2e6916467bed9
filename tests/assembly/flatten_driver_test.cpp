// The flattening driver called directly, with layers no reader makes: the
// empty mask rectangle, masks and layers of other sizes and depths, and
// the combined mask's values.
#include "assembly/combine_mask.h"
#include "assembly/composite_layer.h"
#include "assembly/flatten.h"
#include "assembly_test.h"
#include "blend/blend_tables.h"

namespace {

using assembly_test::BytesOf;
using assembly_test::MakeDib;
using assembly_test::PixelOf;
using assembly_test::SetPixel;
using assembly_test::Val;
using Bytes = std::vector<uint8_t>;

class FlattenDriverTest : public assembly_test::LeakCheckedTest {
protected:
    void SetUp() override {
        BuildBlendTables();
        LeakCheckedTest::SetUp();
        attributes.size = sizeof attributes;
        attributes.width = 4;
        attributes.height = 4;
        attributes.bitDepth = 24;
        state.attributes = &attributes;
        state.singleLayer = 1;
    }
    void TearDown() override {
        state.canvas = ReleaseBlock(state.canvas);
        state.coverage = ReleaseBlock(state.coverage);
        LeakCheckedTest::TearDown();
    }

    // A shown 24-bit layer over the whole canvas, blue, with a plane of
    // `transparency` (0: none).
    SLayerInfo Layer(uint8_t transparency) {
        SLayerInfo layer{};
        layer.size = sizeof layer;
        layer.flags = kLayerShown;
        layer.opacity = 255;
        layer.imageRect = SRect{0, 0, 4, 4};
        layer.image = MakeDib(4, 4, 24, 0, 0, 0, 255);
        if (transparency) {
            layer.transparency = MakeDib(4, 4, 8, 1, transparency, transparency, transparency);
        }
        for (SBlendRangePair& pair : layer.blendRanges) {
            pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
        }
        return layer;
    }

    SImageAttributes attributes{};
    SFlattenState state{};
};

// A mask rectangle that is empty hides the layer unless it is visible
// outside its mask; then its transparency alone governs it.
TEST_F(FlattenDriverTest, EmptyMaskRectangleHidesOrIsIgnored) {
    for (uint8_t outside : {0, 1}) {
        SCOPED_TRACE(int(outside));
        SLayerInfo first = Layer(0);
        first.image = ReleaseBlock(first.image);
        first.image = MakeDib(4, 4, 24, 0, 255, 0, 0);
        ASSERT_EQ(FlattenLayer(&state, &first), ERR_NONE);
        SLayerInfo top = Layer(255);
        top.mask = MakeDib(2, 2, 8, 1);
        top.maskRect = SRect{2, 2, 2, 4};
        top.maskOutsideVisible = outside;
        ASSERT_EQ(FlattenLayer(&state, &top), ERR_NONE);
        EXPECT_EQ(Val(top.mask), 0u) << "released";
        EXPECT_EQ(PixelOf(state.canvas, 1, 1), outside ? (Bytes{255, 0, 0}) : (Bytes{0, 0, 255}));
        EXPECT_EQ(Val(state.singleLayer), 0);
        state.canvas = ReleaseBlock(state.canvas);
        state.coverage = ReleaseBlock(state.coverage);
        EXPECT_EQ(LiveBlocks(), 0);
    }
}

TEST_F(FlattenDriverTest, FailuresReleaseTheLayerAndKeepTheCanvas) {
    SLayerInfo first = Layer(0);
    ASSERT_EQ(FlattenLayer(&state, &first), ERR_NONE);
    SLayerInfo wrongMask = Layer(200);
    wrongMask.image = ReleaseBlock(wrongMask.image);
    wrongMask.image = MakeDib(3, 2, 24);
    wrongMask.imageRect = SRect{0, 0, 3, 2};
    wrongMask.transparency = ReleaseBlock(wrongMask.transparency);
    wrongMask.transparency = MakeDib(2, 2, 8, 1); // neither the layer's nor the canvas's size
    wrongMask.mask = MakeDib(4, 4, 8, 1, 255, 255, 255);
    wrongMask.maskRect = SRect{0, 0, 4, 4};
    EXPECT_EQ(FlattenLayer(&state, &wrongMask), ERR_BAD_PARAMETER);
    SLayerInfo noMemory = Layer(0);
    noMemory.mask = MakeDib(4, 4, 8, 1, 255, 255, 255);
    noMemory.maskRect = SRect{0, 0, 4, 4};
    gwqvx::testing::FailNthGlobalAlloc(1); // the combined mask
    EXPECT_EQ(FlattenLayer(&state, &noMemory), ERR_OUT_OF_MEMORY);
    gwqvx::testing::FailNthGlobalAlloc(0);
    EXPECT_EQ(LiveBlocks(), 2) << "only the canvas and its coverage";
    attributes.width = 0;
    SLayerInfo noImage = Layer(9);
    state.canvas = ReleaseBlock(state.canvas);
    state.coverage = ReleaseBlock(state.coverage);
    EXPECT_EQ(FlattenLayer(&state, &noImage), ERR_BAD_PARAMETER);
    EXPECT_EQ(LiveBlocks(), 0);
}

// T x K inside the overlap of the image and mask rectangles, rounded by the
// division table; outside it T or 0. Without T, 255 stands for it.
TEST_F(FlattenDriverTest, CombinedMaskValues) {
    HGLOBAL t = MakeDib(3, 2, 8, 1, 100, 100, 100);
    HGLOBAL k = MakeDib(2, 2, 8, 1, 128, 128, 128);
    SetPixel(k, 1, 1, {0}); // lands on the result's pixel (2, 0)
    const RECT image{10, 20, 13, 22};
    const RECT mask{11, 19, 13, 21}; // overlap: x 11..12, y 20
    struct SCase {
        HGLOBAL transparency;
        uint8_t outside;
        Bytes top;    // the result's first row
        Bytes bottom; // its second row
    } cases[] = {
        {t, 0, {0, 50, 0}, {0, 0, 0}},
        {t, 1, {100, 50, 0}, {100, 100, 100}},
        {0, 0, {0, 128, 0}, {0, 0, 0}},
        {0, 1, {255, 128, 0}, {255, 255, 255}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.transparency ? "T" : "no T") << int(c.outside));
        HGLOBAL out = 0;
        ASSERT_EQ(CombineMask(c.transparency, k, image, mask, c.outside, &out), ERR_NONE);
        EXPECT_EQ((Bytes{PixelOf(out, 0, 0)[0], PixelOf(out, 1, 0)[0], PixelOf(out, 2, 0)[0]}),
                  c.top);
        EXPECT_EQ((Bytes{PixelOf(out, 0, 1)[0], PixelOf(out, 1, 1)[0], PixelOf(out, 2, 1)[0]}),
                  c.bottom);
        ReleaseBlock(out);
    }
    HGLOBAL out = 0;
    EXPECT_EQ(CombineMask(t, 0, image, mask, 0, &out), ERR_BAD_PARAMETER);
    EXPECT_EQ(CombineMask(0, k, RECT{5, 5, 5, 9}, mask, 0, &out), ERR_BAD_PARAMETER);
    EXPECT_EQ(out, 0u);
    ReleaseBlock(t);
    ReleaseBlock(k);
}

TEST_F(FlattenDriverTest, CompositeRegionRules) {
    HGLOBAL canvas = MakeDib(4, 4, 24);
    HGLOBAL coverage = MakeDib(4, 4, 8, 1);
    HGLOBAL layer = MakeDib(4, 4, 24, 0, 0, 0, 255);
    SetPixel(layer, 0, 0, {1, 2, 3});
    SetPixel(layer, 1, 1, {4, 5, 6});
    // A layer the canvas's size under a smaller mask paints the mask's
    // region from the same canvas position.
    HGLOBAL mask = MakeDib(2, 2, 8, 1, 255, 255, 255);
    EXPECT_EQ(CompositeLayer(canvas, coverage, layer, mask, 255, 0, RECT{1, 1, 3, 3}, nullptr),
              ERR_NONE);
    EXPECT_EQ(PixelOf(canvas, 1, 1), (Bytes{4, 5, 6}));
    EXPECT_EQ(PixelOf(canvas, 0, 0), (Bytes{0, 0, 0}));
    EXPECT_EQ(PixelOf(canvas, 3, 3), (Bytes{0, 0, 0}));
    // Reaching left and above: the cut-off part is skipped in the layer too.
    EXPECT_EQ(CompositeLayer(canvas, coverage, layer, mask, 255, 0, RECT{-1, -1, 1, 1}, nullptr),
              ERR_NONE);
    EXPECT_EQ(PixelOf(canvas, 0, 0), (Bytes{1, 2, 3}));
    // A mask that fits neither, a layer of another depth, missing bitmaps.
    HGLOBAL small = MakeDib(3, 3, 24);
    EXPECT_EQ(CompositeLayer(canvas, coverage, small, mask, 255, 0, RECT{0, 0, 3, 3}, nullptr),
              ERR_BAD_PARAMETER);
    HGLOBAL grey = MakeDib(4, 4, 8, 1, 9, 9, 9);
    const Bytes before = BytesOf(canvas);
    EXPECT_EQ(CompositeLayer(canvas, coverage, grey, 0, 255, 0, RECT{0, 0, 4, 4}, nullptr),
              ERR_NONE);
    EXPECT_EQ(BytesOf(canvas), before) << "a layer of another depth is not painted";
    EXPECT_EQ(CompositeLayer(0, coverage, layer, 0, 255, 0, RECT{0, 0, 4, 4}, nullptr),
              ERR_BAD_PARAMETER);
    EXPECT_EQ(CompositeLayer(canvas, coverage, 0, 0, 255, 0, RECT{0, 0, 4, 4}, nullptr),
              ERR_BAD_PARAMETER);
    for (HGLOBAL h : {canvas, coverage, layer, mask, small, grey}) {
        ReleaseBlock(h);
    }
}

} // namespace
