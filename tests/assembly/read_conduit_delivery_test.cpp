// What the read conduit keeps and what it releases of every block it is
// handed, and how the request takes the kept ones out. The fixture fails
// any test that leaves a block alive after the conduit is gone.
#include <cstring>
#include <functional>

#include "exif/exif.h"
#include "read_conduit_fixture.h"

namespace {

using assembly_test::MakeDib;
using assembly_test::NewBlock;
using assembly_test::PixelOf;
using assembly_test::ReadConduitTest;
using assembly_test::SetPixel;
using assembly_test::Val;
using Bytes = std::vector<uint8_t>;

// Adds only a suite name. Each test starts with a new conduit that is not attached yet, so it has
// to choose a request before it delivers anything.
class ReadConduitDeliveryTest : public ReadConduitTest {};

// The flag 1 passed to AttachForFileInfo makes the conduit store the tree in the description; the
// next test passes 0 and sees it released.
TEST_F(ReadConduitDeliveryTest, ExifIsKeptOnlyWhereTheRequestHandsItOut) {
    ASSERT_EQ(conduit->AttachForFileInfo(&description, 1), ERR_NONE);
    // A null tree is accepted and stores nothing.
    HGLOBAL none = 0;
    EXPECT_EQ(T().PutExifData(C(), &none), ERR_NONE);
    EXPECT_EQ(Val(description.exif), 0u);

    const HGLOBAL first = NewBlock();
    HGLOBAL caller = first;
    EXPECT_EQ(T().PutExifData(C(), &caller), ERR_NONE);
    // The caller's handle is cleared, which marks that ownership has moved and keeps the caller
    // from freeing the block again.
    EXPECT_EQ(caller, 0u);
    EXPECT_EQ(Val(description.exif), first);
    // A second tree replaces the first, which is released.
    const HGLOBAL second = NewBlock();
    caller = second;
    EXPECT_EQ(T().PutExifData(C(), &caller), ERR_NONE);
    EXPECT_EQ(Val(description.exif), second);
    EXPECT_EQ(LiveBlocks(), 1);

    // The description's tree is the request's: the conduit leaves it alone.
    conduit.reset();
    EXPECT_EQ(LiveBlocks(), 1);
    // The test stands in for the request and frees the tree itself; otherwise it would still be
    // alive at the fixture's leak check.
    HGLOBAL tree = description.exif;
    ReleaseExif(&tree);
}

TEST_F(ReadConduitDeliveryTest, ExifIsReleasedInEveryOtherRequest) {
    using Attach = std::function<KelvorErrorCode(CGWReadConduit&, SFileDescription*)>;
    // The generic lambdas give the four attach calls one signature, since AttachForFileInfo takes
    // a flag that the others lack.
    const Attach attaches[] = {
        [](auto& c, auto* d) { return c.AttachForImage(d); },
        [](auto& c, auto* d) { return c.AttachForFrame(d); },
        [](auto& c, auto* d) { return c.AttachForThumbnail(d); },
        [](auto& c, auto* d) { return c.AttachForFileInfo(d, 0); },
    };
    for (const Attach& attach : attaches) {
        // Every request gets its own conduit, so nothing carries over from the previous
        // attachment.
        Restart();
        ASSERT_EQ(attach(*conduit, &description), ERR_NONE);
        HGLOBAL caller = NewBlock();
        // An unwanted tree is no error: the call succeeds, clears the caller's handle and frees
        // the block, leaving the description empty.
        EXPECT_EQ(T().PutExifData(C(), &caller), ERR_NONE);
        EXPECT_EQ(caller, 0u);
        EXPECT_EQ(Val(description.exif), 0u);
        EXPECT_EQ(LiveBlocks(), 0);
    }
}

TEST_F(ReadConduitDeliveryTest, PaletteIsKeptUntilReleaseAll) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    // The record is passed as const, so its handle is not cleared, yet the conduit owns the block
    // from here on. The test must not free it.
    const SPaletteInfo first{sizeof(SPaletteInfo), NewBlock(1024), 256};
    ASSERT_EQ(T().PutPalette(C(), &first), ERR_NONE);
    const SPaletteInfo second{sizeof(SPaletteInfo), NewBlock(64), 16};
    ASSERT_EQ(T().PutPalette(C(), &second), ERR_NONE);
    EXPECT_EQ(LiveBlocks(), 1); // the first was released
    const SPaletteInfo kept = conduit->FlattenState().palette;
    EXPECT_EQ(Val(kept.entries), second.entries);
    EXPECT_EQ(Val(kept.count), 16u);
    // The whole record is kept, including its size field: three 32-bit fields make 12 bytes.
    EXPECT_EQ(Val(kept.size), 12u);
    conduit->ReleaseAll();
    EXPECT_EQ(LiveBlocks(), 0);
    // The record is cleared along with the block, so a later release finds no stale handle.
    const SPaletteInfo cleared = conduit->FlattenState().palette;
    EXPECT_EQ(Val(cleared.entries), 0u);
    EXPECT_EQ(Val(cleared.count), 0u);
    EXPECT_EQ(Val(cleared.size), 0u);
}

TEST_F(ReadConduitDeliveryTest, SelectionIsReleasedAndItsRecordZeroed) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    // The second round has no plane: the record must be wiped even when there is nothing to free.
    for (HGLOBAL plane : {NewBlock(), HGLOBAL(0)}) {
        SSelectionInfo selection{sizeof(SSelectionInfo), plane, {1, 2, 3, 4}};
        EXPECT_EQ(T().PutSelection(C(), &selection), ERR_NONE);
        const SSelectionInfo zero{};
        // Comparing the whole record also catches a rectangle left at 1, 2, 3, 4.
        EXPECT_EQ(std::memcmp(&selection, &zero, sizeof zero), 0);
        EXPECT_EQ(LiveBlocks(), 0);
    }
}

// A shape's payload holds a block handle at one offset and a keep byte at another, both depending
// on the type. The block is freed and its handle cleared only if the type is known and the keep
// byte is 0. Type 3 with keep 1 and type 9 with keep 0 both leave block and handle untouched.
TEST_F(ReadConduitDeliveryTest, ShapeEntryBlocksAreReleasedUnlessMarked) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    struct Case {
        uint32_t type;
        uint32_t blockAt, keepAt;
        uint8_t keep;
        bool released;
    };
    const Case cases[] = {
        {1, kShapeType1EntryBlock, kShapeType1KeepEntries, 0, true},
        {1, kShapeType1EntryBlock, kShapeType1KeepEntries, 1, false},
        {2, kShapeOtherEntryBlock, kShapeOtherKeepEntries, 0, true},
        {4, kShapeOtherEntryBlock, kShapeOtherKeepEntries, 0, true},
        {3, kShapeOtherEntryBlock, kShapeOtherKeepEntries, 1, false},
        {9, kShapeOtherEntryBlock, kShapeOtherKeepEntries, 0, false}, // layout unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SShapeInfo shape{};
        shape.type = c.type;
        const HGLOBAL block = NewBlock();
        // The payload stores the handle as a 32-bit value among plain bytes, so it is copied in
        // and out with memcpy, which needs no alignment.
        const uint32_t value = HandleValue(block);
        std::memcpy(shape.payload + c.blockAt, &value, sizeof value);
        shape.payload[c.keepAt] = c.keep;
        EXPECT_EQ(T().PutShape(C(), &shape), ERR_NONE);
        uint32_t after;
        std::memcpy(&after, shape.payload + c.blockAt, sizeof after);
        EXPECT_EQ(LiveBlocks(), c.released ? 0 : 1);
        EXPECT_EQ(after, c.released ? 0u : value);
        // A block the conduit left alone still belongs to the test. Freeing it here brings the
        // count back to 0 for the next case.
        if (!c.released) {
            GlobalFree(block);
        }
    }
}

TEST_F(ReadConduitDeliveryTest, ThumbnailKeepsTheImageAndReleasesItsPlane) {
    ASSERT_EQ(conduit->AttachForThumbnail(&description), ERR_NONE);
    SBitmapPair first{sizeof(SBitmapPair), NewBlock(), NewBlock()};
    ASSERT_EQ(T().PutThumbnail(C(), &first), ERR_NONE);
    // Both handles in the caller's record are cleared, although only the plane was freed and the
    // image is now held by the conduit.
    EXPECT_EQ(Val(first.image), 0u);
    EXPECT_EQ(Val(first.transparency), 0u);
    EXPECT_EQ(LiveBlocks(), 1);

    const HGLOBAL secondImage = NewBlock();
    SBitmapPair second{sizeof(SBitmapPair), secondImage, 0};
    ASSERT_EQ(T().PutThumbnail(C(), &second), ERR_NONE);
    EXPECT_EQ(LiveBlocks(), 1); // the first was released

    // A delivery without an image keeps the one held.
    SBitmapPair empty{sizeof(SBitmapPair), 0, NewBlock()};
    // The plane that came alone is freed, so the count stays at 1.
    ASSERT_EQ(T().PutThumbnail(C(), &empty), ERR_NONE);
    EXPECT_EQ(LiveBlocks(), 1);

    HGLOBAL out = 0;
    conduit->TakeThumbnail(&out);
    EXPECT_EQ(out, secondImage);
    // Starts as a non-zero value to show that a second take writes 0 and does not just leave the
    // variable alone.
    HGLOBAL again = HandleFromValue(5);
    conduit->TakeThumbnail(&again);
    EXPECT_EQ(again, 0u);
    GlobalFree(out);
}

TEST_F(ReadConduitDeliveryTest, OnlyTheFirstAlphaChannelOfAFrameIsKept) {
    ASSERT_EQ(conduit->AttachForFrame(&description), ERR_NONE);
    const HGLOBAL firstPlane = NewBlock();
    SAlphaChannelInfo first{};
    first.size = sizeof first;
    first.plane = firstPlane;
    ASSERT_EQ(T().PutAlphaChannel(C(), &first), ERR_NONE);
    // Unlike a released channel, whose record is wiped below, the kept one leaves the caller a
    // copy of a handle that the conduit now owns. The caller must not free it.
    EXPECT_EQ(Val(first.plane), firstPlane); // the record keeps its field

    SAlphaChannelInfo second{};
    second.size = sizeof second;
    // The name gives the record content besides the plane, so the comparison shows that all of it
    // is zeroed.
    std::strcpy(second.name, "second");
    second.plane = NewBlock();
    ASSERT_EQ(T().PutAlphaChannel(C(), &second), ERR_NONE);
    const SAlphaChannelInfo zero{};
    EXPECT_EQ(std::memcmp(&second, &zero, sizeof zero), 0);
    EXPECT_EQ(LiveBlocks(), 1);

    // Image and transparency start at 1 because no layer was delivered, and the take must
    // overwrite them with 0.
    HGLOBAL image = 1, transparency = 1, alpha = 0;
    conduit->TakeFrame(&image, &transparency, &alpha);
    EXPECT_EQ(alpha, firstPlane);
    EXPECT_EQ(image, 0u);
    EXPECT_EQ(transparency, 0u);
    GlobalFree(alpha);

    // Outside frame mode every channel is released.
    Restart();
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    ASSERT_EQ(PutAlpha(NewBlock()), ERR_NONE);
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(ReadConduitDeliveryTest, CompositeAndImageBecomeTheFinalImageOnlyWhenNeeded) {
    // Both entries take a context and one handle, so one body covers them through a pointer to
    // member.
    for (auto entry : {&SConduit::PutComposite, &SConduit::PutImage}) {
        Restart();
        ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
        // A null image is refused and does not count as the delivery: the next block is still
        // kept.
        EXPECT_EQ((T().*entry)(C(), 0), ERR_BAD_PARAMETER);
        const HGLOBAL first = NewBlock();
        EXPECT_EQ((T().*entry)(C(), first), ERR_NONE);
        EXPECT_EQ((T().*entry)(C(), NewBlock()), ERR_NONE); // not needed: released
        EXPECT_EQ(LiveBlocks(), 1);
        HGLOBAL out = 0;
        conduit->TakeImage(&out);
        EXPECT_EQ(out, first);
        GlobalFree(out);

        Restart();
        // A frame request has no use for a final image, so even the first one is freed, and the
        // call still succeeds.
        ASSERT_EQ(conduit->AttachForFrame(&description), ERR_NONE);
        EXPECT_EQ((T().*entry)(C(), NewBlock()), ERR_NONE);
        EXPECT_EQ(LiveBlocks(), 0);
    }
}

// The merge works in place and returns the same handle. With value v and coverage a, the result is
// (v * a + 255 * (255 - a)) / 255: black at coverage 255 stays 0, and at coverage 0 it becomes
// 255.
TEST_F(ReadConduitDeliveryTest, CompositeWithAlphaIsMergedOverWhite) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    const HGLOBAL image = MakeDib(2, 1, 24);
    const HGLOBAL plane = MakeDib(2, 1, 8, 1); // all transparent
    SetPixel(plane, 0, 0, {255});
    ASSERT_EQ(T().PutCompositeWithAlpha(C(), image, plane), ERR_NONE);
    EXPECT_EQ(LiveBlocks(), 1); // the plane is gone
    HGLOBAL out = 0;
    conduit->TakeImage(&out);
    ASSERT_EQ(out, image);
    EXPECT_EQ(PixelOf(out, 0, 0), (Bytes{0, 0, 0}));
    EXPECT_EQ(PixelOf(out, 1, 0), (Bytes{255, 255, 255}));
    GlobalFree(out);
}

TEST_F(ReadConduitDeliveryTest, CompositeWithAlphaReleasesWhatItDoesNotKeep) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    // The plane is freed even though the call fails, so a caller must not free it after an error.
    EXPECT_EQ(T().PutCompositeWithAlpha(C(), 0, NewBlock()), ERR_BAD_PARAMETER);
    EXPECT_EQ(LiveBlocks(), 0);
    const HGLOBAL kept = NewBlock();
    // A null plane is allowed; the image is then kept as the final one.
    ASSERT_EQ(T().PutCompositeWithAlpha(C(), kept, 0), ERR_NONE);
    // Not needed any more: image and plane are released, without error.
    const HGLOBAL image = MakeDib(2, 1, 24);
    EXPECT_EQ(T().PutCompositeWithAlpha(C(), image, MakeDib(2, 1, 8, 1)), ERR_NONE);
    EXPECT_EQ(LiveBlocks(), 1);
}

TEST_F(ReadConduitDeliveryTest, ImageWithAlphaReleasesTheSecondHandleOnEveryPath) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    EXPECT_EQ(T().PutImageWithAlpha(C(), 0, NewBlock()), ERR_BAD_PARAMETER);
    EXPECT_EQ(LiveBlocks(), 0);
    const HGLOBAL image = NewBlock();
    // The second handle is freed on success as well, and the image comes back under its own
    // handle.
    EXPECT_EQ(T().PutImageWithAlpha(C(), image, NewBlock()), ERR_NONE);
    EXPECT_EQ(LiveBlocks(), 1);
    HGLOBAL out = 0;
    conduit->TakeImage(&out);
    EXPECT_EQ(out, image);
    GlobalFree(out);
}

// What a frame request holds, and an image request's canvas, palette,
// thumbnail and final image: ReleaseAll and the destructor free them all.
class ReadConduitHoldingsTest : public ReadConduitTest {
protected:
    // Attaches first, then announces one layer, then delivers it. The three blocks held are the
    // layer's image, its transparency and the alpha channel. A failed ASSERT here leaves only this
    // helper, not the calling test.
    void HoldFrame() {
        ASSERT_EQ(conduit->AttachForFrame(&description), ERR_NONE);
        ASSERT_EQ(PutAttributes(1), ERR_NONE);
        SLayerInfo layer{};
        layer.size = sizeof layer;
        layer.flags = kLayerShown;
        layer.imageRect = SRect{0, 0, 4, 4};
        layer.image = NewBlock();
        layer.transparency = NewBlock();
        ASSERT_EQ(T().PutLayer(C(), &layer), ERR_NONE);
        ASSERT_EQ(PutAlpha(NewBlock()), ERR_NONE);
        ASSERT_EQ(LiveBlocks(), 3);
    }
    // The five blocks are the palette, the thumbnail, the canvas, the coverage plane and the final
    // image.
    void HoldImage() {
        ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
        const SPaletteInfo palette{sizeof(SPaletteInfo), NewBlock(), 4};
        ASSERT_EQ(T().PutPalette(C(), &palette), ERR_NONE);
        SBitmapPair pair{sizeof pair, NewBlock(), 0};
        ASSERT_EQ(T().PutThumbnail(C(), &pair), ERR_NONE);
        // Canvas and coverage are put straight into the flattening's state, so no layer has to be
        // decoded; the conduit owns them from then on.
        conduit->FlattenState().canvas = NewBlock();
        conduit->FlattenState().coverage = NewBlock();
        ASSERT_EQ(T().PutComposite(C(), NewBlock()), ERR_NONE);
        ASSERT_EQ(LiveBlocks(), 5);
    }
    void ExpectNothingToTake() {
        // The handles start at 1, so a take that wrote nothing would fail the check for 0.
        HGLOBAL h[5] = {1, 1, 1, 1, 1};
        conduit->TakeImage(&h[0]);
        conduit->TakeFrame(&h[1], &h[2], &h[3]);
        conduit->TakeThumbnail(&h[4]);
        for (HGLOBAL handle : h) {
            EXPECT_EQ(handle, 0u);
        }
    }
};

TEST_F(ReadConduitHoldingsTest, ReleaseAllFreesEverythingHeld) {
    HoldFrame();
    conduit->ReleaseAll();
    EXPECT_EQ(LiveBlocks(), 0);
    ExpectNothingToTake();
    // The conduit asks for alpha channels again although one had been kept: releasing also resets
    // what it still needs, as NeedImage shows below for the final image.
    EXPECT_EQ(T().WantAlphaChannels(C()), 1);

    Restart();
    HoldImage();
    conduit->ReleaseAll();
    EXPECT_EQ(LiveBlocks(), 0);
    ExpectNothingToTake();
    EXPECT_EQ(Val(conduit->FlattenState().canvas), 0u);
    EXPECT_EQ(Val(conduit->FlattenState().coverage), 0u);
    EXPECT_EQ(conduit->NeedImage(), 1);
}

// Here ReleaseAll is not called, so the destructor alone has to free the blocks.
TEST_F(ReadConduitHoldingsTest, TheDestructorFreesEverythingHeld) {
    HoldFrame();
    conduit.reset();
    EXPECT_EQ(LiveBlocks(), 0);
    Restart();
    HoldImage();
    conduit.reset();
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(ReadConduitHoldingsTest, TakeHandsOverAndForgets) {
    HoldFrame();
    HGLOBAL image = 0, transparency = 0;
    // A null pointer leaves its handle held (the destructor frees it).
    conduit->TakeFrame(&image, &transparency, nullptr);
    EXPECT_NE(image, 0u);
    EXPECT_NE(transparency, 0u);
    GlobalFree(image);
    GlobalFree(transparency);
    // Of the three blocks, only the alpha channel is left, as its pointer was null.
    EXPECT_EQ(LiveBlocks(), 1);
    conduit->TakeImage(nullptr);
    conduit->TakeThumbnail(nullptr);
    conduit.reset();
    EXPECT_EQ(LiveBlocks(), 0);
}

} // namespace
