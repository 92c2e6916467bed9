// The fast decode path against the reference path, through the exports
// over files on disk: every file of a corpus built by the test builders
// (every depth and compression, masks, stored composites with and without
// transparency, version 3), every prefix of a few small files and a set of
// byte changes of them give the same result and the same bytes of every
// output under both paths, the fast one with the file viewed whole and
// through a small window.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "api/exports_on_path.h"
#include "gwqvx/gwqvx.h"
#include "io/disk_file.h"
#include "platform/decode_path.h"
#include "platform/simd_level.h"
#include "platform/thread_pool.h"
#include "reader/channels/channel.h"
#include "reader/channels/inflate_ahead.h"
#include "support/composite_blocks.h"
#include "support/first_layer_cases.h"
#include "support/layer_model.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/random_picture.h"
#include "support/read_sweeps.h"
#include "support/temp_file.h"
#include "support/v3_blocks.h"

namespace {

using namespace qvxtest;

// What every export makes of one file.
struct SOutcome {
    int image = 0;
    std::vector<uint8_t> imageBytes;
    int frame = 0;
    std::vector<uint8_t> frameImage, frameTransparency, frameAlpha;
    int thumbnail = 0;
    std::vector<uint8_t> thumbnailBytes;

    bool operator==(const SOutcome& other) const {
        return image == other.image && imageBytes == other.imageBytes && frame == other.frame &&
               frameImage == other.frameImage && frameTransparency == other.frameTransparency &&
               frameAlpha == other.frameAlpha && thumbnail == other.thumbnail &&
               thumbnailBytes == other.thumbnailBytes;
    }
};

// The bytes of `handle`, which is then released.
std::vector<uint8_t> Take(HGLOBAL handle) {
    std::vector<uint8_t> bytes = GlobalBytes(handle);
    if (handle) {
        GlobalFree(handle);
    }
    return bytes;
}

SOutcome DecodeAll(const char* path, EDecodePath way) {
    SOutcome o;
    HGLOBAL a = 0, b = 0, c = 0;
    o.image = DecodeQvxOnPath(way, path, &a, nullptr);
    o.imageBytes = Take(a);
    a = 0;
    o.frame = DecodeQvxAsFrameOnPath(way, path, &a, &b, &c, nullptr);
    o.frameImage = Take(a);
    o.frameTransparency = Take(b);
    o.frameAlpha = Take(c);
    a = 0;
    o.thumbnail = GetQvxThumbnailOnPath(way, path, &a, nullptr);
    o.thumbnailBytes = Take(a);
    return o;
}

// The fast path decodes each file twice: viewed whole, and through a
// window of a few bytes, which the reader's channels and blocks cross; raw
// and run-length channels are then taken in pieces of a few rows.
void ExpectSameOnBothPaths(CSweepFile& file, const std::vector<uint8_t>& bytes) {
    const char* path = file.Write(bytes);
    const SOutcome reference = DecodeAll(path, EDecodePath::kReference);
    const SOutcome fast = DecodeAll(path, EDecodePath::kFast);
    CKFileDisk::SetWindowing(0, 61);
    SetChannelPieceBytesForTests(100);
    const SOutcome windowed = DecodeAll(path, EDecodePath::kFast);
    SetChannelPieceBytesForTests(0);
    CKFileDisk::ResetWindowing();
    for (const SOutcome* o : {&fast, &windowed}) {
        SCOPED_TRACE(o == &fast ? "viewed whole" : "through a window");
        EXPECT_EQ(o->image, reference.image);
        EXPECT_EQ(o->frame, reference.frame);
        EXPECT_EQ(o->thumbnail, reference.thumbnail);
        EXPECT_TRUE(*o == reference) << "the outputs differ";
    }
}

// The corpus: named files of every kind the builders make.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Corpus() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const SPictureDepth& d : kPictureDepths) {
        for (uint16_t code = 0; code <= 2; ++code) {
            for (uint32_t seed = 1; seed <= 6; ++seed) {
                const SLayeredPicture picture =
                    CRandomPicture(seed * 131 + code).Make(d.depth, d.greyscale, code);
                const std::string name = std::string(d.name) + ", compression " +
                                         std::to_string(code) + ", seed " + std::to_string(seed);
                files.emplace_back(name, LayeredFileOf(picture).Data());
                files.emplace_back(
                    "version 3, " + name,
                    V3LayeredFileOf(
                        CRandomPicture(seed * 17 + code, true).Make(d.depth, d.greyscale, code))
                        .Data());
            }
        }
    }
    for (uint16_t code = 0; code <= 2; ++code) {
        for (uint16_t depth : {8, 24}) {
            const SStoredComposite full =
                PatternComposite(CompositeFields(9, 5, depth, code), 3 + code, true);
            const SStoredComposite opaque =
                PatternComposite(CompositeFields(7, 3, depth, code), 5 + code, false);
            const SStoredComposite thumbnail = PatternComposite(
                CompositeFields(3, 2, depth, code, kStoredThumbnail), 7 + code, true);
            files.emplace_back("composite of " + std::to_string(depth) + " bits, compression " +
                                   std::to_string(code),
                               QvxFile({CompositeBankOf({thumbnail, full})}).Data());
            files.emplace_back("opaque composite of " + std::to_string(depth) +
                                   " bits, compression " + std::to_string(code),
                               QvxFile({CompositeBankOf({opaque})}).Data());
        }
    }
    return files;
}

// Each test at 1, 2, 4 and 8 threads, every layer's channels inflated
// ahead however small (on 2 threads, above the bottom layer, two planes at
// a time, the later ones when the read reaches them): the bytes alone
// decide every output.
class DecodePathEquivalence : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        SetPoolThreadsForTests(GetParam());
        SetThreadedPixelsForTests(1);
        SetInflateAheadBytesPerPixelForTests(GetParam() == 2 ? 2 : 0);
    }
    void TearDown() override {
        SetPoolThreadsForTests(0);
        SetThreadedPixelsForTests(0);
        SetInflateAheadBytesPerPixelForTests(0);
    }
};

INSTANTIATE_TEST_SUITE_P(Threads, DecodePathEquivalence, ::testing::Values(1u, 2u, 4u, 8u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return std::to_string(info.param);
                         });

TEST_P(DecodePathEquivalence, EveryCorpusFileDecodesAlikeOnBothPaths) {
    CSweepFile file;
    for (const auto& [name, bytes] : Corpus()) {
        SCOPED_TRACE(name);
        CLeakCheck leaks;
        ExpectSameOnBothPaths(file, bytes);
    }
}

// A few small files of layers in each compression with masks, and a
// stored composite: each prefix and each byte changed in four ways.
std::vector<std::vector<uint8_t>> SmallFiles() {
    std::vector<std::vector<uint8_t>> files;
    for (uint16_t code = 1; code <= 2; ++code) {
        files.push_back(LayeredFileOf(CRandomPicture(7 + code).Make(24, 0, code)).Data());
    }
    files.push_back(LayeredFileOf(CRandomPicture(3).Make(8, 1, 2)).Data());
    files.push_back(
        QvxFile({CompositeBankOf({PatternComposite(CompositeFields(5, 3, 24, 2), 4, true)})})
            .Data());
    return files;
}

// A first layer that fills the canvas, Normal at full opacity, with or
// without transparency and mask, under random layers of every mode (or
// alone), at widths whose rows end in padding.
// The corpus's deflate layers are inflated ahead on every thread count but
// one, and their channels taken from there.
TEST_P(DecodePathEquivalence, DeflateLayersAreInflatedAheadOnSeveralThreads) {
    CSweepFile file;
    const uint64_t before = InflatedAheadTaken();
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        ExpectSameOnBothPaths(file,
                              LayeredFileOf(CRandomPicture(seed * 131 + 2).Make(24, 0, 2)).Data());
    }
    if (GetParam() > 1) {
        EXPECT_GT(InflatedAheadTaken(), before);
    } else {
        EXPECT_EQ(InflatedAheadTaken(), before);
    }
}

TEST_P(DecodePathEquivalence, FirstLayersOverTheWholeCanvasDecodeAlike) {
    CSweepFile file;
    for (const SPictureDepth& d : kPictureDepths) {
        for (uint16_t code = 0; code <= 2; ++code) {
            for (uint32_t seed = 1; seed <= 12; ++seed) {
                CRandomPicture random(seed * 7 + code);
                SLayeredPicture picture = random.Make(d.depth, d.greyscale, code);
                if (seed % 4 == 0) {
                    picture.layers.resize(1);
                }
                picture.layers.front() = random.CanvasLayer(picture);
                SCOPED_TRACE(std::string(d.name) + ", compression " + std::to_string(code) +
                             ", seed " + std::to_string(seed));
                ExpectSameOnBothPaths(file, LayeredFileOf(picture).Data());
            }
        }
    }
}

TEST_P(DecodePathEquivalence, EveryPrefixOfSmallFilesDecodesAlike) {
    CSweepFile file;
    for (const std::vector<uint8_t>& bytes : SmallFiles()) {
        for (size_t size = 0; size <= bytes.size(); ++size) {
            SCOPED_TRACE(::testing::Message() << bytes.size() << "-byte file cut to " << size);
            CLeakCheck leaks;
            ExpectSameOnBothPaths(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
        }
    }
}

// The deflate layers and the composite, each byte inverted (the channel
// decoder's own test changes channel data in more ways).
TEST_P(DecodePathEquivalence, ChangedBytesOfSmallFilesDecodeAlike) {
    CSweepFile file;
    const std::vector<std::vector<uint8_t>> files = SmallFiles();
    for (size_t i : {size_t(1), size_t(3)}) {
        ForEachByteChange(files[i], {0xFF}, [&](const std::vector<uint8_t>& changed) {
            ExpectSameOnBothPaths(file, changed);
        });
    }
}

// Transparency in runs of 1 to 40 pixels of 0, of 255 or of mixed values,
// so that whole 16-pixel blocks of each kind meet partial ones.
void PlaneInRuns(reference::SPixels& plane, std::mt19937& random) {
    size_t at = 0;
    while (at < plane.bytes.size()) {
        const size_t run = std::min<size_t>(random() % 40 + 1, plane.bytes.size() - at);
        const uint32_t kind = random() % 3;
        for (size_t i = 0; i < run; ++i, ++at) {
            plane.bytes[at] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
        }
    }
}

// The layer as saved without its last column, which keeps the bitmaps'
// fill (255 in a 24-bit image, 0 elsewhere).
void SaveAllButTheLastColumn(SLayerModel& model, uint16_t depth) {
    reference::SPixels& image = model.layer.image;
    const size_t bytes = depth == 24 ? 3 : 1;
    model.saved.right = image.width - 1;
    for (int32_t y = 0; y < image.height; ++y) {
        const size_t last = size_t(y) * size_t(image.width) + size_t(image.width - 1);
        for (size_t c = 0; c < bytes; ++c) {
            image.bytes[last * bytes + c] = depth == 24 ? 255 : 0;
        }
        if (!model.layer.transparency.bytes.empty()) {
            model.layer.transparency.bytes[last] = 0;
        }
    }
}

// Pictures 15 to 70 pixels wide, so that rows, layers and runs of
// transparency start and end at every offset of a 16-pixel block, of every
// depth and compression, their first layer over the whole canvas or just
// missing being taken as it, saved whole or a column short; decoded alike on both paths at every
// level of vector loops that runs here.
TEST_P(DecodePathEquivalence, WidePicturesDecodeAlikeAtEveryVectorLevel) {
    CSweepFile file;
    const std::vector<SFirstLayerCase> cases = FirstLayerCases();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (int width = 15; width <= 70; ++width) {
        const SFirstLayerCase& c = cases[size_t(width) % cases.size()];
        const uint16_t code = uint16_t(width % 3);
        const uint32_t seed = uint32_t(width) * 13;
        const bool colour = width % 4 != 0;
        const SPictureDepth& d = kPictureDepths[size_t(width / 3) % 5];
        SLayeredPicture picture = CRandomPicture(seed).Make(
            colour ? c.depth : d.depth, colour ? c.greyscale : d.greyscale, code, width, 3);
        std::mt19937 random(seed);
        ApplyFirstLayerCase(c, picture, width % 5 != 0, random);
        for (SLayerModel& layer : picture.layers) {
            if (!layer.layer.transparency.bytes.empty()) {
                PlaneInRuns(layer.layer.transparency, random);
            }
        }
        if (width % 2 == 0 && picture.depth >= 8) {
            SaveAllButTheLastColumn(picture.layers.front(), picture.depth);
        }
        files.emplace_back(std::to_string(width) + " pixels wide, first layer: " + c.name +
                               ", compression " + std::to_string(code),
                           LayeredFileOf(picture).Data());
    }
    const ESimdLevel cap = SimdLevelCap();
    for (ESimdLevel level : {ESimdLevel::kPlain, ESimdLevel::kSse2, ESimdLevel::kSsse3}) {
        SetSimdLevelCap(cap);
        if (!SimdLevelRuns(level)) {
            continue; // not in this build, on this processor or under this cap
        }
        SetSimdLevelCap(level);
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name + ", vector level " + std::to_string(int(level)));
            CLeakCheck leaks;
            ExpectSameOnBothPaths(file, bytes);
        }
    }
    SetSimdLevelCap(cap);
}

// A large picture decoded right after another large one in the same
// process gives what it gives when decoded first: no block the first
// decode let go (kept for the next request it fits) brings its bytes along. The
// second picture has uncovered parts, which must come out white.
TEST_P(DecodePathEquivalence, ALargeDecodeAfterAnotherGivesAFreshDecodesBytes) {
    const int32_t side = 2048; // 4.2 megapixels
    SLayeredPicture full;
    full.width = side;
    full.height = side;
    full.code = 2;
    SLayerModel bright;
    bright.layer.rect = RECT{0, 0, side, side};
    bright.saved = SRectFields{0, 0, side, side};
    bright.layer.image = {side, side, std::vector<uint8_t>(size_t(side) * side * 3, 0xA5)};
    for (auto& pair : bright.layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    full.layers = {bright};

    SLayeredPicture partial = full;
    SLayerModel& part = partial.layers.front();
    part.layer.rect = RECT{300, 200, 1500, 1900};
    part.saved = SRectFields{0, 0, 1200, 1700};
    std::mt19937 random(3);
    part.layer.image = {1200, 1700, std::vector<uint8_t>(size_t(1200) * 1700 * 3)};
    for (uint8_t& byte : part.layer.image.bytes) {
        byte = uint8_t(random() % 7 * 30);
    }
    part.layer.transparency = {1200, 1700, std::vector<uint8_t>(size_t(1200) * 1700)};
    PlaneInRuns(part.layer.transparency, random);

    CTempFile large(LayeredFileOf(full).Data(), "large.qvx");
    CTempFile second(LayeredFileOf(partial).Data(), "partial.qvx");
    const SOutcome fresh = DecodeAll(second.c_str(), EDecodePath::kFast);
    ASSERT_EQ(fresh.image, 0);
    const SOutcome first = DecodeAll(large.c_str(), EDecodePath::kFast);
    ASSERT_EQ(first.image, 0);
    const SOutcome after = DecodeAll(second.c_str(), EDecodePath::kFast);
    EXPECT_TRUE(after == fresh) << "the decode after another differs";
    const SOutcome reference = DecodeAll(second.c_str(), EDecodePath::kReference);
    EXPECT_TRUE(after == reference) << "the decode differs from the reference path's";
    // The top-left pixel lies outside the layer: white.
    const size_t header = 40;
    const size_t stride = size_t(side) * 3;
    const size_t topLeft = header + stride * size_t(side - 1);
    ASSERT_GT(after.imageBytes.size(), topLeft + 3);
    EXPECT_EQ(after.imageBytes[topLeft], 255);
    EXPECT_EQ(after.imageBytes[topLeft + 2], 255);
}

} // namespace
