// The C interface's RGB8 and RGBA8 pixels are the exports' bitmaps
// converted pixel by pixel, for pictures of every depth, with and without
// a stored composite, their thumbnails and frames, on both decode paths:
// a picture mixed with white while it is converted comes out as the mix in
// place leaves it. The rows that do that agree at every level this
// processor runs, at every width.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "api/exports_on_path.h"
#include "api/pixel_rows.h"
#include "api/sdk_decode_path.h"
#include "blend/blend_tables.h"
#include "gwqvx/gwqvx.h"
#include "sample_picture.h"
#include "sdk_fixture.h"
#include "support/composite_blocks.h"
#include "support/dib_view.h"
#include "support/layer_model.h"
#include "support/qvx_blocks.h"
#include "support/random_picture.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;
using namespace sdk_test;

struct SCase {
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> palette; // 0x00RRGGBB: the colours of a 4- or 8-bit indexed frame
};

// A 24-bit picture wide enough for runs of 16 pixels: its bottom layer's
// transparency is clear, opaque and soft in runs that start on and off the
// runs of 16, row by row shifted; a Multiply layer lies over part of it.
SLayeredPicture WidePicture(uint16_t code, int32_t width = 75, int32_t height = 6) {
    std::mt19937 random(41 + code);
    const auto byte = [&random] { return uint8_t(random()); };
    SLayeredPicture picture;
    picture.width = width;
    picture.height = height;
    picture.code = code;
    SLayerModel bottom;
    bottom.layer.rect = RECT{0, 0, picture.width, picture.height};
    bottom.saved = {0, 0, picture.width, picture.height};
    bottom.layer.image = {picture.width, picture.height, {}};
    bottom.layer.transparency = {picture.width, picture.height, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                bottom.layer.image.bytes.push_back(byte());
            }
            const int run = (x + 5 * y) / 9 % 3;
            bottom.layer.transparency.bytes.push_back(run == 0 ? 0 : run == 1 ? 255 : byte());
        }
    }
    SLayerModel top;
    top.layer.mode = 7; // Multiply
    top.layer.opacity = 200;
    top.layer.rect = RECT{13, 1, 58, 5};
    top.saved = {0, 0, 45, 4};
    top.layer.image = {45, 4, {}};
    for (int i = 0; i < 45 * 4 * 3; ++i) {
        top.layer.image.bytes.push_back(byte());
    }
    for (SLayerModel* model : {&bottom, &top}) {
        for (auto& pair : model->layer.ranges) {
            pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
        }
    }
    picture.layers = {bottom, top};
    return picture;
}

std::vector<SCase> Cases() {
    std::vector<SCase> cases;
    const SLayeredPicture sample = sample::SamplePicture();
    cases.push_back({"the sample", sample::SampleFileBytes(), {}});
    for (uint16_t code = 0; code <= 2; ++code) {
        cases.push_back({"wide, compression " + std::to_string(code),
                         LayeredFileOf(WidePicture(code)).Data(),
                         {}});
        for (const SPictureDepth& d : kPictureDepths) {
            for (uint32_t seed = 1; seed <= 3; ++seed) {
                const SLayeredPicture picture =
                    CRandomPicture(seed * 13 + code).Make(d.depth, d.greyscale, code);
                // A 1-bit frame keeps its bitmap's own two colours.
                cases.push_back({std::string(d.name) + ", compression " + std::to_string(code) +
                                     ", seed " + std::to_string(seed),
                                 LayeredFileOf(picture).Data(),
                                 d.depth > 1 ? picture.palette : std::vector<uint32_t>{}});
            }
        }
        for (uint16_t depth : {8, 24}) {
            const SStoredComposite full =
                PatternComposite(CompositeFields(37, 5, depth, code), 3 + code, true);
            const SStoredComposite opaque =
                PatternComposite(CompositeFields(19, 3, depth, code), 5 + code, false);
            const SStoredComposite thumbnail = PatternComposite(
                CompositeFields(17, 2, depth, code, kStoredThumbnail), 7 + code, true);
            const std::string bits =
                std::to_string(depth) + " bits, compression " + std::to_string(code);
            cases.push_back(
                {"composite of " + bits, QvxFile({CompositeBankOf({thumbnail, full})}).Data(), {}});
            cases.push_back(
                {"opaque composite of " + bits, QvxFile({CompositeBankOf({opaque})}).Data(), {}});
        }
    }
    return cases;
}

// The bitmap's pixels in RGB8 or RGBA8 by a plain loop: the colours
// through `palette` when given (an index beyond it is black), else through
// the bitmap's own table; the alpha from `plane` when it is an 8-bit plane
// of the bitmap's size, else 255.
std::vector<uint8_t> Converted(HGLOBAL dib, bool withAlpha, HGLOBAL plane,
                               const std::vector<uint32_t>& palette) {
    CDibView view(dib);
    EXPECT_TRUE(view.Valid());
    bool planeFits = false;
    if (plane) {
        CDibView alpha(plane);
        planeFits = alpha.Valid() && alpha.BitCount() == 8 && alpha.Width() == view.Width() &&
                    alpha.Height() == view.Height();
    }
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < view.Height(); ++y) {
        for (int32_t x = 0; x < view.Width(); ++x) {
            std::array<uint8_t, 3> rgb{};
            if (view.BitCount() < 24 && !palette.empty()) {
                const uint32_t index = view.Index(x, y);
                if (index < palette.size()) {
                    const uint32_t entry = palette[index];
                    rgb = {uint8_t(entry >> 16), uint8_t(entry >> 8), uint8_t(entry)};
                }
            } else if (view.BitCount() == 24 || view.Index(x, y) < view.PaletteEntries()) {
                rgb = view.Rgb(x, y);
            }
            pixels.insert(pixels.end(), rgb.begin(), rgb.end());
            if (withAlpha) {
                pixels.push_back(planeFits ? uint8_t(CDibView(plane).Index(x, y)) : 255);
            }
        }
    }
    return pixels;
}

// What the exports hand out for one file.
struct SExported {
    SHandle picture;
    SHandle thumbnail;
    SHandle frame;
    SHandle transparency;
    SHandle alpha;
};

// The C interface's item in `format` equals `expected`, into new pixels and
// into the caller's rows of a wider stride; a missing `dib` is missing
// here too.
void ExpectItem(gwqvx_file* file, gwqvx_item item, gwqvx_format format, HGLOBAL dib,
                const std::vector<uint8_t>& expected) {
    SImage image;
    const gwqvx_status status = gwqvx_decode(file, item, format, &image.image);
    if (!dib) {
        EXPECT_NE(status, GWQVX_OK);
        return;
    }
    ASSERT_EQ(status, GWQVX_OK);
    EXPECT_EQ(PixelsOf(image.image), expected);
    const size_t row = image.image.stride;
    const size_t stride = row + 5;
    std::vector<uint8_t> buffer(stride * size_t(image.image.height), 0xEE);
    gwqvx_image into = GWQVX_IMAGE_INIT;
    ASSERT_EQ(gwqvx_decode_into(file, item, format, buffer.data(), stride, buffer.size(), &into),
              GWQVX_OK);
    EXPECT_EQ(PixelsOf(into), expected);
    for (int32_t y = 0; y < image.image.height; ++y) {
        EXPECT_EQ(buffer[y * stride + row], 0xEE) << "the padding after row " << y;
    }
}

TEST_F(Sdk, EveryItemIsTheExportsBitmapConverted) {
    for (const SCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CTempFile path(c.bytes);
        for (EDecodePath way : {EDecodePath::kFast, EDecodePath::kReference}) {
            SCOPED_TRACE(way == EDecodePath::kFast ? "fast path" : "reference path");
            SExported out;
            DecodeQvxOnPath(way, path.c_str(), &out.picture.handle, nullptr);
            GetQvxThumbnailOnPath(way, path.c_str(), &out.thumbnail.handle, nullptr);
            DecodeQvxAsFrameOnPath(way, path.c_str(), &out.frame.handle, &out.transparency.handle,
                                   &out.alpha.handle, nullptr);
            SFile file;
            ASSERT_EQ(
                gwqvx_open_memory(c.bytes.data(), c.bytes.size(), nullptr, &file.file, nullptr),
                GWQVX_OK);
            SetFileDecodePath(*file.file, way);
            for (const bool withAlpha : {false, true}) {
                const gwqvx_format format = withAlpha ? GWQVX_FORMAT_RGBA8 : GWQVX_FORMAT_RGB8;
                const struct {
                    gwqvx_item item;
                    HGLOBAL dib;
                    HGLOBAL plane;
                    std::vector<uint32_t> palette;
                } items[] = {
                    {GWQVX_ITEM_PICTURE, out.picture.handle, 0, {}},
                    {GWQVX_ITEM_THUMBNAIL, out.thumbnail.handle, 0, {}},
                    {GWQVX_ITEM_FRAME, out.frame.handle, out.transparency.handle, c.palette},
                };
                for (const auto& i : items) {
                    SCOPED_TRACE(std::to_string(i.item) + (withAlpha ? " RGBA8" : " RGB8"));
                    ExpectItem(file.file, i.item, format, i.dib,
                               i.dib ? Converted(i.dib, withAlpha, i.plane, i.palette)
                                     : std::vector<uint8_t>{});
                }
            }
        }
    }
}

// A file of several MiB read from disk, its picture mixed with white
// through a plane of several MiB: the rows of the picture and of the plane
// are given back as they are converted, and the new pixels are the
// exports' picture converted.
TEST_F(Sdk, NewPixelsOfALargeFileOnDiskAreThePictureConverted) {
    const std::vector<uint8_t> bytes = LayeredFileOf(WidePicture(0, 2100, 2100)).Data();
    ASSERT_GT(bytes.size(), size_t(4) << 20);
    CTempFile path(bytes);
    SHandle picture;
    ASSERT_EQ(DecodeQVX(path.c_str(), &picture.handle, nullptr), 0);
    SFile file;
    ASSERT_EQ(gwqvx_open_path(path.c_str(), nullptr, &file.file, nullptr), GWQVX_OK);
    for (const bool withAlpha : {false, true}) {
        SCOPED_TRACE(withAlpha ? "RGBA8" : "RGB8");
        SImage image;
        ASSERT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE,
                               withAlpha ? GWQVX_FORMAT_RGBA8 : GWQVX_FORMAT_RGB8, &image.image),
                  GWQVX_OK);
        EXPECT_EQ(PixelsOf(image.image), Converted(picture.handle, withAlpha, 0, {}));
    }
}

// The rows of every level against the plain formula, at widths around
// runs of 16 and long ones, with and without a plane of clear, opaque and
// soft runs, into aligned and unaligned rows; no byte after the row is
// written.
TEST(PixelRows, EveryLevelGivesThePlainRows) {
    BuildBlendTables();
    std::mt19937 random(3);
    for (ERowLevel level : {ERowLevel::kPortable, ERowLevel::kSsse3}) {
        for (uint32_t channels : {3u, 4u}) {
            const BgrRowConverter convert = BgrRowConverterOf(level, channels);
            if (!convert) {
                EXPECT_EQ(level, ERowLevel::kSsse3) << "the portable rows are always there";
                continue;
            }
            std::vector<uint32_t> widths;
            for (uint32_t width = 0; width <= 70; ++width) {
                widths.push_back(width);
            }
            // Long rows go by streaming stores where the output is aligned.
            widths.insert(widths.end(), {255, 256, 257, 271, 300});
            for (const uint32_t width : widths) {
                std::vector<uint8_t> bgr(3 * width);
                std::vector<uint8_t> plane(width);
                for (uint8_t& b : bgr) {
                    b = uint8_t(random());
                }
                for (uint32_t x = 0; x < width; ++x) {
                    const uint32_t run = (x + width) / 16 % 4;
                    plane[x] = run == 0 ? 0 : run == 1 ? 255 : uint8_t(random());
                }
                for (const bool mixed : {false, true}) {
                    SCOPED_TRACE("level " + std::to_string(int(level)) + ", " +
                                 std::to_string(channels) + " channels, width " +
                                 std::to_string(width) + (mixed ? ", mixed" : ""));
                    std::vector<uint8_t> expected;
                    for (uint32_t x = 0; x < width; ++x) {
                        const uint32_t a = mixed ? plane[x] : 255;
                        for (int k = 2; k >= 0; --k) {
                            const uint32_t p = bgr[3 * x + uint32_t(k)];
                            expected.push_back(Div255(p * a + 255 * (255 - a)));
                        }
                        if (channels == 4) {
                            expected.push_back(255);
                        }
                    }
                    for (const size_t shift : {size_t(0), size_t(1)}) {
                        alignas(16) std::array<uint8_t, 4 * 300 + 32> out;
                        out.fill(0xEE);
                        uint8_t* to = out.data() + shift;
                        convert(bgr.data(), mixed ? plane.data() : nullptr, to, width);
                        EXPECT_EQ(std::vector<uint8_t>(to, to + channels * width), expected)
                            << "output shifted by " << shift;
                        EXPECT_EQ(
                            std::vector<uint8_t>(to + channels * width, to + channels * width + 16),
                            std::vector<uint8_t>(16, 0xEE));
                    }
                }
            }
        }
    }
}

} // namespace
