// Writes the small QVX file that the C host reads: 640 x 480, 24 bits, with
// a creator block. Usage: abi_make_sample FILE
#include <cstdio>

#include "support/qvx_blocks.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: abi_make_sample FILE\n");
        return 2;
    }
    qvxtest::SAttributesFields attributes;
    attributes.width = 640;
    attributes.height = 480;
    attributes.bitDepth = 24;
    attributes.resolution = 300.0;
    attributes.compression = 2;
    attributes.layerCount = 5;
    const std::vector<uint8_t> bytes =
        qvxtest::QvxFile({qvxtest::CreatorBlock({qvxtest::CreatorText(0, "gwqvx tests")})},
                         attributes)
            .Data();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
