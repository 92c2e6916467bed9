// Memory that runs out anywhere in a call: every global-memory allocation
// and every C++ allocation made by each export on every file of the mixed
// sample set fails in turn, once and from then on, on both decode paths.
// An image export answers 1, no exception leaves a call, and every block it
// made is gone again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/exports_on_path.h"
#include "gwqvx/gwqvx.h"
#include "platform/testing.h"
#include "support/allocation_failures.h"
#include "support/sample_files.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

// Runs export `mode` on `path` on the decode path `way`, frees what it
// hands out and answers its result.
int32_t CallAndFree(EDecodePath way, const char* path, int mode) {
    HGLOBAL a = 0;
    HGLOBAL b = 0;
    HGLOBAL c = 0;
    int32_t result = 1;
    switch (mode) {
    case 0:
        result = DecodeQvxOnPath(way, path, &a, nullptr);
        break;
    case 1:
        result = DecodeQvxAsFrameOnPath(way, path, &a, &b, &c, nullptr);
        break;
    case 2:
        result = GetQvxThumbnailOnPath(way, path, &a, nullptr);
        break;
    default: {
        int32_t width = 0;
        result = GetQvxFileInfoOnPath(way, path, &width, nullptr, nullptr, nullptr, &a);
        ReleaseQVXExifData(&a);
        break;
    }
    }
    for (HGLOBAL h : {a, b, c}) {
        if (h) {
            GlobalFree(h);
        }
    }
    return result;
}

TEST(AllocationFailure, EveryPointOfEveryExportLeavesNothing) {
    gwqvx::testing::SkipSleeping(true);
    for (const EDecodePath path : {EDecodePath::kReference, EDecodePath::kFast}) {
        for (const SSampleFile& sample : MixedSampleFiles(3)) {
            CTempFile file(sample.bytes);
            for (int mode = 0; mode < 4; ++mode) {
                for (const SAllocationFailure& failure : AllocationFailures()) {
                    SCOPED_TRACE(sample.name + ", export " + std::to_string(mode) + ", " +
                                 failure.name +
                                 (path == EDecodePath::kFast ? ", fast path" : ", reference path"));
                    const size_t live = gwqvx::testing::LiveGlobalBlocks();
                    const uint64_t before = failure.calls();
                    const int32_t good = CallAndFree(path, file.c_str(), mode);
                    const uint64_t count = failure.calls() - before;
                    ASSERT_EQ(gwqvx::testing::LiveGlobalBlocks(), live);
                    for (bool later : {false, true}) {
                        for (uint64_t k = 1; k <= count; ++k) {
                            failure.fail(k, later);
                            const int32_t result = CallAndFree(path, file.c_str(), mode);
                            failure.fail(0, false);
                            // The file information still answers 0 when only
                            // its EXIF data could not be parsed.
                            if (good == 0 && mode != 3) {
                                EXPECT_EQ(result, 1) << "allocation " << k << " of " << count
                                                     << (later ? " and later" : "") << " fails";
                            }
                            ASSERT_EQ(gwqvx::testing::LiveGlobalBlocks(), live)
                                << "allocation " << k << " of " << count
                                << (later ? " and later" : "") << " fails";
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(gwqvx::testing::InvalidGlobalHandleUses(), 0u);
    gwqvx::testing::SkipSleeping(false);
}

} // namespace
