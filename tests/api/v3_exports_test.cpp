// Files of major version 3 through the four exports: the same pictures,
// frames and descriptions as their version-4 twins, made from one
// description, and the thumbnail and alpha channel that version 3 stores
// in blocks of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "export_run.h"
#include "gwqvx/gwqvx.h"
#include "support/dib_view.h"
#include "support/leak_check.h"
#include "support/random_picture.h"
#include "support/temp_file.h"
#include "support/v3_blocks.h"

namespace {

using namespace qvxtest;

// The bytes of a handed-out block, then the block freed.
std::vector<uint8_t> TakeBytes(HGLOBAL block) {
    std::vector<uint8_t> bytes;
    // A zero handle gives an empty vector, so an output that was not handed out compares equal to
    // another one that was not.
    if (block) {
        const uint8_t* memory = static_cast<const uint8_t*>(GlobalLock(block));
        // The bytes are copied while the block is locked, since the pointer is no longer valid
        // once the block is freed.
        bytes.assign(memory, memory + GlobalSize(block));
        GlobalUnlock(block);
        GlobalFree(block);
    }
    return bytes;
}

// Both answers start at -1, which neither success nor failure of an export returns.
struct SDecoded {
    int32_t image = -1;
    std::vector<uint8_t> picture;
    int32_t frame = -1;
    std::vector<uint8_t> frameImage;
    std::vector<uint8_t> frameTransparency;
    std::vector<uint8_t> frameAlpha;
};

// Runs both picture exports on one temporary file and turns each output into plain bytes, so
// callers have no handles to free.
SDecoded Decode(const ByteWriter& bytes) {
    CTempFile file(bytes.Data());
    SDecoded d;
    HGLOBAL image = 0;
    d.image = DecodeQVX(file.c_str(), &image, nullptr);
    d.picture = TakeBytes(image);
    HGLOBAL transparency = 0;
    HGLOBAL alpha = 0;
    // TakeBytes has freed the first image. Without the reset, a second call that left the output
    // untouched would lead to freeing the same handle twice.
    image = 0;
    d.frame = DecodeQVXAsFrame(file.c_str(), &image, &transparency, &alpha, nullptr);
    d.frameImage = TakeBytes(image);
    d.frameTransparency = TakeBytes(transparency);
    d.frameAlpha = TakeBytes(alpha);
    return d;
}

TEST(V3Exports, PicturesAndFramesMatchTheLaterVersionsTwin) {
    size_t pictures = 0;
    size_t frames = 0;
    for (const qvxtest::SPictureDepth& d : qvxtest::kPictureDepths) {
        for (uint16_t code = 0; code <= 2; ++code) {
            for (uint32_t seed = 1; seed <= 6; ++seed) {
                SCOPED_TRACE(::testing::Message()
                             << d.name << ", compression " << code << ", seed " << seed);
                // Declared before the other locals and therefore destroyed after them.
                CLeakCheck leaks;
                // Seeds 1 to 6 with codes 0 to 2 give generator seeds from 13 to 80 with no
                // repeats within a depth, such as 13, 14, 15 and then 26, 27, 28.
                const SLayeredPicture picture =
                    CRandomPicture(seed * 13 + code, true).Make(d.depth, d.greyscale, code);
                const SDecoded v3 = Decode(V3LayeredFileOf(picture));
                const SDecoded v4 = Decode(LayeredFileOf(picture));
                // Not every random picture has to decode. The twins must then fail alike, and
                // their empty outputs compare equal.
                EXPECT_EQ(v3.image, v4.image);
                EXPECT_TRUE(v3.picture == v4.picture) << "the flattened pictures differ";
                EXPECT_EQ(v3.frame, v4.frame);
                EXPECT_TRUE(v3.frameImage == v4.frameImage) << "the frames differ";
                EXPECT_TRUE(v3.frameTransparency == v4.frameTransparency);
                EXPECT_TRUE(v3.frameAlpha.empty() && v4.frameAlpha.empty());
                // Successes are counted because the comparisons above would also pass if every
                // file were refused. The two totals after the loops rule that out.
                pictures += v3.image == 0 ? 1 : 0;
                frames += v3.frame == 0 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(pictures, 60u) << "most of the 90 files have a picture";
    EXPECT_GT(frames, 30u) << "and many a frame";
}

// A 24-bit picture of two layers over 6 x 5 pixels.
SLayeredPicture TwoLayers(uint16_t code) {
    // The generator seed is fixed. If it gives a single layer, that layer is appended again, so
    // the result has at least two; the generator must supply at least one for front() to be valid.
    SLayeredPicture picture = CRandomPicture(5, true).Make(24, 0, code);
    while (picture.layers.size() < 2) {
        picture.layers.push_back(picture.layers.front());
    }
    return picture;
}

// The version-3 file carries a selection, extended data and a creator block that its twin lacks,
// so equal results also show that these blocks change no answer.
TEST(V3Exports, EveryExportAgreesWithTheTwin) {
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        CLeakCheck leaks;
        const SLayeredPicture picture = TwoLayers(code);
        SV3MaskFields selection;
        selection.channels = {{3, 0, Rows(4, 3, 8)}};
        // The extended data holds a field of the later versions' EXIF key:
        // version 3 has no EXIF data.
        CTempFile v3(V3LayeredFileOf(picture, {V3SelectionBlock(selection, code),
                                               V3ExtendedBlock({Field(3, Text("Exif\0\0MM"))}),
                                               V3CreatorBlock({CreatorText(0, "me")})})
                         .Data());
        CTempFile v4(LayeredFileOf(picture).Data());
        const SExportResults a = RunEveryExport(v3.c_str());
        const SExportResults b = RunEveryExport(v4.c_str());
        EXPECT_EQ(a, b);
        // Equality alone would hold if both files were answered wrongly in the same way, so a few
        // values are pinned as well.
        EXPECT_EQ(a.exifPresent, 0);
        EXPECT_EQ(a.width, picture.width);
        EXPECT_EQ(a.thumbnail, 1) << "no thumbnail stored";
    }
}

TEST(V3Exports, ThumbnailAndAlphaChannelOfTheirOwnBlocks) {
    CLeakCheck leaks;
    const SLayeredPicture picture = TwoLayers(1);
    SV3CompositeFields composite;
    composite.width = 3;
    composite.height = 2;
    // The thumbnail uses another compression than the layers and the alpha bank, which both use
    // code 1, so each block has to be read by its own code.
    composite.code = 2;
    // The second number tells the colours apart: 1 is red, 2 green and 3 blue. Pixel (1, 0) takes
    // column 1 of row 0 from each, giving 11, 21, 31.
    composite.channels = {{5, 1, {{10, 11, 12}, {13, 14, 15}}},
                          {5, 2, {{20, 21, 22}, {23, 24, 25}}},
                          {5, 3, {{30, 31, 32}, {33, 34, 35}}}};
    SV3MaskFields alpha;
    alpha.rect = {0, 0, 3, 2};
    alpha.placement = {0, 0, 3, 2};
    alpha.channels = {{3, 0, {{1, 2, 3}, {4, 5, 6}}}};
    // Same geometry but other values, so a frame that took the second channel would fail the index
    // checks at the end.
    SV3MaskFields second = alpha;
    second.channels = {{3, 0, Rows(3, 2, 99)}};
    const ByteWriter file =
        V3LayeredFileOf(picture, {V3CompositeBlock(composite), V3AlphaBank({alpha, second}, 1)});
    CTempFile path(file.Data());

    HGLOBAL thumbnail = 0;
    ASSERT_EQ(GetQVXThumbnail(path.c_str(), &thumbnail, nullptr), 0);
    {
        CDibView view(thumbnail);
        ASSERT_TRUE(view.Valid());
        EXPECT_EQ(view.Width(), 3);
        EXPECT_EQ(view.Height(), 2);
        EXPECT_EQ(view.Rgb(1, 0), (std::array<uint8_t, 3>{11, 21, 31}));
        EXPECT_EQ(view.Rgb(2, 1), (std::array<uint8_t, 3>{15, 25, 35}));
    }
    GlobalFree(thumbnail);

    const SDecoded v3 = Decode(file);
    const SDecoded v4 = Decode(LayeredFileOf(picture));
    EXPECT_TRUE(v3.picture == v4.picture) << "the extra blocks leave the picture alone";
    EXPECT_TRUE(v3.frameImage == v4.frameImage);
    ASSERT_FALSE(v3.frameAlpha.empty()) << "the first alpha channel";
    // The view needs a handle, but Decode has already freed the export's block, so the saved bytes
    // go into a new one.
    HGLOBAL plane = GlobalAlloc(GHND, v3.frameAlpha.size());
    std::memcpy(GlobalLock(plane), v3.frameAlpha.data(), v3.frameAlpha.size());
    GlobalUnlock(plane);
    {
        CDibView view(plane);
        ASSERT_TRUE(view.Valid());
        EXPECT_TRUE(view.IsGreyRamp());
        EXPECT_EQ(view.Index(0, 0), 1u);
        // Column 2 of row 1 in the first channel's rows {1, 2, 3}, {4, 5, 6}.
        EXPECT_EQ(view.Index(2, 1), 6u);
    }
    GlobalFree(plane);
}

} // namespace
