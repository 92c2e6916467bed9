// Writes the files the Python package's tests read, with the test
// support's builders, into FOLDER:
//   exif.qvx       the demo picture with an EXIF block and creator texts
//   big-N.qvx      four different 2048 x 2048 pictures of the same make (the
//                  thread bench): three layers, Normal, Multiply and Screen,
//                  deflate channels of different patterns
//   mixed/*.qvx    the mixed set of small files of both versions, damaged
//                  ones among them
// Usage: qvx_python_files FOLDER [--no-big]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample_picture.h"
#include "support/channel_data.h"
#include "support/extra_blocks.h"
#include "support/layer_blocks.h"
#include "support/qvx_blocks.h"
#include "support/sample_files.h"

namespace {

namespace fs = std::filesystem;
using namespace qvxtest;

bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> ExifPicture() {
    const ByteWriter creator = CreatorBlock(
        {CreatorText(0, "Evening over the hills"), CreatorText(3, "gwqvx python tests"),
         CreatorText(4, "caf\xc3\xa9 au lait"), CreatorText(5, "A longer description.")});
    return LayeredFileOf(sample::SamplePicture(),
                         {creator, CompositeBankOf({sample::SampleThumbnail()}),
                          ExtendedDataBlock({ValueField(1), ExifField(SmallExifData())})})
        .Take();
}

constexpr int32_t kBigSide = 2048;

std::vector<uint8_t> BigPicture(int index) {
    std::vector<SLayerFields> layers;
    for (int l = 0; l < 3; ++l) {
        SLayerFields layer;
        layer.imageRect = {0, 0, kBigSide, kBigSide};
        layer.savedRect = {0, 0, kBigSide, kBigSide};
        const uint8_t modes[3] = {0, 7, 8};
        layer.blendMode = modes[l];
        layer.opacity = uint8_t(160 + 40 * l);
        const uint32_t seed = uint32_t(index * 7 + l);
        layer.channels = {{0, 1, PatternRows(kBigSide, kBigSide, seed)},
                          {0, 2, PatternRows(kBigSide, kBigSide, seed + 1)},
                          {0, 3, PatternRows(kBigSide, kBigSide, seed + 2)},
                          {1, 0, PatternRows(kBigSide, kBigSide, seed + 3)}};
        layers.push_back(layer);
    }
    return LayeredFile(layers, LayeredAttributes(kBigSide, kBigSide, 24, 3, 2)).Data();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--no-big") != 0)) {
        std::fprintf(stderr, "usage: qvx_python_files FOLDER [--no-big]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder / "mixed");
    bool ok = Write(folder / "exif.qvx", ExifPicture());
    for (const SSampleFile& sample : MixedSampleFiles(1)) {
        ok = Write(folder / "mixed" / (sample.name + ".qvx"), sample.bytes) && ok;
    }
    if (argc == 2) {
        for (int i = 0; i < 4; ++i) {
            ok = Write(folder / ("big-" + std::to_string(i) + ".qvx"), BigPicture(i)) && ok;
        }
    }
    return ok ? 0 : 1;
}
