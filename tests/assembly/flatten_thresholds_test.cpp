// Whole decodes at the edges where a faster flattening could take a
// shortcut: opacities, mask and coverage values next to 0 and 255, opaque
// and clear mask runs around 16 pixels at every alignment with a layer on
// top of them, blend ranges moved one bound at a time, layers overhanging
// the canvas, and the white merge of every coverage value. Each picture
// must decode exactly as the reference flattener paints it.
#include "flatten_fixture.h"

#include "assembly/blend_ranges.h"

namespace {

using flatten_test::PlainLayer;
using flatten_test::SPicture;
using qvxtest::SLayerModel;

struct SCanvasKind {
    const char* name;
    uint16_t depth;
    uint8_t greyscale;
};

constexpr SCanvasKind kKinds[] = {{"24 bits", 24, 0}, {"8-bit grey", 8, 1}};

int BytesOf(const SCanvasKind& kind) {
    return kind.depth / 8;
}

// Layer bytes that change from pixel to pixel and channel to channel.
void PaintRamp(SLayerModel& model, int bytesPerPixel, uint32_t seed) {
    std::vector<uint8_t>& bytes = model.layer.image.bytes;
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = uint8_t(seed + i * 37 + (i / size_t(bytesPerPixel)) * 11);
    }
}

// Transparency rows of values around the thresholds: opaque and clear runs
// of 15, 16 and 17 pixels starting at a different offset in every row,
// separated by the values 1 and 254.
std::vector<uint8_t> ThresholdPlane(int width, int height) {
    static const uint8_t kSeparators[] = {1, 254, 0, 255, 128};
    std::vector<uint8_t> plane;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(size_t(y % 5), uint8_t(y % 2 ? 254 : 1));
        for (int run = 0; row.size() < size_t(width); ++run) {
            const size_t length = size_t(15 + (run + y) % 3);
            row.insert(row.end(), length, uint8_t(run % 2 ? 0 : 255));
            row.push_back(kSeparators[(run + y) % 5]);
        }
        row.resize(size_t(width));
        plane.insert(plane.end(), row.begin(), row.end());
    }
    return plane;
}

// Three layers: a base with coverage 0, 1, 254 and 255 in places, the
// layer under test, and a Normal layer on top that shows what the second
// left in colour and coverage.
SPicture ThresholdPicture(const SCanvasKind& kind, uint8_t mode, uint8_t opacity) {
    SPicture picture;
    picture.width = 70;
    picture.height = 6;
    picture.depth = kind.depth;
    picture.greyscale = kind.greyscale;
    picture.code = 0;
    const int b = BytesOf(kind);
    SLayerModel base = PlainLayer(0, 0, 70, 6, b, 0);
    PaintRamp(base, b, 3);
    base.layer.transparency = {70, 6, ThresholdPlane(70, 6)};
    std::rotate(base.layer.transparency.bytes.begin(), base.layer.transparency.bytes.begin() + 7,
                base.layer.transparency.bytes.end());
    SLayerModel tested = PlainLayer(0, 0, 70, 6, b, 0);
    PaintRamp(tested, b, 101);
    tested.layer.mode = mode;
    tested.layer.opacity = opacity;
    tested.layer.transparency = {70, 6, ThresholdPlane(70, 6)};
    SLayerModel top = PlainLayer(0, 0, 70, 6, b, 0);
    PaintRamp(top, b, 200);
    top.layer.transparency = {70, 6, std::vector<uint8_t>(70 * 6)};
    for (size_t i = 0; i < top.layer.transparency.bytes.size(); ++i) {
        top.layer.transparency.bytes[i] = uint8_t(i % 3 == 0 ? 0 : 90 + i);
    }
    picture.layers = {base, tested, top};
    return picture;
}

TEST(FlattenThresholds, EveryModeAtTheOpacityAndMaskThresholds) {
    for (const SCanvasKind& kind : kKinds) {
        for (uint8_t mode = 0; mode <= 16; ++mode) {
            for (uint8_t opacity : {0, 1, 254, 255}) {
                SCOPED_TRACE(::testing::Message() << kind.name << ", mode " << int(mode)
                                                  << ", opacity " << int(opacity));
                flatten_test::ExpectDecodesLikeTheReference(ThresholdPicture(kind, mode, opacity));
            }
        }
    }
}

TEST(FlattenThresholds, FirstLayerWithoutTransparencyOverwritesTheCanvas) {
    // The single-layer picture: no coverage merge at the end.
    for (const SCanvasKind& kind : kKinds) {
        for (uint8_t opacity : {0, 1, 254, 255}) {
            SCOPED_TRACE(::testing::Message() << kind.name << ", opacity " << int(opacity));
            SPicture picture;
            picture.width = 33;
            picture.height = 3;
            picture.depth = kind.depth;
            picture.greyscale = kind.greyscale;
            SLayerModel only = PlainLayer(0, 0, 33, 3, BytesOf(kind), 0);
            PaintRamp(only, BytesOf(kind), 9);
            only.layer.opacity = opacity;
            picture.layers = {only};
            flatten_test::ExpectDecodesLikeTheReference(picture);
        }
    }
}

// ---- Blend ranges, one bound at a time ----

// A base of every value under a layer of every value, both opaque, so that
// a range of either side that lets any value through less than fully
// shows in the result.
SPicture RangePicture(const SCanvasKind& kind, uint8_t mode) {
    SPicture picture;
    picture.width = 64;
    picture.height = 4; // 256 pixels
    picture.depth = kind.depth;
    picture.greyscale = kind.greyscale;
    const int b = BytesOf(kind);
    SLayerModel base = PlainLayer(0, 0, 64, 4, b, 0);
    SLayerModel layer = PlainLayer(0, 0, 64, 4, b, 0);
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < b; ++c) {
            // Every channel runs through all 256 values; channels differ.
            base.layer.image.bytes[size_t(i * b + c)] = uint8_t(i * (2 * c + 1) + 17 * c);
            layer.layer.image.bytes[size_t(i * b + c)] = uint8_t(255 - i * (2 * c + 1) + 5 * c);
        }
    }
    base.layer.transparency = {64, 4, std::vector<uint8_t>(256, 255)};
    layer.layer.transparency = {64, 4, std::vector<uint8_t>(256, 255)};
    layer.layer.mode = mode;
    layer.blendRangeCount = 5; // the entries as stored, not the defaults
    picture.layers = {base, layer};
    return picture;
}

reference::SPixels Decode(const SPicture& picture) {
    qvxtest::CConduitRun run(flatten_test::FileOf(picture));
    EXPECT_EQ(run.Run(), ERR_NONE);
    qvxtest::CDibView view(run.image);
    reference::SPixels pixels{picture.width, picture.height, {}};
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            if (picture.depth == 24) {
                const std::array<uint8_t, 3> p = view.Bgr(x, y);
                pixels.bytes.insert(pixels.bytes.end(), p.begin(), p.end());
            } else {
                pixels.bytes.push_back(view.Index(x, y));
            }
        }
    }
    return pixels;
}

TEST(FlattenThresholds, EachBoundOfEachRangeCounts) {
    static const uint8_t kMoved[4] = {60, 60, 190, 190}; // each bound moved inward
    for (const SCanvasKind& kind : kKinds) {
        for (uint8_t mode : {0, 7}) { // Normal with its fast loop, and a mixed mode
            const SPicture plain = RangePicture(kind, mode);
            const reference::SPixels unranged = Decode(plain);
            // The 1-byte kernels read the red entry alone.
            const size_t firstChannel = kind.depth == 24 ? 0 : 1;
            const size_t lastChannel = kind.depth == 24 ? 3 : 1;
            for (size_t k = firstChannel; k <= lastChannel; ++k) {
                for (int side = 0; side < 2; ++side) {
                    for (int bound = 0; bound < 4; ++bound) {
                        SCOPED_TRACE(::testing::Message()
                                     << kind.name << ", mode " << int(mode) << ", channel " << k
                                     << (side ? ", canvas side" : ", layer side") << ", bound "
                                     << bound);
                        SPicture picture = plain;
                        SBlendRangePair& pair = picture.layers[1].layer.ranges[k];
                        uint8_t* bounds = side ? pair.destination : pair.source;
                        bounds[bound] = kMoved[bound];
                        qvxtest::CLeakCheck leaks;
                        const reference::SPixels ranged = Decode(picture);
                        const reference::SPixels want = flatten_test::ReferenceOf(picture);
                        ASSERT_EQ(ranged.bytes, want.bytes);
                        uint8_t table[256];
                        BuildRangeTable(table, bounds[0], bounds[1], bounds[2], bounds[3]);
                        const bool passesAll =
                            std::all_of(table, table + 256, [](uint8_t w) { return w == 255; });
                        EXPECT_EQ(ranged.bytes == unranged.bytes, passesAll)
                            << "a range that holds some value back changes the picture";
                    }
                }
            }
        }
    }
}

// ---- Layers overhanging the canvas ----

TEST(FlattenThresholds, LayersOverhangingEverySideInEveryCompression) {
    for (const SCanvasKind& kind : kKinds) {
        for (uint16_t code = 0; code <= 2; ++code) {
            SCOPED_TRACE(::testing::Message() << kind.name << ", compression " << code);
            SPicture picture;
            picture.width = 21;
            picture.height = 7;
            picture.depth = kind.depth;
            picture.greyscale = kind.greyscale;
            picture.code = code;
            const int b = BytesOf(kind);
            // Wider and taller than the canvas on every side, with its saved
            // rectangle reaching past the canvas too.
            SLayerModel wide = PlainLayer(-5, -3, 35, 15, b, 0);
            PaintRamp(wide, b, 77);
            wide.layer.transparency = {35, 15, ThresholdPlane(35, 15)};
            SLayerModel next = PlainLayer(-2, 1, 12, 9, b, 0);
            PaintRamp(next, b, 5);
            next.layer.transparency = {12, 9, ThresholdPlane(12, 9)};
            next.layer.mode = 8;
            picture.layers = {wide, next};
            flatten_test::ExpectDecodesLikeTheReference(picture);
        }
    }
}

// ---- The white merge of every coverage value ----

uint8_t Div255(uint32_t i) {
    return uint8_t((i + 128) / 255);
}

TEST(FlattenThresholds, CoverageOfEveryValueMergesWithWhite) {
    for (const SCanvasKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const int b = BytesOf(kind);
        SPicture picture;
        picture.width = 256;
        picture.height = 2;
        picture.depth = kind.depth;
        picture.greyscale = kind.greyscale;
        SLayerModel only = PlainLayer(0, 0, 256, 2, b, 0);
        PaintRamp(only, b, 40);
        only.layer.transparency = {256, 2, std::vector<uint8_t>(512)};
        for (int i = 0; i < 512; ++i) {
            only.layer.transparency.bytes[size_t(i)] = uint8_t(i < 256 ? i : 511 - i);
        }
        picture.layers = {only};
        qvxtest::CLeakCheck leaks;
        qvxtest::CConduitRun run(flatten_test::FileOf(picture));
        ASSERT_EQ(run.Run(), ERR_NONE);
        qvxtest::CDibView view(run.image);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 256; ++x) {
                const size_t at = size_t(y * 256 + x);
                const uint32_t a = only.layer.transparency.bytes[at];
                std::array<uint8_t, 3> want{};
                for (int c = 0; c < b; ++c) {
                    const uint32_t v = only.layer.image.bytes[at * size_t(b) + size_t(c)];
                    want[size_t(c)] = Div255(v * a + 255 * (255 - a));
                }
                if (b == 3) {
                    ASSERT_EQ(view.Bgr(x, y), want) << "alpha " << a;
                } else {
                    ASSERT_EQ(view.Index(x, y), want[0]) << "alpha " << a;
                }
            }
        }
    }
}

} // namespace
