// The version-3 composite-image block as the thumbnail: what is offered
// and delivered, palettes copied into the bitmap, declined thumbnails, and
// the palette and layers read while a thumbnail is still wanted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dib_view.h"
#include "support/leak_check.h"
#include "support/reader_run.h"
#include "support/v3_blocks.h"

namespace {

using namespace qvxtest;

// Returns a copy, so that EXPECT_EQ, which takes its arguments by reference, does not refer to the
// field inside the structure; a reference into a packed structure can be misaligned.
template <class T> T Val(T value) {
    return value;
}
using Names = std::vector<std::string>;

// A 3 x 2 image of 24 bits: red, green and blue channels of their own.
SV3CompositeFields Colour(uint16_t code) {
    SV3CompositeFields composite;
    composite.width = 3;
    composite.height = 2;
    composite.code = code;
    // The samples count up along the rows: the red one at (x, y) is 10 + 3y + x, with green and
    // blue 10 and 20 higher. A swapped channel, row or column therefore shows as a wrong value.
    composite.channels = {{5, 1, {{10, 11, 12}, {13, 14, 15}}},
                          {5, 2, {{20, 21, 22}, {23, 24, 25}}},
                          {5, 3, {{30, 31, 32}, {33, 34, 35}}}};
    return composite;
}

// A run that wants a thumbnail and accepts it.
struct CThumbnailRun : CReaderRun {
    // The answers have to be in place before Read(). Handles are kept so that a test can still
    // look into the delivered bitmap after the read has ended.
    explicit CThumbnailRun(const ByteWriter& bytes) : CReaderRun(bytes) {
        conduit.SetAnswer("WantThumbnail", 1);
        conduit.SetAnswer("AcceptThumbnail", 1);
        conduit.KeepHandles(true);
    }

    // Gives 0 when PutThumbnail was not called, so a caller has to check the view before using it.
    // The handle is only lent: the tests view it and do not free it.
    HGLOBAL Thumbnail() const {
        const SConduitCall* call = conduit.Find("PutThumbnail");
        return call ? call->As<SBitmapPair>().image : 0;
    }
};

TEST(V3Thumbnail, CompositeBlockIsOfferedAndDelivered) {
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        // Declared before the run and so destroyed after it, which puts whatever the run frees in
        // its destructor inside the check.
        CLeakCheck leaks;
        SAttributesFields attributes;
        // 40 x 30 differs from the composite's 3 x 2, so the two sizes handed to AcceptThumbnail
        // cannot be mistaken for each other.
        attributes.width = 40;
        attributes.height = 30;
        CThumbnailRun run(V3File({V3CompositeBlock(Colour(code))}, attributes));
        ASSERT_EQ(run.Read(), ERR_NONE);
        const SConduitCall* accept = run.conduit.Find("AcceptThumbnail");
        ASSERT_NE(accept, nullptr);
        // The first structure describes the thumbnail, taken from the composite block; the second
        // describes the whole image, taken from the attributes.
        const SImageSize thumbnail = accept->As<SImageSize>();
        const SImageSize image = accept->As2<SImageSize>();
        EXPECT_EQ((std::vector<int32_t>{int32_t(thumbnail.size), thumbnail.width, thumbnail.height,
                                        thumbnail.bitDepth}),
                  (std::vector<int32_t>{14, 3, 2, 24}));
        EXPECT_EQ(
            (std::vector<int32_t>{int32_t(image.size), image.width, image.height, image.bitDepth}),
            (std::vector<int32_t>{14, 40, 30, 24}));
        const SBitmapPair pair = run.conduit.Find("PutThumbnail")->As<SBitmapPair>();
        EXPECT_EQ(Val(pair.size), 12u);
        // Colour() has channels 1 to 3 and no transparency channel, so there is no second bitmap
        // to hand over.
        EXPECT_EQ(HandleValue(pair.transparency), 0u);
        CDibView view(pair.image);
        ASSERT_TRUE(view.Valid());
        EXPECT_EQ(view.Width(), 3);
        EXPECT_EQ(view.Height(), 2);
        // Opposite corners are compared to catch flipped rows and wrong padding: 3 pixels of 24
        // bits take 9 bytes, but a DIB row is padded to 12, so the next row starts 12 bytes on.
        EXPECT_EQ(view.Rgb(0, 0), (std::array<uint8_t, 3>{10, 20, 30}));
        EXPECT_EQ(view.Rgb(2, 1), (std::array<uint8_t, 3>{15, 25, 35}));
        // The read goes on to its closing call after the thumbnail has been delivered.
        EXPECT_EQ(run.conduit.Names().back(), "PutFormatInfo");
    }
}

TEST(V3Thumbnail, PaletteGoesIntoTheColourTable) {
    for (uint16_t depth : {1, 4, 8}) {
        SCOPED_TRACE(depth);
        CLeakCheck leaks;
        SV3CompositeFields composite;
        composite.depth = depth;
        composite.width = 8;
        composite.height = 1;
        for (uint32_t i = 0; i < (1u << depth); ++i) {
            // Entry 1 is 0x410203, whose three bytes all differ, so a wrong byte order shows. From
            // entry 191 on the sum passes 24 bits, and the mask keeps the top byte 0, as the
            // colour table is expected to have it.
            composite.palette.push_back((0x00010203u * i + 0x400000) & 0xFFFFFF);
        }
        composite.channels = {{5, 0, {{0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0}}}};
        CThumbnailRun run(V3File({V3CompositeBlock(composite)}));
        ASSERT_EQ(run.Read(), ERR_NONE);
        CDibView view(run.Thumbnail());
        ASSERT_TRUE(view.Valid());
        for (uint32_t i = 0; i < (1u << depth); ++i) {
            const uint32_t entry = composite.palette[i];
            EXPECT_EQ(view.Palette(i), (std::array<uint8_t, 4>{uint8_t(entry), uint8_t(entry >> 8),
                                                               uint8_t(entry >> 16), 0}));
        }
        // The first pixel comes from the top bits of 0x12: the whole byte at depth 8, the high
        // half 1 at depth 4, and the top bit 0 at depth 1.
        EXPECT_EQ(view.Index(0, 0), depth == 8 ? 0x12u : depth == 4 ? 0x1u : 0u);
    }
}

TEST(V3Thumbnail, DamagedCompositesFailAndReleaseWhatWasMade) {
    SV3CompositeFields wrongCount;
    wrongCount.depth = 8;
    wrongCount.width = 2;
    wrongCount.height = 1;
    wrongCount.palette = {1, 2, 3};
    wrongCount.channels = {{5, 0, {{1, 2}}}};
    // Starts from wrongCount but gets the full 256 entries, so the missing channel is the one
    // thing wrong with it.
    SV3CompositeFields noImage = wrongCount;
    noImage.channels.clear();
    noImage.palette.assign(256, 7);
    const ByteWriter good = V3CompositeBlock(Colour(0));
    // The cases that go on to a sub-block have 18 + 4 + 2 = 24 bytes of leading data, so 23 is one
    // byte short. The cut block loses its last byte and keeps the lengths stated before it, hence
    // ERR_READ and not ERR_BAD_FILE.
    struct SCase {
        const char* name;
        ByteWriter block;
        KelvorErrorCode expected;
    } cases[] = {
        {"palette of 3 entries for 256 colours", V3CompositeBlock(wrongCount), ERR_BAD_PARAMETER},
        {"palette without an image", V3CompositeBlock(noImage), ERR_BAD_PARAMETER},
        {"leading data of 23 bytes", BlockV3(9, ByteWriter().Zeros(23)), ERR_BAD_FILE},
        {"palette sub-block of another id",
         BlockV3(9, ByteWriter().Zeros(18).U32(1).U16(0), BlockV3(3, ByteWriter().U32(1))),
         ERR_BAD_FILE},
        {"palette sub-block with 3 bytes of leading data",
         BlockV3(9, ByteWriter().Zeros(18).U32(1).U16(0), BlockV3(2, ByteWriter().Zeros(3))),
         ERR_BAD_FILE},
        {"channel data cut short", ByteWriter(good.Prefix(good.Size() - 1)), ERR_READ},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CThumbnailRun run(V3File({c.block}));
        EXPECT_EQ(run.Read(), c.expected);
        // The failure comes before the thumbnail is offered, so the receiver owns nothing and the
        // reader has to release what it has made; the leak check covers that.
        EXPECT_EQ(run.conduit.Count("AcceptThumbnail"), 0u);
        EXPECT_FALSE(run.file.IsOpen());
    }
}

TEST(V3Thumbnail, DeclinedThumbnailsLetTheReadGoOn) {
    struct SCase {
        const char* name;
        uint8_t accept;
        KelvorErrorCode put;
        size_t puts;
    } cases[] = {
        {"not accepted", 0, ERR_NONE, 0},
        {"an answer of 2 is not exactly 1", 2, ERR_NONE, 0},
        {"PutThumbnail declines", 1, ERR_DECLINED, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        // The creator block after the composite shows whether the read went on.
        CReaderRun run(V3File({V3CompositeBlock(Colour(1)), V3CreatorBlock({})}));
        run.conduit.SetAnswer("WantThumbnail", 1);
        run.conduit.SetAnswer("AcceptThumbnail", c.accept);
        run.conduit.SetCode("PutThumbnail", c.put);
        ASSERT_EQ(run.Read(), ERR_NONE);
        EXPECT_EQ(run.conduit.Count("PutThumbnail"), c.puts);
        EXPECT_EQ(run.conduit.Count("PutCreatorInfo"), 1u);
    }
    // Any code would not do as a refusal: ERR_DECLINED above lets the read continue, while
    // ERR_CANCELLED ends it, is returned unchanged and leaves the creator block undelivered.
    CThumbnailRun failing(V3File({V3CompositeBlock(Colour(1)), V3CreatorBlock({})}));
    failing.conduit.SetCode("PutThumbnail", ERR_CANCELLED);
    EXPECT_EQ(failing.Read(), ERR_CANCELLED);
    EXPECT_EQ(failing.conduit.Count("PutCreatorInfo"), 0u);
}

// A receiver that wants a thumbnail but not the layers: the palette and
// layer bank before the composite-image block are read, those after it
// only while the thumbnail has not been delivered.
TEST(V3Thumbnail, PaletteAndLayersAreReadUntilTheThumbnailIsDelivered) {
    SLayerFields layer;
    layer.channels = {{1, 0, Rows(4, 3, 9)}};
    // The same two blocks stand on both sides of the composite, so the number of calls tells which
    // side was read.
    const ByteWriter pair = V3PaletteBlock({1, 2}).Append(V3LayerBank({layer}, 0));
    const ByteWriter file =
        V3File({pair, V3CompositeBlock(Colour(0)), pair}, LayeredAttributes(4, 3, 24, 1));
    for (uint8_t accept : {1, 0}) {
        SCOPED_TRACE(accept ? "delivered" : "declined");
        CLeakCheck leaks;
        CReaderRun run(file);
        run.conduit.SetAnswer("WantThumbnail", 1);
        run.conduit.SetAnswer("AcceptThumbnail", accept);
        ASSERT_EQ(run.Read(), ERR_NONE);
        Names order;
        for (const std::string& name : run.conduit.Names()) {
            if (name == "PutPalette" || name == "PutLayer" || name == "PutThumbnail") {
                order.push_back(name);
            }
        }
        // Once delivered, the second pair is skipped, which leaves three calls. When declined, the
        // thumbnail is still wanted, so both pairs arrive and PutThumbnail is missing.
        EXPECT_EQ(order, accept ? (Names{"PutPalette", "PutLayer", "PutThumbnail"})
                                : (Names{"PutPalette", "PutLayer", "PutPalette", "PutLayer"}));
        EXPECT_EQ(run.conduit.Count("WantThumbnail"), 2u)
            << "once for the loop, once for the composite-image block";
    }
    // With the default answers neither the thumbnail nor the layers are wanted, so the layer banks
    // are passed over.
    CReaderRun notWanted(file);
    ASSERT_EQ(notWanted.Read(), ERR_NONE);
    EXPECT_EQ(notWanted.conduit.Count("PutLayer"), 0u);
    EXPECT_EQ(notWanted.conduit.Count("AcceptThumbnail"), 0u);
}

} // namespace
