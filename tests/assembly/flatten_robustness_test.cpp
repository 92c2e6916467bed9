// Layered decodes under pressure: the memory one decode holds at most,
// damaged files, and allocation failures on every path.
#include <algorithm>
#include <string>

#include "flatten_fixture.h"
#include "platform/testing.h"

namespace {

using flatten_test::PlainLayer;
using flatten_test::SPicture;
using qvxtest::CConduitRun;
using qvxtest::CLeakCheck;
using qvxtest::SLayerModel;

// Pixel i gets seed + 13 * i cut to a byte, so a 4 by 3 plane with seed 1 runs 1, 14, 27 and so on
// up to 144.
reference::SPixels Plane(int32_t width, int32_t height, uint8_t seed) {
    reference::SPixels plane{width, height, {}};
    for (int32_t i = 0; i < width * height; ++i) {
        plane.bytes.push_back(uint8_t(seed + i * 13));
    }
    return plane;
}

// Full-size 24-bit layers with transparency and mask.
SPicture HeavyPicture(int32_t width, int32_t height, int layers, uint16_t code) {
    SPicture picture;
    picture.width = width;
    picture.height = height;
    picture.code = code;
    for (int i = 0; i < layers; ++i) {
        SLayerModel layer = PlainLayer(0, 0, width, height, 3, uint8_t(40 * i));
        // Four layers get the modes 0, 5, 10 and 15; the remainder keeps the mode within 0 to 16
        // for a larger count too.
        layer.layer.mode = uint8_t(i * 5 % 17);
        layer.layer.transparency = Plane(width, height, uint8_t(i));
        layer.layer.maskRect = RECT{0, 0, width, height};
        layer.layer.mask = Plane(width, height, uint8_t(7 * i));
        layer.savedMask = {0, 0, width, height};
        picture.layers.push_back(layer);
    }
    return picture;
}

// Size of a DIB in one block: a 40-byte header, four bytes per palette colour up to 8 bits, and
// rows padded to four bytes. 300 by 200 pixels take 180040 bytes at 24 bits and 61064 at 8 bits.
uint64_t DibBytes(uint64_t width, uint64_t height, uint32_t bits) {
    const uint64_t colours = bits <= 8 ? (1u << bits) : 0;
    return 40 + 4 * colours + ((width * bits + 31) / 32 * 4) * height;
}

// At most one layer's bitmaps, one combined mask, the canvas and its
// coverage plane are alive at once (besides the small blocks of chunks and
// the shared division table).
TEST(FlattenMemory, PeakHoldsOneLayerBesideTheCanvas) {
    const int32_t w = 300;
    const int32_t h = 200;
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        CConduitRun run(flatten_test::FileOf(HeavyPicture(w, h, 4, code)));
        // Taken once the run object exists, so that blocks already alive here do not count towards
        // the peak.
        const uint64_t before = gwqvx::testing::LiveGlobalBytes();
        gwqvx::testing::ResetPeakGlobalBytes();
        ASSERT_EQ(run.Run(), ERR_NONE);
        const uint64_t peak = gwqvx::testing::PeakGlobalBytes() - before;
        const uint64_t canvas = DibBytes(w, h, 24) + DibBytes(w, h, 8);
        // The three 8-bit planes are the layer's transparency, its mask and the combined mask.
        const uint64_t layer = DibBytes(w, h, 24) + 3 * DibBytes(w, h, 8);
        const uint64_t small = 65026 + 32 * 1024; // division table, chunks, rows
        // The peak must lie between 604336 and 702130 bytes. The slack of 97794 is too small for a
        // second 24-bit image of 180040, so keeping two layers alive at once fails here.
        EXPECT_LE(peak, canvas + layer + small);
        EXPECT_GE(peak, canvas + layer) << "the measure sees the layer";
    }
}

// A small file with a bit of everything a layer bank holds.
qvxtest::ByteWriter SmallLayeredFile(uint16_t code, uint16_t depth) {
    SPicture picture = HeavyPicture(4, 3, 2, code);
    picture.depth = depth;
    if (depth != 24) {
        for (SLayerModel& layer : picture.layers) {
            // An indexed layer has one byte per pixel, so 12 bytes replace the 36 of the 24-bit
            // image. Each is then cut to the depth so that it stays inside the palette: at 4 bits,
            // 27 becomes 11.
            layer.layer.image = Plane(4, 3, 1);
            for (uint8_t& index : layer.layer.image.bytes) {
                index &= uint8_t((1u << depth) - 1);
            }
        }
        for (uint32_t i = 0; i < (1u << depth); ++i) {
            picture.palette.push_back(i * 0x111111u);
        }
    }
    // The rectangle is still 4 by 3, so the layer's planes keep their size while it overhangs the
    // canvas on the left and at the bottom.
    picture.layers[1].layer.rect = RECT{-1, 1, 3, 4};
    SLayerModel adjustment = PlainLayer(0, 0, 4, 3, 1, 0);
    adjustment.layer.type = 4;
    adjustment.layer.image = {};
    adjustment.extension = qvxtest::AdjustmentExtension(8, {qvxtest::CountingChunk(8)});
    SLayerModel vector = PlainLayer(0, 0, 4, 3, depth == 24 ? 3 : 1, 1);
    vector.layer.type = 3;
    vector.extension = qvxtest::Block(13, qvxtest::Chunk(qvxtest::ByteWriter().U32(0)));
    picture.layers.push_back(adjustment);
    picture.layers.push_back(vector);
    return flatten_test::FileOf(picture);
}

struct SKind {
    uint16_t depth;
    uint16_t code;
};

class FlattenDamage : public ::testing::TestWithParam<SKind> {};

TEST_P(FlattenDamage, EveryPrefixAndByteFlipLeavesNothingBehind) {
    const uint16_t code = GetParam().code;
    const qvxtest::ByteWriter file = SmallLayeredFile(code, GetParam().depth);
    {
        // The undamaged file has to decode first, or the failures expected below would prove
        // nothing. The inner scope ends this run before the first leak check starts.
        CConduitRun whole(file);
        ASSERT_EQ(whole.Run(), ERR_NONE);
        ASSERT_NE(whole.image, 0u);
    }
    // A file cut before its layer bank's header is a file without layers;
    // one cut later fails, except within the checksum that ends the last
    // channel's zlib stream, which its rows do not need.
    const std::vector<uint8_t>& bytes = file.Data();
    const uint8_t bankHeader[] = {'~', 'B', 'K', 0, 3, 0};
    const size_t bank =
        size_t(std::search(bytes.begin(), bytes.end(), bankHeader, bankHeader + 6) - bytes.begin());
    const size_t trailer = code == 2 ? 4 : 0;
    for (size_t size = 0; size < file.Size(); ++size) {
        // Declared before the run and so destroyed after it: the check ends once the run's
        // destructor has released what it held.
        CLeakCheck leaks;
        CConduitRun run(file.Prefix(size));
        const KelvorErrorCode result = run.Run();
        // Cuts outside this window may succeed or fail; they are only checked for leaks.
        if (size >= bank + 10 && size < file.Size() - trailer) {
            EXPECT_NE(result, ERR_NONE) << "prefix of " << size;
        }
    }
    for (size_t at = 0; at < file.Size(); ++at) {
        CLeakCheck leaks;
        // Each round damages a fresh copy, so exactly one byte is wrong. The result is ignored,
        // because a flipped pixel byte can still decode.
        std::vector<uint8_t> flipped = bytes;
        flipped[at] ^= 0xFF;
        CConduitRun run(flipped);
        run.Run();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FlattenDamage,
                         ::testing::Values(SKind{24, 0}, SKind{24, 1}, SKind{24, 2}, SKind{4, 1}),
                         [](const ::testing::TestParamInfo<SKind>& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // forms such as Depth24Code0.
                             return "Depth" + std::to_string(info.param.depth) + "Code" +
                                    std::to_string(info.param.code);
                         });

TEST(FlattenAllocation, FailuresLeakNothing) {
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        const qvxtest::ByteWriter file = SmallLayeredFile(code, 24);
        qvxtest::ForEachAllocationFailure([&](uint64_t failing) {
            CConduitRun run(file);
            const KelvorErrorCode result = run.Run();
            // Zero marks the round in which no allocation fails, so it must succeed. In the others
            // a decode may get by without the block or report lack of memory, but no other error
            // is accepted.
            if (failing == 0) {
                EXPECT_EQ(result, ERR_NONE);
            } else {
                EXPECT_TRUE(result == ERR_NONE || result == ERR_OUT_OF_MEMORY) << result;
            }
        });
    }
}

} // namespace
