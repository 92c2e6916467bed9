// The fast decode path against the reference path, through the exports
// over files on disk: every file of a corpus built by the test builders
// (every depth and compression, masks, stored composites with and without
// transparency, version 3), every prefix of a few small files and a set of
// byte changes of them give the same result and the same bytes of every
// output under both paths, the fast one with the file viewed whole and
// through a small window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "io/disk_file.h"
#include "platform/decode_path.h"
#include "support/composite_blocks.h"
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
    SetDecodePath(way);
    SOutcome o;
    HGLOBAL a = 0, b = 0, c = 0;
    o.image = DecodeQVX(path, &a, nullptr);
    o.imageBytes = Take(a);
    a = 0;
    o.frame = DecodeQVXAsFrame(path, &a, &b, &c, nullptr);
    o.frameImage = Take(a);
    o.frameTransparency = Take(b);
    o.frameAlpha = Take(c);
    a = 0;
    o.thumbnail = GetQVXThumbnail(path, &a, nullptr);
    o.thumbnailBytes = Take(a);
    SetDecodePath(EDecodePath::kFast);
    return o;
}

// The fast path decodes each file twice: viewed whole, and through a
// window of a few bytes, which the reader's channels and blocks cross.
void ExpectSameOnBothPaths(CSweepFile& file, const std::vector<uint8_t>& bytes) {
    const char* path = file.Write(bytes);
    const SOutcome reference = DecodeAll(path, EDecodePath::kReference);
    const SOutcome fast = DecodeAll(path, EDecodePath::kFast);
    CKFileDisk::SetWindowing(0, 61);
    const SOutcome windowed = DecodeAll(path, EDecodePath::kFast);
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

TEST(DecodePathEquivalence, EveryCorpusFileDecodesAlikeOnBothPaths) {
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
TEST(DecodePathEquivalence, FirstLayersOverTheWholeCanvasDecodeAlike) {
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

TEST(DecodePathEquivalence, EveryPrefixOfSmallFilesDecodesAlike) {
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
TEST(DecodePathEquivalence, ChangedBytesOfSmallFilesDecodeAlike) {
    CSweepFile file;
    const std::vector<std::vector<uint8_t>> files = SmallFiles();
    for (size_t i : {size_t(1), size_t(3)}) {
        ForEachByteChange(files[i], {0xFF}, [&](const std::vector<uint8_t>& changed) {
            ExpectSameOnBothPaths(file, changed);
        });
    }
}

} // namespace
