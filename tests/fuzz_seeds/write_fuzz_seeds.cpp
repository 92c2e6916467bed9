// Writes the fuzz targets' seed corpus from the test builders:
//   write_fuzz_seeds DIR
// makes DIR/reader (whole files of both versions, every kind of block and
// channel), DIR/exif (EXIF fields of both byte orders) and DIR/channel (one
// channel of every code and depth, behind the channel target's ten set-up
// bytes).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/channel_data.h"
#include "support/exif_blob.h"
#include "support/sample_files.h"

namespace {

namespace fs = std::filesystem;

bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> ExifOf(bool bigEndian) {
    gwqvx::testing::CExifBlob blob(bigEndian);
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    const int gps = blob.Directory();
    const int ifd1 = blob.Directory();
    blob.Ascii(ifd0, 0x010F, "maker");
    blob.Shorts(ifd0, 0x0112, {1});
    blob.Rationals(ifd0, 0x011A, {{72, 1}});
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Pointer(ifd0, 0x8825, gps);
    blob.Rationals(photo, 0x829A, {{1, 250}});
    blob.Bytes(photo, 0x927C, 7, {'n', 'o', 't', 'e', 0, 1, 2, 3});
    blob.Rationals(gps, 0x0002, {{51, 1}, {30, 1}, {0, 1}});
    blob.Longs(ifd1, 0x0201, {0});
    blob.Next(ifd0, ifd1);
    return blob.Build();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fuzz_seeds DIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    for (const char* target : {"reader", "exif", "channel", "blend"}) {
        fs::create_directories(root / target);
    }
    bool good = true;
    for (uint32_t seed : {1u, 2u}) {
        for (const qvxtest::SSampleFile& sample : qvxtest::MixedSampleFiles(seed)) {
            good &= Write(root / "reader" / (sample.name + "-" + std::to_string(seed) + ".qvx"),
                          sample.bytes);
        }
    }
    good &= Write(root / "exif" / "small.exif", qvxtest::SmallExifData());
    good &= Write(root / "exif" / "little-endian.exif", ExifOf(false));
    good &= Write(root / "exif" / "big-endian.exif", ExifOf(true));
    // code, depth index (1, 4, 8, 24), kind, width - 1, height - 1, left * 2,
    // top * 2, right, bottom, fill; then the channel.
    for (uint8_t code = 0; code <= 2; ++code) {
        for (uint8_t depth = 0; depth < 4; ++depth) {
            const uint8_t width = 9;
            const uint8_t height = 5;
            std::vector<uint8_t> bytes = {code, depth, 1,     width - 1, height - 1,
                                          0xFE, 0,     width, height,    0x80};
            const std::vector<uint8_t> data =
                qvxtest::EncodeChannel(code, qvxtest::PatternRows(width, height, depth + 1));
            bytes.insert(bytes.end(), data.begin(), data.end());
            good &= Write(root / "channel" /
                              ("code" + std::to_string(code) + "-depth" + std::to_string(depth)),
                          bytes);
        }
    }
    good &= Write(root / "blend" / "rows", std::vector<uint8_t>(120, 0x5A));
    return good ? 0 : 1;
}
