// The C interface against the exports on damaged files, one file at a time:
// every prefix and many single-byte changes of the mixed sample set and of
// a small multi-block file. Wherever an export succeeds the file opens, and
// each decode through the C interface answers as its export does and hands
// out the same bitmap; the description agrees with GetQVXFileInfo.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gwqvx/api.h"
#include "platform/dib.h"
#include "platform/testing.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/random_picture.h"
#include "support/read_sweeps.h"
#include "support/sample_files.h"
#include "support/stub_decoder.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

bool SameBlock(HGLOBAL a, HGLOBAL b) {
    if (!a || !b) {
        return a == b;
    }
    const SIZE_T size = GlobalSize(a);
    if (size != GlobalSize(b)) {
        return false;
    }
    const void* x = GlobalLock(a);
    const void* y = GlobalLock(b);
    const bool same = std::memcmp(x, y, size) == 0;
    GlobalUnlock(a);
    GlobalUnlock(b);
    return same;
}

void Free(HGLOBAL& handle) {
    if (handle) {
        GlobalFree(handle);
        handle = 0;
    }
}

// The export's answer and bitmap beside the C interface's for one item.
void ExpectSameItem(const char* what, int32_t exported, HGLOBAL exportedDib, gwqvx_file* file,
                    gwqvx_item item, HGLOBAL exportedTransparency = 0) {
    SCOPED_TRACE(what);
    HGLOBAL dib = 0;
    HGLOBAL transparency = 0;
    const gwqvx_status status = gwqvx_decode_dib(file, item, &dib, &transparency, nullptr);
    EXPECT_EQ(status == GWQVX_OK, exported == 0) << "status " << status;
    EXPECT_TRUE(SameBlock(dib, exported == 0 ? exportedDib : 0));
    if (exported == 0) {
        EXPECT_TRUE(SameBlock(transparency, exportedTransparency));
    }
    Free(dib);
    Free(transparency);
}

// Runs the four exports on `bytes` and the C interface beside them.
void ExpectSameAnswers(CSweepFile& sweep, const std::vector<uint8_t>& bytes) {
    const char* path = sweep.Write(bytes);
    CStubDecoder decoder;
    HGLOBAL picture = 0;
    const int32_t image = DecodeQVX(path, &picture, &decoder);
    HGLOBAL frame = 0;
    HGLOBAL frameTransparency = 0;
    HGLOBAL frameAlpha = 0;
    const int32_t framed =
        DecodeQVXAsFrame(path, &frame, &frameTransparency, &frameAlpha, &decoder);
    HGLOBAL thumbnail = 0;
    const int32_t thumb = GetQVXThumbnail(path, &thumbnail, &decoder);
    int32_t width = 0;
    int32_t height = 0;
    uint16_t depth = 0;
    uint8_t exif = 0;
    HGLOBAL exifTree = 0;
    const int32_t info = GetQVXFileInfo(path, &width, &height, &depth, &exif, &exifTree);

    gwqvx_options options = GWQVX_OPTIONS_INIT;
    options.decoder = &decoder;
    gwqvx_file* file = nullptr;
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    const gwqvx_status opened =
        gwqvx_open_memory(bytes.data(), bytes.size(), &options, &file, &failure);
    if (image == 0 || framed == 0 || thumb == 0 || info == 0) {
        EXPECT_EQ(opened, GWQVX_OK) << "exports " << image << framed << thumb << info << " block "
                                    << failure.block << " at " << failure.block_offset << " pos "
                                    << failure.offset << " size " << bytes.size();
    }
    if (opened == GWQVX_OK) {
        ExpectSameItem("picture", image, picture, file, GWQVX_ITEM_PICTURE);
        ExpectSameItem("frame", framed, frame, file, GWQVX_ITEM_FRAME, frameTransparency);
        ExpectSameItem("thumbnail", thumb, thumbnail, file, GWQVX_ITEM_THUMBNAIL);
        // GetQVXFileInfo passes the layer bank over by its stated length,
        // opening reads the layers' records as the image exports read the
        // bank: a bank whose length runs past the end of a file (its last
        // channel cut short) fails the one and not the other. Where both
        // succeed they describe the file alike, but for the sides: the C
        // interface gives the canvas a decode makes of them (DibSide).
        gwqvx_info description = GWQVX_INFO_INIT;
        EXPECT_EQ(gwqvx_get_info(file, &description), GWQVX_OK);
        if (info == 0) {
            EXPECT_EQ(uint32_t(description.width), DibSide(width));
            EXPECT_EQ(uint32_t(description.height), DibSide(height));
            EXPECT_EQ(description.depth, depth);
            EXPECT_EQ(description.exif_present, exif);
            HGLOBAL tree = 0;
            EXPECT_EQ(gwqvx_get_exif(file, &tree), GWQVX_OK);
            EXPECT_EQ(tree != 0, exifTree != 0);
        }
    }
    ReleaseQVXExifData(&exifTree);
    gwqvx_close(file);
    for (HGLOBAL* handle : {&picture, &frame, &frameTransparency, &frameAlpha, &thumbnail}) {
        Free(*handle);
    }
}

// One file of each kind of the mixed sample set: layers stored raw, run-
// length coded and deflated, a palette, stored and encoded composites,
// version 3, and the two damaged ones.
std::vector<SSampleFile> OneOfEachKind(uint32_t seed) {
    std::vector<SSampleFile> files;
    for (SSampleFile& sample : MixedSampleFiles(seed)) {
        for (const char* name :
             {"v4-24-bits-code0", "v4-4-bits-code1", "v4-8-bit-palette-code2",
              "v4-stored-composite", "v4-encoded-composite", "v4-stored-over-layers",
              "v3-24-bits-code2", "v3-8-bit-grey-code1", "v4-cut", "v4-flipped"}) {
            if (sample.name == name) {
                files.push_back(std::move(sample));
                break;
            }
        }
    }
    return files;
}

class SdkExportsAgree : public ::testing::Test {
protected:
    void SetUp() override { gwqvx::testing::SkipSleeping(true); }
    void TearDown() override { gwqvx::testing::SkipSleeping(false); }
};

// The file a user met: one 24-bit deflate layer whose last channel has
// lost the last 3 bytes of its checksum. The image exports decode it (the
// rows are all there), so it opens and its layer is listed and decoded.
TEST_F(SdkExportsAgree, ALastChannelCutInItsChecksumOpens) {
    CRandomPicture random(3);
    SLayeredPicture picture = random.Make(24, 0, 2);
    picture.layers.resize(1);
    picture.layers.front() = random.CanvasLayer(picture);
    std::vector<uint8_t> bytes = LayeredFileOf(picture).Data();
    bytes.resize(bytes.size() - 3);
    CLeakCheck leaks;
    CSweepFile sweep;
    ExpectSameAnswers(sweep, bytes);

    gwqvx_file* file = nullptr;
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file, nullptr), GWQVX_OK);
    gwqvx_layer layer = GWQVX_LAYER_INIT;
    EXPECT_EQ(gwqvx_get_layer(file, 0, &layer), GWQVX_OK);
    // The EXIF read walks the file as opening did, not as GetQVXFileInfo.
    HGLOBAL exif = 1;
    EXPECT_EQ(gwqvx_get_exif(file, &exif), GWQVX_OK);
    EXPECT_EQ(exif, HGLOBAL(0));
    gwqvx_image image = GWQVX_IMAGE_INIT;
    EXPECT_EQ(gwqvx_decode_layer(file, 0, GWQVX_FORMAT_RGBA8, &image), GWQVX_OK);
    EXPECT_EQ(image.width, picture.width);
    gwqvx_image_free(&image);
    gwqvx_close(file);
}

TEST_F(SdkExportsAgree, EveryPrefixOfTheSampleFiles) {
    CSweepFile sweep;
    for (const SSampleFile& sample : OneOfEachKind(2)) {
        for (size_t size = 0; size <= sample.bytes.size(); ++size) {
            SCOPED_TRACE(sample.name + " cut to " + std::to_string(size));
            CLeakCheck leaks;
            ExpectSameAnswers(
                sweep, std::vector<uint8_t>(sample.bytes.begin(), sample.bytes.begin() + size));
        }
    }
}

TEST_F(SdkExportsAgree, SingleByteChangesOfTheSampleFiles) {
    CSweepFile sweep;
    for (const SSampleFile& sample : OneOfEachKind(3)) {
        SCOPED_TRACE(sample.name);
        ForEachByteChange(sample.bytes, {0xFF}, [&](const std::vector<uint8_t>& changed) {
            ExpectSameAnswers(sweep, changed);
        });
    }
}

// A file of several small blocks (creator, palette, unknown blocks), cut
// and changed everywhere.
TEST_F(SdkExportsAgree, PrefixesAndChangesOfABlockSample) {
    const SBlockSample sample({CreatorBlock({CreatorText(0, "painter"), CreatorNumber(1, 7)}),
                               PaletteBlock({0x102030, 0x405060}), FillerBlock(99, 5),
                               FillerBlock(98, 0)});
    CSweepFile sweep;
    sample.ForEachPrefix(
        [&](const std::vector<uint8_t>& prefix, bool) { ExpectSameAnswers(sweep, prefix); });
    ForEachByteChange(
        sample.bytes.Data(), {0x01, 0x80, 0xFF},
        [&](const std::vector<uint8_t>& changed) { ExpectSameAnswers(sweep, changed); });
}

} // namespace
