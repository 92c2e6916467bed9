// Writes the files that scripts/check-desktop.sh and scripts/bench-desktop.sh
// open through the desktop's programs, made by the test support's builders:
//   layers.qvx       the demo picture's six layers without a stored thumbnail,
//                    at 118.11 pixels per centimetre (300 dpi), with EXIF data
//                    whose orientation is 6 (turned a quarter clockwise)
//   huge-canvas.qvx  a few hundred bytes that claim a 60000 x 60000 canvas
//   big-canvas.qvx   a 16384 x 16384 canvas under one 4 x 4 layer: within the
//                    loader's pixel limit, beyond its memory limit
// and with --bench:
//   big.qvx          one 4096 x 4096 layer of deflate channels
// Usage: qvx_desktop_samples DIR [--bench]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sample_picture.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/layer_model.h"
#include "support/qvx_blocks.h"

namespace {

using qvxtest::ByteWriter;
using qvxtest::SLayerModel;

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "qvx_desktop_samples: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// A shown raster layer over `rect` of blue, green, red pixels from `colour`.
template <typename Colour> SLayerModel Layer(const RECT& rect, Colour colour) {
    SLayerModel model;
    model.layer.rect = rect;
    model.saved = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    model.layer.image = {model.saved.right, model.saved.bottom, {}};
    model.layer.image.bytes.reserve(size_t(model.saved.right) * size_t(model.saved.bottom) * 3);
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            uint8_t bgr[3];
            colour(x, y, bgr);
            model.layer.image.bytes.insert(model.layer.image.bytes.end(), bgr, bgr + 3);
        }
    }
    for (auto& pair : model.layer.ranges) {
        pair = {{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    return model;
}

ByteWriter FileOf(const std::vector<SLayerModel>& layers, qvxtest::SAttributesFields attributes,
                  const std::vector<ByteWriter>& before) {
    std::vector<qvxtest::SLayerFields> fields;
    for (const SLayerModel& model : layers) {
        fields.push_back(qvxtest::FieldsOf(model, attributes.bitDepth));
    }
    return qvxtest::LayeredFile(fields, attributes, before);
}

std::vector<uint8_t> LayersFile() {
    const qvxtest::SLayeredPicture picture = sample::SamplePicture();
    qvxtest::SAttributesFields attributes =
        qvxtest::LayeredAttributes(picture.width, picture.height, picture.depth,
                                   uint16_t(picture.layers.size()), picture.code);
    attributes.resolution = 118.11;
    attributes.resolutionUnit = 2; // pixels per centimetre
    gwqvx::testing::CExifBlob exif(false);
    const int ifd0 = exif.Directory();
    exif.Ascii(ifd0, 0x010F, "gwqvx");
    exif.Shorts(ifd0, 0x0112, {6});
    const ByteWriter creator =
        qvxtest::CreatorBlock({qvxtest::CreatorText(0, "Evening over the hills, turned")});
    return FileOf(picture.layers, attributes,
                  {creator, qvxtest::ExtendedDataBlock({qvxtest::ExifField(exif.Build())})})
        .Take();
}

std::vector<uint8_t> CanvasFile(int32_t side) {
    const SLayerModel corner = Layer({0, 0, 4, 4}, [](int x, int y, uint8_t* bgr) {
        bgr[0] = uint8_t(x * 60);
        bgr[1] = uint8_t(y * 60);
        bgr[2] = 200;
    });
    return FileOf({corner}, qvxtest::LayeredAttributes(side, side, 24, 1, 2), {}).Take();
}

// A smooth picture with fine grain, so that deflate has work to do.
std::vector<uint8_t> BigFile() {
    constexpr int kSide = 4096;
    uint32_t noise = 12345;
    const SLayerModel layer = Layer({0, 0, kSide, kSide}, [&noise](int x, int y, uint8_t* bgr) {
        noise = noise * 1664525u + 1013904223u;
        const int grain = int(noise >> 29);
        bgr[0] = uint8_t((x + y) / 32 + grain);
        bgr[1] = uint8_t(y / 16 + grain);
        bgr[2] = uint8_t(x / 16 + grain);
    });
    return FileOf({layer}, qvxtest::LayeredAttributes(kSide, kSide, 24, 1, 2), {}).Take();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--bench") != 0)) {
        std::fprintf(stderr, "usage: qvx_desktop_samples DIR [--bench]\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = Write(dir + "/layers.qvx", LayersFile()) &&
              Write(dir + "/huge-canvas.qvx", CanvasFile(60000)) &&
              Write(dir + "/big-canvas.qvx", CanvasFile(16384));
    if (ok && argc == 3) {
        ok = Write(dir + "/big.qvx", BigFile());
    }
    return ok ? 0 : 1;
}
