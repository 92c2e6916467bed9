// Random small layered files of every depth and compression, decoded
// through the reader and the read conduit, against the reference
// flattener: several layers with random modes, opacities, masks, ranges
// and rectangles reaching outside the canvas.
#include "flatten_fixture.h"
#include "support/random_picture.h"

namespace {

using flatten_test::SPicture;
using qvxtest::CRandomPicture;
using qvxtest::SLayerModel;

TEST(FlattenReference, RandomLayeredFilesDecodeLikeTheReference) {
    for (const qvxtest::SPictureDepth& d : qvxtest::kPictureDepths) {
        for (uint16_t code = 0; code <= 2; ++code) {
            for (uint32_t seed = 1; seed <= 12; ++seed) {
                SCOPED_TRACE(::testing::Message()
                             << d.name << ", compression " << code << ", seed " << seed);
                const SPicture picture =
                    CRandomPicture(seed * 31 + code).Make(d.depth, d.greyscale, code);
                qvxtest::CLeakCheck leaks;
                qvxtest::CConduitRun run(flatten_test::FileOf(picture));
                ASSERT_EQ(run.Run(), ERR_NONE);
                bool raster = false;
                for (const SLayerModel& model : picture.layers) {
                    raster = raster || model.layer.type <= 2;
                }
                if (!raster) {
                    EXPECT_EQ(run.image, 0u) << "no raster layer, no picture";
                    continue;
                }
                ASSERT_NE(run.image, 0u);
                flatten_test::ExpectPicture(run.image, picture, flatten_test::ReferenceOf(picture));
            }
        }
    }
}

} // namespace
