// Writes the QVX file whose stored composite is a PNG stream and whose
// thumbnail a JPEG stream, for the C program that decodes them: a 6 x 4
// picture of one colour and a 4 x 2 grey thumbnail.
// Usage: abi_make_encoded FILE
#include <cstdio>

#include "support/composite_blocks.h"
#include "support/image_codecs.h"
#include "support/qvx_blocks.h"
#include "support/temp_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: abi_make_encoded FILE\n");
        return 2;
    }
    using namespace qvxtest;
    SPngSpec picture;
    picture.width = 6;
    picture.height = 4;
    for (uint32_t i = 0; i < picture.width * picture.height; ++i) {
        picture.samples.insert(picture.samples.end(), {200, 100, 50});
    }
    const std::vector<uint8_t> png = EncodePng(picture);
    const std::vector<uint8_t> jpeg = EncodeJpeg(4, 2, 1, std::vector<uint8_t>(8, 128));
    SAttributesFields attributes;
    attributes.width = 6;
    attributes.height = 4;
    const std::vector<uint8_t> bytes =
        QvxFile({CompositeBank({CompositeFields(6, 4, 24, kStoredEncoded),
                                CompositeFields(4, 2, 8, kStoredEncoded, kStoredThumbnail)},
                               {EncodedCompositeBlock(png), EncodedCompositeBlock(jpeg)})},
                attributes)
            .Data();
    if (!qvxtest::WriteBytes(argv[1], bytes)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
