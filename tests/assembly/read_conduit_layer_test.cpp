// Layers by mode, the frame layer's choice, and Finish.
#include <vector>

#include "read_conduit_fixture.h"

namespace {

using assembly_test::EntryOf;
using assembly_test::MakeDib;
using assembly_test::NewBlock;
using assembly_test::PixelOf;
using assembly_test::ReadConduitTest;
using assembly_test::SetEntry;
using assembly_test::SetPixel;
using assembly_test::Val;
using Bytes = std::vector<uint8_t>;

// The defaults describe a layer that qualifies as the frame: raster, shown, with a non-empty
// rectangle and an image. A test case changes one field at a time, so a different result can be
// put down to that field.
struct LayerSpec {
    uint32_t type = kLayerRaster0;
    uint8_t flags = kLayerShown;
    SRect rect = {0, 0, 4, 4};
    bool image = true;
};

// A layer with every bitmap a layer can carry.
SLayerInfo MakeLayer(const LayerSpec& spec) {
    // The blocks made here belong to whoever passes the layer on; nothing in this function or its
    // callers frees them, so PutLayer has to release or keep each one.
    SLayerInfo layer{};
    layer.size = sizeof layer;
    layer.type = spec.type;
    layer.flags = spec.flags;
    layer.imageRect = spec.rect;
    // Handle 0 stands for a missing image. The other three bitmaps are still allocated, so an
    // imageless layer also has blocks that must be released.
    layer.image = spec.image ? NewBlock() : 0;
    layer.transparency = NewBlock();
    layer.mask = NewBlock();
    layer.additional = NewBlock();
    return layer;
}

// Checks only that the handles were zeroed. That the memory itself was freed has to be checked
// separately through LiveBlocks.
void ExpectBitmapsCleared(const SLayerInfo& layer) {
    EXPECT_EQ(Val(layer.image), 0u);
    EXPECT_EQ(Val(layer.transparency), 0u);
    EXPECT_EQ(Val(layer.mask), 0u);
    EXPECT_EQ(Val(layer.additional), 0u);
}

class ReadConduitLayerTest : public ReadConduitTest {};

TEST_F(ReadConduitLayerTest, LayersNobodyPaintsAreReleased) {
    using Attach = KelvorErrorCode (*)(CGWReadConduit&, SFileDescription*);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. The conduit is
        // passed in at call time, so the table can be built before Restart prepares the conduit
        // for a case.
        Attach attach;
        uint32_t type;
    };
    const Attach image = [](CGWReadConduit& c, SFileDescription* d) { return c.AttachForImage(d); };
    const Attach frame = [](CGWReadConduit& c, SFileDescription* d) { return c.AttachForFrame(d); };
    const Case cases[] = {
        {"thumbnail request",
         [](CGWReadConduit& c, SFileDescription* d) { return c.AttachForThumbnail(d); },
         kLayerRaster0},
        {"file information",
         [](CGWReadConduit& c, SFileDescription* d) { return c.AttachForFileInfo(d, 1); },
         kLayerRaster2},
        {"vector layer in image mode", image, kLayerVector},
        {"adjustment layer in image mode", image, kLayerAdjustment},
        {"vector layer in frame mode", frame, kLayerVector},
        {"unknown type in frame mode", frame, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(c.attach(*conduit, &description), ERR_NONE);
        // Announces a file of one layer. The layer put below is then also the topmost one, so in
        // frame mode it is turned down for its type and not for its position.
        ASSERT_EQ(PutAttributes(1), ERR_NONE);
        LayerSpec spec;
        spec.type = c.type;
        SLayerInfo layer = MakeLayer(spec);
        EXPECT_EQ(T().PutLayer(C(), &layer), ERR_NONE);
        ExpectBitmapsCleared(layer);
        // MakeLayer allocated four blocks. Zeroed handles alone could hide a leak; a live count of
        // 0 shows that all four were freed.
        EXPECT_EQ(LiveBlocks(), 0);
    }
}

// In image mode raster layers go to the flattening, which releases their
// bitmaps whatever it paints.
TEST_F(ReadConduitLayerTest, ImageModeHandsRasterLayersToTheFlattening) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    // The count matches the two layers put by the loop, one for each raster type.
    ASSERT_EQ(PutAttributes(2), ERR_NONE);
    for (uint32_t type : {kLayerRaster0, kLayerRaster2}) {
        SLayerInfo layer{};
        layer.size = sizeof layer;
        layer.type = type;
        layer.flags = kLayerShown;
        layer.imageRect = SRect{0, 0, 4, 4};
        // Flattening gets a real bitmap whose 4 by 4 size agrees with imageRect, not a bare block
        // as in MakeLayer. The other three handles stay 0, so missing bitmaps are covered as well.
        layer.image = MakeDib(4, 4, 24, 0, 10, 20, 30);
        EXPECT_EQ(T().PutLayer(C(), &layer), ERR_NONE);
        ExpectBitmapsCleared(layer);
    }
}

// The frame is the topmost layer, and only when every layer up to it was a
// raster layer: the collection counts raster layers against the file's
// layer count.
TEST_F(ReadConduitLayerTest, FrameIsTheTopLayerWhenAllLayersAreRaster) {
    LayerSpec raster, vector, adjustment, hidden, empty, imageless;
    vector.type = kLayerVector;
    adjustment.type = kLayerAdjustment;
    hidden.flags = 0;
    // The first and third edges are both 2, so the rectangle has no area although its other extent
    // is 3.
    empty.rect = {2, 2, 2, 5};
    imageless.image = false;
    struct Case {
        const char* name;
        std::vector<LayerSpec> layers;
        bool frame;
    };
    // Hidden raster layers still count: with a hidden layer below a shown one the count reaches 2
    // of 2 and the top becomes the frame. With a vector layer below, only 1 of 2 is counted, so
    // even a perfect raster top is refused.
    const Case cases[] = {
        {"one raster layer", {raster}, true},
        {"raster on raster", {raster, raster, raster}, true},
        {"vector on top", {raster, vector}, false},
        {"adjustment on top", {raster, adjustment}, false},
        {"vector below", {vector, raster}, false},
        {"hidden top", {raster, hidden}, false},
        {"empty top", {raster, empty}, false},
        {"top without image", {raster, imageless}, false},
        {"hidden below a shown top", {hidden, raster}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(conduit->AttachForFrame(&description), ERR_NONE);
        ASSERT_EQ(PutAttributes(uint32_t(c.layers.size())), ERR_NONE);
        HGLOBAL topImage = 0, topTransparency = 0;
        for (const LayerSpec& spec : c.layers) {
            SLayerInfo layer = MakeLayer(spec);
            // The handles must be noted before PutLayer, which may zero them in the record. After
            // the loop they are those of the last layer, the only candidate for the frame.
            topImage = layer.image;
            topTransparency = layer.transparency;
            EXPECT_EQ(T().PutLayer(C(), &layer), ERR_NONE);
            // Mask and additional bitmap are given up for every layer in frame mode, including the
            // one whose image is kept.
            EXPECT_EQ(Val(layer.mask), 0u);
            EXPECT_EQ(Val(layer.additional), 0u);
        }
        // Starting from 1 makes an output that TakeFrame leaves unwritten show up, since 0 is
        // expected where there is nothing to hand out.
        HGLOBAL image = 1, transparency = 1, alpha = 1;
        conduit->TakeFrame(&image, &transparency, &alpha);
        EXPECT_EQ(image, c.frame ? topImage : 0u);
        EXPECT_EQ(transparency, c.frame ? topTransparency : 0u);
        EXPECT_EQ(alpha, 0u);
        // Handed-out blocks are still live and now belong to the test. Three raster layers bring
        // 12 blocks, of which only the top image and its transparency remain; without a frame
        // nothing may remain.
        EXPECT_EQ(LiveBlocks(), c.frame ? 2 : 0);
        ReleaseBlock(image);
        ReleaseBlock(transparency);
    }
}

// Finish mixes the canvas with white through its coverage plane only when
// more than one layer (or a layer with transparency) was flattened onto a
// 24-bit or greyscale image.
TEST_F(ReadConduitLayerTest, FinishMergesCoverageOnlyWhereTheRulesSay) {
    // The palette and 4-bit cases also have singleLayer 0, so their format alone keeps them from
    // being merged. The two single-layer cases have a suitable format and are held back by the
    // flag alone.
    struct Case {
        const char* name;
        uint8_t singleLayer;
        uint16_t depth;
        uint8_t greyscale;
        bool merged;
    };
    const Case cases[] = {
        {"24 bits, several layers", 0, 24, 0, true},  {"24 bits, one layer", 1, 24, 0, false},
        {"greyscale, several layers", 0, 8, 1, true}, {"greyscale, one layer", 1, 8, 1, false},
        {"colour palette", 0, 8, 0, false},           {"4 bits", 0, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
        ASSERT_EQ(PutAttributes(2, c.depth, c.greyscale), ERR_NONE);
        // Canvas and coverage are planted straight into the flattening state, so Finish is tested
        // without depending on what PutLayer paints. This has to follow Restart and the attach of
        // the same case.
        SFlattenState& state = conduit->FlattenState();
        const HGLOBAL canvas = MakeDib(2, 1, c.depth, c.greyscale);
        state.canvas = canvas;
        state.coverage = MakeDib(2, 1, 8, 1); // pixel 1 unpainted
        // Pixel 0 is fully covered and keeps its 0 bytes; pixel 1 has coverage 0 and turns into
        // 255 when merged. Without a merge both stay 0.
        SetPixel(state.coverage, 0, 0, {255});
        state.singleLayer = c.singleLayer;

        EXPECT_EQ(conduit->Finish(), ERR_NONE);
        EXPECT_EQ(LiveBlocks(), 1); // the coverage plane is gone
        HGLOBAL out = 0;
        conduit->TakeImage(&out);
        // The same handle comes back, so merging works in place and the canvas passes to the
        // caller, who frees it.
        ASSERT_EQ(out, canvas);
        const Bytes black = PixelOf(out, 0, 0);
        // The expected value takes its length from the pixel read, so one comparison serves both
        // 24-bit and palette canvases.
        EXPECT_EQ(black, Bytes(black.size(), 0));
        const Bytes unpainted = PixelOf(out, 1, 0);
        const uint8_t expected = c.merged ? 255 : 0;
        EXPECT_EQ(unpainted, Bytes(unpainted.size(), expected));
        GlobalFree(out);
    }
}

// The palette becomes the identity ramp and the indices are rewritten to match, so the picture
// looks the same. Index 40 pointed at grey 255 - 40 = 215; afterwards entry 40 is grey 40 and the
// pixel holds index 215.
TEST_F(ReadConduitLayerTest, FinishGivesAGreyCanvasTheIdentityRamp) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    ASSERT_EQ(PutAttributes(1, 8, 1), ERR_NONE);
    const HGLOBAL canvas = MakeDib(2, 1, 8, 1);
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t g = uint8_t(255 - i);
        SetEntry(canvas, i, {g, g, g, 0});
    }
    SetPixel(canvas, 0, 0, {40});
    conduit->FlattenState().canvas = canvas;
    EXPECT_EQ(conduit->Finish(), ERR_NONE);
    HGLOBAL out = 0;
    conduit->TakeImage(&out);
    ASSERT_EQ(out, canvas);
    EXPECT_EQ(EntryOf(out, 40), (Bytes{40, 40, 40, 0}));
    EXPECT_EQ(PixelOf(out, 0, 0), Bytes{215});
    GlobalFree(out);
}

TEST_F(ReadConduitLayerTest, FinishLeavesTheCanvasWhenNoImageIsNeeded) {
    // A stored composite arrived after layers were flattened: it wins, and
    // the canvas waits for the destructor.
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    ASSERT_EQ(PutAttributes(1), ERR_NONE);
    conduit->FlattenState().canvas = MakeDib(2, 2, 24);
    conduit->FlattenState().coverage = MakeDib(2, 2, 8, 1);
    const HGLOBAL composite = MakeDib(2, 2, 24);
    // A held composite makes NeedImage answer no, which is the condition under which Finish leaves
    // the canvas alone.
    ASSERT_EQ(T().PutComposite(C(), composite), ERR_NONE);
    EXPECT_EQ(conduit->Finish(), ERR_NONE);
    HGLOBAL out = 0;
    conduit->TakeImage(&out);
    EXPECT_EQ(out, composite);
    // The three blocks are the composite, now owned by the test, plus the canvas and the coverage
    // plane. Unlike a Finish that uses the canvas, this one does not release the coverage.
    EXPECT_EQ(LiveBlocks(), 3);
    GlobalFree(out);

    // Nothing flattened: nothing to hand out.
    Restart();
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    EXPECT_EQ(conduit->Finish(), ERR_NONE);
    // The variable still holds the composite handle freed above, so reading 0 afterwards shows
    // that TakeImage writes its output even when it has nothing to give.
    conduit->TakeImage(&out);
    EXPECT_EQ(out, 0u);

    // Frame mode never turns a canvas into an image.
    Restart();
    ASSERT_EQ(conduit->AttachForFrame(&description), ERR_NONE);
    conduit->FlattenState().canvas = MakeDib(2, 2, 24);
    EXPECT_EQ(conduit->Finish(), ERR_NONE);
    conduit->TakeImage(&out);
    EXPECT_EQ(out, 0u);
}

} // namespace
