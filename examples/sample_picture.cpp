#include "sample_picture.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "blend/blend.h"

namespace sample {

namespace {

using qvxtest::SLayerModel;
using reference::SPixels;

// Only integer arithmetic and square roots (exactly rounded everywhere), so
// that every machine generates the same bytes.
struct SRgb {
    int red;
    int green;
    int blue;
};

// a + (b - a) x t / 255, rounded, for t in 0..255.
int Mix(int a, int b, int t) {
    return a + ((b - a) * t + (b > a ? 127 : -127)) / 255;
}

SRgb MixRgb(const SRgb& a, const SRgb& b, int t) {
    return {Mix(a.red, b.red, t), Mix(a.green, b.green, t), Mix(a.blue, b.blue, t)};
}

int Clamp255(int value) {
    return std::clamp(value, 0, 255);
}

// Distance from (cx, cy) in sixteenths of a pixel.
int Distance16(int x, int y, int cx, int cy) {
    const double dx = x - cx;
    const double dy = y - cy;
    return int(std::lround(std::sqrt(dx * dx + dy * dy) * 16.0));
}

// 255 inside `inner`, 0 beyond `outer` (both in sixteenths), a smooth ramp
// between them.
int SoftEdge(int distance16, int inner16, int outer16) {
    if (distance16 <= inner16) {
        return 255;
    }
    if (distance16 >= outer16) {
        return 0;
    }
    const int t = (outer16 - distance16) * 255 / (outer16 - inner16);
    return t * t * (3 * 255 - 2 * t) / (255 * 255);
}

using ColourOf = std::function<SRgb(int x, int y)>;
using PlaneOf = std::function<int(int x, int y)>;

// A plane of the rectangle's size whose pixel (x, y) of the canvas is
// `value(x, y)`.
SPixels PlaneOver(const RECT& rect, const PlaneOf& value) {
    SPixels plane{rect.right - rect.left, rect.bottom - rect.top, {}};
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            plane.bytes.push_back(uint8_t(Clamp255(value(x, y))));
        }
    }
    return plane;
}

// A shown raster layer over `rect` in canvas pixels, its colours blue,
// green, red and its transparency plane (none when `alpha` is empty).
SLayerModel Layer(const RECT& rect, uint8_t mode, uint8_t opacity, const ColourOf& colour,
                  const PlaneOf& alpha) {
    SLayerModel model;
    reference::SLayer& layer = model.layer;
    layer.rect = rect;
    layer.mode = mode;
    layer.opacity = opacity;
    model.saved = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    layer.image = {model.saved.right, model.saved.bottom, {}};
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const SRgb c = colour(x, y);
            for (int v : {c.blue, c.green, c.red}) {
                layer.image.bytes.push_back(uint8_t(Clamp255(v)));
            }
        }
    }
    if (alpha) {
        layer.transparency = PlaneOver(rect, alpha);
    }
    for (SBlendRangePair& pair : layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    return model;
}

// The sky: deep blue at the top through violet and rose to gold at the
// horizon.
SLayerModel Sky() {
    struct SStop {
        int y;
        SRgb colour;
    };
    static const SStop kStops[] = {{0, {24, 28, 84}},
                                   {70, {92, 64, 140}},
                                   {125, {236, 128, 112}},
                                   {150, {255, 196, 120}},
                                   {200, {255, 214, 150}}};
    auto colour = [](int, int y) {
        size_t i = 1;
        while (i + 1 < std::size(kStops) && y > kStops[i].y) {
            ++i;
        }
        const SStop& a = kStops[i - 1];
        const SStop& b = kStops[i];
        return MixRgb(a.colour, b.colour, Clamp255((y - a.y) * 255 / (b.y - a.y)));
    };
    return Layer(RECT{0, 0, kWidth, kHeight}, BlendNormal, 255, colour, {});
}

constexpr int kSunX = 224;
constexpr int kSunY = 112;

// The sun: a pale disc warming toward its rim, its edge softened by the
// transparency plane.
SLayerModel Sun() {
    auto colour = [](int x, int y) {
        const int d = Distance16(x, y, kSunX, kSunY);
        return MixRgb({255, 250, 214}, {255, 196, 104}, Clamp255(d * 255 / (26 * 16)));
    };
    auto alpha = [](int x, int y) {
        return SoftEdge(Distance16(x, y, kSunX, kSunY), 17 * 16, 25 * 16);
    };
    return Layer(RECT{kSunX - 32, kSunY - 32, kSunX + 32, kSunY + 32}, BlendNormal, 255, colour,
                 alpha);
}

// The glow around the sun, screened over the sky at partial opacity; it
// reaches past the canvas's right and bottom edges.
SLayerModel Glow() {
    auto colour = [](int x, int y) {
        return MixRgb({255, 176, 96}, {200, 72, 64}, Clamp255(Distance16(x, y, kSunX, kSunY) / 6));
    };
    auto alpha = [](int x, int y) {
        const int falloff = SoftEdge(Distance16(x, y, kSunX, kSunY), 0, 110 * 16);
        return falloff * falloff / 255;
    };
    return Layer(RECT{kSunX - 110, kSunY - 110, kSunX + 110, kSunY + 110}, BlendScreen, 150, colour,
                 alpha);
}

// A ridge line in sixteenths of a pixel: the highest of a few parabolic
// hills over a base line.
struct SHill {
    int centre;
    int height; // pixels above the base line
    int spread; // pixels from the top to where the hill has fallen by `height`
};

int RidgeTop16(int x, int base, const std::vector<SHill>& hills) {
    int top16 = base * 16;
    for (const SHill& hill : hills) {
        const int dx = x - hill.centre;
        const int fall16 = dx * dx * hill.height * 16 / (hill.spread * hill.spread);
        top16 = std::min(top16, (base - hill.height) * 16 + fall16);
    }
    return top16;
}

// Opaque below the ridge, with a one-pixel soft edge.
int BelowRidge(int y, int top16) {
    return Clamp255((y * 16 + 8 - top16) * 255 / 16);
}

// Far hills, multiplied over the sky in a cool violet that darkens
// downward.
SLayerModel FarHills() {
    static const std::vector<SHill> kHills = {{40, 46, 70}, {150, 30, 60}, {270, 40, 80}};
    auto colour = [](int, int y) {
        return MixRgb({168, 140, 206}, {96, 78, 150}, Clamp255((y - 100) * 3));
    };
    auto alpha = [](int x, int y) { return BelowRidge(y, RidgeTop16(x, 150, kHills)); };
    return Layer(RECT{0, 96, kWidth, kHeight}, BlendMultiply, 255, colour, alpha);
}

// The meadow in front: green hills whose layer mask fades their crest into
// the evening haze.
SLayerModel Meadow() {
    static const std::vector<SHill> kHills = {{90, 24, 120}, {300, 18, 90}};
    auto colour = [](int x, int y) {
        const SRgb grass = MixRgb({96, 150, 64}, {28, 74, 40}, Clamp255((y - 150) * 5));
        const int stripe = ((x / 3 + y) % 7 == 0) ? 10 : 0;
        return SRgb{grass.red + stripe, grass.green + stripe, grass.blue};
    };
    auto alpha = [](int x, int y) { return BelowRidge(y, RidgeTop16(x, 176, kHills)); };
    SLayerModel model = Layer(RECT{0, 140, kWidth, kHeight}, BlendNormal, 255, colour, alpha);
    reference::SLayer& layer = model.layer;
    layer.maskRect = RECT{0, 140, kWidth, 190};
    model.savedMask = {0, 0, kWidth, 50};
    layer.mask = PlaneOver(layer.maskRect, [](int, int y) { return 40 + (y - 140) * 6; });
    layer.outsideVisible = 1; // below the mask the meadow stays fully shown
    return model;
}

// A warm light over the whole scene, stronger toward the sun's side.
SLayerModel WarmLight() {
    auto colour = [](int x, int) {
        return MixRgb({150, 120, 110}, {236, 150, 96}, x * 255 / kWidth);
    };
    return Layer(RECT{0, 0, kWidth, kHeight}, BlendOverlay, 96, colour, {});
}

} // namespace

qvxtest::SLayeredPicture SamplePicture() {
    qvxtest::SLayeredPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.depth = 24;
    picture.code = 2; // deflate
    picture.layers = {Sky(), Sun(), Glow(), FarHills(), Meadow(), WarmLight()};
    return picture;
}

qvxtest::SStoredComposite SampleThumbnail() {
    constexpr int kScale = 4;
    const SPixels picture = qvxtest::ReferencePictureOf(SamplePicture());
    qvxtest::SStoredComposite thumbnail;
    thumbnail.fields = qvxtest::CompositeFields(kWidth / kScale, kHeight / kScale, 24, 1,
                                                qvxtest::kStoredThumbnail);
    // Red, green, blue channels; the picture's pixels are blue, green, red.
    thumbnail.colour.assign(3, qvxtest::ChannelRows(size_t(kHeight / kScale)));
    for (int y = 0; y < kHeight / kScale; ++y) {
        for (int x = 0; x < kWidth / kScale; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < kScale; ++j) {
                    for (int i = 0; i < kScale; ++i) {
                        const size_t pixel = size_t((y * kScale + j) * kWidth + x * kScale + i);
                        sum += picture.bytes[pixel * 3 + size_t(2 - c)];
                    }
                }
                thumbnail.colour[size_t(c)][size_t(y)].push_back(
                    uint8_t((sum + kScale * kScale / 2) / (kScale * kScale)));
            }
        }
    }
    return thumbnail;
}

std::vector<uint8_t> SampleFileBytes() {
    const qvxtest::ByteWriter creator =
        qvxtest::CreatorBlock({qvxtest::CreatorText(0, "Evening over the hills"),
                               qvxtest::CreatorText(3, "gwqvx examples/make_sample")});
    return qvxtest::LayeredFileOf(SamplePicture(),
                                  {creator, qvxtest::CompositeBankOf({SampleThumbnail()})})
        .Take();
}

} // namespace sample
