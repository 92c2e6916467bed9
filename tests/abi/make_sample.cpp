// Writes the small QVX file that the C host reads: 640 x 480, 24 bits, with
// a creator block. Usage: abi_make_sample FILE
#include <cstdio>

#include "support/qvx_blocks.h"
#include "support/temp_file.h"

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
    if (!qvxtest::WriteBytes(argv[1], bytes)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
