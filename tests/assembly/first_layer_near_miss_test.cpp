// First layers that just miss being taken as the canvas (opacity 254,
// hidden, a blend range on either side, every mode but Normal, a combined
// mask, a canvas that is not 24-bit colour, a rectangle a pixel off on any
// side), alone with and without transparency and under random layers: the
// fast path gives the reference path's bytes and the reference flattener's
// picture. Pictures 19 pixels wide reach past one 16-pixel block.
#include <random>
#include <string>

#include "flatten_fixture.h"
#include "platform/decode_path.h"
#include "support/composite_blocks.h"
#include "support/first_layer_cases.h"
#include "support/random_picture.h"

namespace {

using flatten_test::SPicture;
using namespace qvxtest;

struct SDecoded {
    KelvorErrorCode result;
    std::vector<uint8_t> bytes;
};

SDecoded Decode(const SPicture& picture, EDecodePath way) {
    CConduitRun run(flatten_test::FileOf(picture));
    const KelvorErrorCode result = run.Run(way);
    return SDecoded{result, GlobalBytes(run.image)};
}

TEST(FirstLayerNearMisses, DecodeLikeTheReference) {
    uint32_t seed = 0;
    for (const SFirstLayerCase& c : FirstLayerCases()) {
        for (int variant = 0; variant < 3; ++variant) {
            ++seed;
            const char* variants[] = {"alone with transparency", "alone without transparency",
                                      "under random layers"};
            SCOPED_TRACE(c.name + ", " + variants[variant]);
            const uint16_t code = uint16_t(seed % 3);
            SPicture picture = CRandomPicture(seed).Make(c.depth, c.greyscale, code);
            picture.width = 19;
            picture.height = 5;
            if (variant < 2) {
                picture.layers.clear();
            }
            std::mt19937 random(seed);
            ApplyFirstLayerCase(c, picture, variant != 1, random);
            CLeakCheck leaks;
            const SDecoded fast = Decode(picture, EDecodePath::kFast);
            const SDecoded slow = Decode(picture, EDecodePath::kReference);
            ASSERT_EQ(fast.result, ERR_NONE);
            EXPECT_EQ(slow.result, ERR_NONE);
            EXPECT_TRUE(fast.bytes == slow.bytes) << "the paths differ";
            CConduitRun run(flatten_test::FileOf(picture));
            ASSERT_EQ(run.Run(), ERR_NONE);
            flatten_test::ExpectPicture(run.image, picture, flatten_test::ReferenceOf(picture));
        }
    }
}

// A 24-bit file whose attributes also say greyscale makes no canvas on
// either path: there is no 24-bit grey bitmap.
TEST(FirstLayerNearMisses, ATwentyFourBitFileMarkedGreyFailsOnBothPaths) {
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        SPicture picture = CRandomPicture(40 + code).Make(24, 0, code);
        picture.width = 19;
        picture.height = 5;
        std::mt19937 random(code);
        ApplyFirstLayerCase(FirstLayerCases().front(), picture, code != 1, random);
        picture.greyscale = 1;
        CLeakCheck leaks;
        const SDecoded fast = Decode(picture, EDecodePath::kFast);
        const SDecoded slow = Decode(picture, EDecodePath::kReference);
        EXPECT_EQ(slow.result, ERR_BAD_PARAMETER);
        EXPECT_EQ(fast.result, slow.result);
        EXPECT_TRUE(fast.bytes.empty());
    }
}

} // namespace
