// Files that name huge layers and hold next to nothing: a bitmap larger
// than the canvas allows is made only when the rest of the file can decode
// to one channel of it, so such a file fails at once and the most global
// memory held during its calls stays small. Files whose data is there
// decode at any size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_run.h"
#include "gwqvx/gwqvx.h"
#include "platform/testing.h"
#include "support/dib_view.h"
#include "support/layer_blocks.h"
#include "support/leak_check.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

constexpr uint64_t kMiB = uint64_t(1) << 20;

// The most global memory held at once, above what was held before, while
// every export runs on `path`.
uint64_t PeakOfEveryExport(const std::string& path, SExportResults* results) {
    const uint64_t before = gwqvx::testing::LiveGlobalBytes();
    gwqvx::testing::ResetPeakGlobalBytes();
    *results = RunEveryExport(path.c_str());
    return gwqvx::testing::PeakGlobalBytes() - before;
}

// A layer of `width` x `height` whose channels hold only the rows of
// `saved` (relative to the layer), of one value each.
SLayerFields HugeLayer(int32_t width, int32_t height, const SRectFields& saved, uint16_t depth) {
    SLayerFields layer;
    layer.imageRect = {0, 0, width, height};
    layer.savedRect = saved;
    const uint32_t w = uint32_t(saved.right - saved.left);
    const uint32_t h = uint32_t(saved.bottom - saved.top);
    if (depth == 24) {
        layer.channels = {{0, 1, Rows(w, h, 10)}, {0, 2, Rows(w, h, 20)}, {0, 3, Rows(w, h, 30)}};
    } else {
        layer.channels = {{0, 0, Rows(w, h, 40)}};
    }
    return layer;
}

std::vector<uint8_t> FileOf(const std::vector<SLayerFields>& layers, int32_t width, int32_t height,
                            uint16_t depth, uint16_t code) {
    return LayeredFile(layers, LayeredAttributes(width, height, depth, uint16_t(layers.size()),
                                                 code, depth == 8 ? 1 : 0))
        .Data();
}

TEST(BoundedMemory, HugeLayersWithoutTheirDataFailAtOnce) {
    gwqvx::testing::SkipSleeping(true);
    const int32_t tall = 167772162; // 3 pixels wide: 2 GB of 24-bit rows
    const SLayerFields tallLayer = HugeLayer(3, tall, {0, 0, 3, 2}, 24);
    const SLayerFields wideLayer = HugeLayer(20000, 20000, {0, 0, 4, 4}, 8);
    // Rows of the whole layer are placed, but their data is not there.
    SLayerFields claimed = HugeLayer(3, tall, {0, 0, 3, 2}, 24);
    claimed.savedRect = {0, 0, 3, tall};
    const int32_t kGiga = 1000000000;
    const SLayerFields impossible = HugeLayer(6, 87000000, {0, 0, 4, 4}, 24);
    struct SCase {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a tall layer on a 3 x 2 canvas", FileOf({tallLayer}, 3, 2, 24, 0)},
        {"a 20000 x 20000 layer on an 8 x 8 canvas", FileOf({wideLayer}, 8, 8, 8, 0)},
        {"ten such layers", FileOf(std::vector<SLayerFields>(10, wideLayer), 8, 8, 8, 0)},
        {"a tall run-length layer", FileOf({tallLayer}, 3, 2, 24, 1)},
        {"a tall deflate layer", FileOf({tallLayer}, 3, 2, 24, 2)},
        {"placed rows of a raw layer that are not there", FileOf({claimed}, 3, 2, 24, 0)},
        {"placed rows of a run-length layer that are not there", FileOf({claimed}, 3, 2, 24, 1)},
        {"placed rows of a deflate layer that are not there", FileOf({claimed}, 3, 2, 24, 2)},
        // The canvas made of a declared 6 x 10^9 is 6 x 51,712 pixels: a
        // 1.6 GB layer is far beyond what it allows.
        {"a 6 x 87,000,000 layer on a canvas declared 6 x 10^9",
         FileOf({impossible}, 6, kGiga, 24, 0)},
        {"ten such layers", FileOf(std::vector<SLayerFields>(10, impossible), 6, kGiga, 24, 0)},
        {"a hundred such layers",
         FileOf(std::vector<SLayerFields>(100, impossible), 6, kGiga, 24, 0)},
        {"a 20000 x 20000 layer on a canvas declared 10^9 x 6",
         FileOf({wideLayer}, kGiga, 6, 8, 0)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CTempFile file(c.bytes);
        SExportResults r;
        EXPECT_LT(PeakOfEveryExport(file.Path(), &r), 2 * kMiB);
        EXPECT_EQ(r.image, 1);
        EXPECT_EQ(r.frame, 1);
        EXPECT_EQ(r.info, 0) << "the file information reads no layer";
    }
    gwqvx::testing::SkipSleeping(false);
}

// Layers far larger than the canvas whose rows are all in the file: a raw
// one and a deflate one of a single value (a few kilobytes for 4 MB).
TEST(BoundedMemory, HugeLayersWhoseDataIsThereDecode) {
    struct SCase {
        const char* name;
        int32_t width;
        int32_t height;
        uint16_t code;
    } cases[] = {
        {"raw, 1100 x 1000", 1100, 1000, 0},
        {"deflate, 2000 x 2000", 2000, 2000, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CTempFile file(
            FileOf({HugeLayer(c.width, c.height, {0, 0, c.width, c.height}, 8)}, 4, 4, 8, c.code));
        HGLOBAL image = 0;
        HGLOBAL transparency = 0;
        HGLOBAL alpha = 0;
        ASSERT_EQ(DecodeQVXAsFrame(file.c_str(), &image, &transparency, &alpha, nullptr), 0);
        {
            CDibView frame(image);
            ASSERT_TRUE(frame.Valid());
            EXPECT_EQ(frame.Width(), c.width);
            EXPECT_EQ(frame.Height(), c.height);
            for (int32_t y : {0, c.height / 2, c.height - 1}) {
                EXPECT_EQ(frame.Row(y)[0], 40);
                EXPECT_EQ(frame.Row(y)[c.width - 1], 40);
            }
        }
        for (HGLOBAL h : {image, transparency, alpha}) {
            if (h) {
                GlobalFree(h);
            }
        }
        HGLOBAL picture = 0;
        EXPECT_EQ(DecodeQVX(file.c_str(), &picture, nullptr), 0);
        GlobalFree(picture);
    }
}

// A layer within the canvas allowance decodes however little of it the
// file saves: 1500 x 1500 8-bit pixels (2.2 MB) on a 600 x 600 canvas,
// whose allowance is 5.8 MB, with a saved part of 4 x 4.
TEST(BoundedMemory, LayersWithinTheCanvasAllowanceDecodeWithLittleData) {
    CLeakCheck leaks;
    CTempFile file(FileOf({HugeLayer(1500, 1500, {0, 0, 4, 4}, 8)}, 600, 600, 8, 0));
    SExportResults r = RunEveryExport(file.c_str());
    EXPECT_EQ(r.image, 0);
    EXPECT_EQ(r.frame, 0);
    HGLOBAL picture = 0;
    ASSERT_EQ(DecodeQVX(file.c_str(), &picture, nullptr), 0);
    {
        CDibView view(picture);
        ASSERT_TRUE(view.Valid());
        EXPECT_EQ(view.Width(), 600);
        EXPECT_EQ(view.Row(0)[0], 40);
        EXPECT_EQ(view.Row(3)[3], 40);
    }
    GlobalFree(picture);
}

} // namespace
