// What version 3 stores in blocks of its own, through the exports, against
// a version-4 twin of the same description: the thumbnail of its
// composite-image block against the thumbnail of a composite bank, the
// first alpha channel of its alpha bank as a frame's alpha output, and the
// file information, which never reports EXIF data for version 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_run.h"
#include "gwqvx/gwqvx.h"
#include "support/composite_blocks.h"
#include "support/extra_blocks.h"
#include "support/leak_check.h"
#include "support/random_picture.h"
#include "support/temp_file.h"
#include "support/v3_blocks.h"

namespace {

using namespace qvxtest;

// An export's answer and the bytes of the one block the test looks at.
struct SHandedOut {
    // The -1 stands until the export has answered, so it cannot be taken for success.
    int32_t result = -1;
    std::vector<uint8_t> bytes;
};

// Accepts zero handles, because an export may leave some outputs empty, as when it fails or the
// file has no such plane.
void FreeAll(std::initializer_list<HGLOBAL> handles) {
    for (HGLOBAL handle : handles) {
        if (handle) {
            GlobalFree(handle);
        }
    }
}

SHandedOut ThumbnailOf(const ByteWriter& file) {
    CTempFile path(file.Data());
    HGLOBAL thumbnail = 0;
    SHandedOut out;
    out.result = GetQVXThumbnail(path.c_str(), &thumbnail, nullptr);
    // The bytes are taken before FreeAll releases the block.
    out.bytes = GlobalBytes(thumbnail);
    FreeAll({thumbnail});
    return out;
}

SHandedOut FrameAlphaOf(const ByteWriter& file) {
    CTempFile path(file.Data());
    HGLOBAL image = 0;
    HGLOBAL transparency = 0;
    HGLOBAL alpha = 0;
    SHandedOut out;
    // The image and the transparency plane are requested along with the alpha channel but only
    // freed; the answer and the alpha bytes are what the callers compare.
    out.result = DecodeQVXAsFrame(path.c_str(), &image, &transparency, &alpha, nullptr);
    out.bytes = GlobalBytes(alpha);
    FreeAll({image, transparency, alpha});
    return out;
}

// The version-3 composite-image block of the composite's pixels and
// palette.
SV3CompositeFields V3CompositeOf(const SStoredComposite& composite) {
    // Describes the same pixels in version-3 terms, so that a difference between the twins comes
    // from the reading and not from the test data.
    SV3CompositeFields v3;
    v3.width = composite.fields.width;
    v3.height = composite.fields.height;
    v3.depth = composite.fields.bitDepth;
    v3.code = composite.fields.compression;
    v3.palette = composite.palette;
    const bool trueColour = v3.depth == 24;
    for (size_t k = 0; k < composite.colour.size(); ++k) {
        // Colour planes of a 24-bit composite are numbered 1, 2, 3 in their stored order; at other
        // depths the plane gets 0 and the palette gives the colours.
        v3.channels.push_back({5, uint16_t(trueColour ? k + 1 : 0), composite.colour[k]});
    }
    return v3;
}

// The version-3 file stores only the thumbnail, while its twin stores a bank of two composites, so
// the later version also has to choose the right one.
TEST(V3Twins, StoredThumbnailIsTheTwinsByteForByte) {
    for (const SPictureDepth& d : kPictureDepths) {
        for (uint16_t code = 0; code <= 2; ++code) {
            SCOPED_TRACE(::testing::Message() << d.name << ", compression " << code);
            CLeakCheck leaks;
            const SLayeredPicture picture =
                CRandomPicture(7 + code, true).Make(d.depth, d.greyscale, code);
            // The odd width matters: at 24 bits a row of 5 pixels takes 15 bytes and a DIB pads it
            // to 16, so the comparison covers padding too.
            const SStoredComposite thumbnail =
                PatternComposite(CompositeFields(5, 3, d.depth, code, kStoredThumbnail), 3, false);
            // The bank's full composite comes first: the thumbnail is still
            // the one offered.
            const SStoredComposite full = PatternComposite(
                CompositeFields(picture.width, picture.height, d.depth, code), 40, true);
            ByteWriter v4 = LayeredFileOf(picture);
            v4.Append(CompositeBankOf({full, thumbnail}));
            const SHandedOut a =
                ThumbnailOf(V3LayeredFileOf(picture, {V3CompositeBlock(V3CompositeOf(thumbnail))}));
            const SHandedOut b = ThumbnailOf(v4);
            EXPECT_EQ(a.result, 0);
            EXPECT_EQ(b.result, 0);
            EXPECT_TRUE(a.bytes == b.bytes) << "the thumbnails differ";
            // The expected DIB is built from the description itself, which catches an error that
            // both versions share.
            EXPECT_TRUE(b.bytes == ExpectedDib(thumbnail)) << "the stored pixels and palette";
        }
    }
}

// The first alpha channel of a bank of two, described once for both
// versions.
struct SAlphaCase {
    const char* name;
    RECT rect;
    RECT placement;
    std::vector<SChannelFields> channels; // types 3 and 4
};

// Copies the four edges as they are. An inverted rectangle such as 4, 3, 0, 0 must stay inverted,
// because one of the cases below depends on it.
SRectFields RectFields(const RECT& r) {
    return SRectFields{r.left, r.top, r.right, r.bottom};
}

// The compression code is given once for the whole bank here, whereas the later version's builder
// below passes it to every plane.
ByteWriter V3AlphaBankOf(const std::vector<SAlphaCase>& channels, uint16_t code) {
    std::vector<SV3MaskFields> masks;
    for (const SAlphaCase& channel : channels) {
        SV3MaskFields mask;
        mask.name = channel.name;
        mask.rect = RectFields(channel.rect);
        mask.placement = RectFields(channel.placement);
        mask.channels = channel.channels;
        masks.push_back(mask);
    }
    return V3AlphaBank(masks, code);
}

// Each channel becomes a block of its own with its planes inside, and the blocks are then joined
// into the bank in the order given, which decides which channel is first.
ByteWriter AlphaBankOf(const std::vector<SAlphaCase>& channels, uint16_t code) {
    std::vector<ByteWriter> blocks;
    for (const SAlphaCase& channel : channels) {
        std::vector<ByteWriter> planes;
        for (const SChannelFields& plane : channel.channels) {
            // Only the rows and the type of a plane are carried over.
            planes.push_back(MaskChannel(code, plane.rows, plane.type));
        }
        blocks.push_back(AlphaChannelBlock(channel.name, channel.rect, channel.placement, planes));
    }
    return AlphaBank(blocks);
}

TEST(V3Twins, FramesAlphaChannelIsTheTwins) {
    // Follows the tested channel in every bank. Its rows differ from the cases' patterns, so it
    // also serves as the expected plane when the first channel yields none.
    const SAlphaCase second{"second", Box(0, 0, 3, 2), Box(0, 0, 3, 2), {{3, 0, Rows(3, 2, 99)}}};
    // The rows match the size of the placement, not of the plane: the placement 1, 1, 4, 3 takes 3
    // x 2 values inside a plane of 5 x 4. In the case away from the origin the plane is 14 - 10 =
    // 4 wide and 23 - 20 = 3 high, and its placement still starts at 0, 0.
    const SAlphaCase cases[] = {
        {"the whole plane", Box(0, 0, 4, 3), Box(0, 0, 4, 3), {{3, 0, PatternRows(4, 3, 1)}}},
        {"a placement inside the plane",
         Box(0, 0, 5, 4),
         Box(1, 1, 4, 3),
         {{3, 0, PatternRows(3, 2, 2)}}},
        {"a plane away from the origin",
         Box(10, 20, 14, 23),
         Box(0, 0, 4, 3),
         {{4, 0, PatternRows(4, 3, 3)}}},
        {"both types into one plane",
         Box(0, 0, 4, 3),
         Box(0, 0, 4, 3),
         {{3, 0, PatternRows(4, 3, 4)}, {4, 0, PatternRows(4, 3, 5)}}},
        {"an inverted rectangle makes no plane; the second channel is the frame's",
         Box(4, 3, 0, 0),
         Box(0, 0, 4, 3),
         {{3, 0, PatternRows(4, 3, 6)}}},
    };
    for (uint16_t code = 0; code <= 2; ++code) {
        for (const SAlphaCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", compression " << code);
            CLeakCheck leaks;
            const SLayeredPicture picture = CRandomPicture(5, true).Make(24, 0, code);
            ByteWriter v4 = LayeredFileOf(picture);
            v4.Append(AlphaBankOf({c, second}, code));
            const SHandedOut a =
                FrameAlphaOf(V3LayeredFileOf(picture, {V3AlphaBankOf({c, second}, code)}));
            const SHandedOut b = FrameAlphaOf(v4);
            // The twin must succeed and hand out an alpha channel, otherwise two empty results
            // would compare equal and the case would prove nothing.
            ASSERT_EQ(b.result, 0);
            EXPECT_EQ(a.result, 0);
            ASSERT_FALSE(b.bytes.empty()) << "an alpha channel";
            EXPECT_TRUE(a.bytes == b.bytes) << "the alpha channels differ";
        }
    }
}

// The temporary file lives until the information has been read and is gone when the function
// returns.
SFileInfo InfoOf(const ByteWriter& file) {
    CTempFile path(file.Data());
    return FileInfo(path.Path());
}

// The extended data of the version-3 file holds a field of the later
// versions' EXIF key, which version 3 does not know.
TEST(V3Twins, FileInformationIsTheTwinsWithoutExif) {
    for (const SPictureDepth& d : kPictureDepths) {
        SCOPED_TRACE(d.name);
        CLeakCheck leaks;
        // The depth doubles as the generator seed, so each depth gets a repeatable picture.
        const SLayeredPicture picture = CRandomPicture(d.depth, true).Make(d.depth, d.greyscale, 1);
        const SFileInfo a = InfoOf(V3LayeredFileOf(
            picture, {V3ExtendedBlock({Field(3, Text("Exif")), Field(0, ByteWriter().U16(5))})}));
        const SFileInfo b = InfoOf(LayeredFileOf(picture));
        // Both answers are asserted first, since the fields mean something only after success.
        ASSERT_EQ(a.result, 0);
        ASSERT_EQ(b.result, 0);
        // Checked against the description before the twins are compared, so a size that both
        // versions misread would still fail.
        EXPECT_EQ(a.width, picture.width);
        EXPECT_EQ(a.height, picture.height);
        EXPECT_EQ(a.bitDepth, d.depth);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.bitDepth, b.bitDepth);
        EXPECT_EQ(a.exifPresent, 0);
        // Besides the flag, the handle must be zero: no block is handed out for the EXIF-like
        // field.
        EXPECT_EQ(a.exif, HGLOBAL(0));
        EXPECT_EQ(b.exifPresent, 0);
    }
}

} // namespace
