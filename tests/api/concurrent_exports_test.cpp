// The exports called from many threads at once, on different files and on
// the same file, give exactly what the same calls give one after another,
// and leave nothing allocated.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "platform/testing.h"
#include "support/composite_blocks.h"
#include "support/leak_check.h"
#include "support/sample_files.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

constexpr int kModes = 4; // DecodeQVX, DecodeQVXAsFrame, GetQVXThumbnail, GetQVXFileInfo

// What one call answered and handed out, every block as its bytes.
struct SOutcome {
    int32_t result = -1;
    std::vector<std::vector<uint8_t>> blocks;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitDepth = 0;
    uint8_t exifPresent = 0;
    bool exifTree = false;

    bool operator==(const SOutcome& o) const {
        return result == o.result && blocks == o.blocks && width == o.width && height == o.height &&
               bitDepth == o.bitDepth && exifPresent == o.exifPresent && exifTree == o.exifTree;
    }
};

// Takes the bytes of `handle` and frees it.
void Keep(SOutcome& outcome, HGLOBAL handle) {
    outcome.blocks.push_back(GlobalBytes(handle));
    if (handle) {
        GlobalFree(handle);
    }
}

SOutcome Call(const std::string& path, int mode) {
    SOutcome o;
    HGLOBAL a = 0;
    HGLOBAL b = 0;
    HGLOBAL c = 0;
    switch (mode) {
    case 0:
        o.result = DecodeQVX(path.c_str(), &a, nullptr);
        Keep(o, a);
        break;
    case 1:
        o.result = DecodeQVXAsFrame(path.c_str(), &a, &b, &c, nullptr);
        Keep(o, a);
        Keep(o, b);
        Keep(o, c);
        break;
    case 2:
        o.result = GetQVXThumbnail(path.c_str(), &a, nullptr);
        Keep(o, a);
        break;
    default:
        o.result =
            GetQVXFileInfo(path.c_str(), &o.width, &o.height, &o.bitDepth, &o.exifPresent, &a);
        // The tree's records hold handles, which differ from call to call.
        o.exifTree = a != 0;
        ReleaseQVXExifData(&a);
        break;
    }
    return o;
}

TEST(ConcurrentExports, EightThreadsGiveTheSerialResults) {
    gwqvx::testing::SkipSleeping(true);
    CLeakCheck leaks;
    std::vector<std::unique_ptr<CTempFile>> files;
    for (uint32_t seed : {1u, 2u}) {
        for (const SSampleFile& sample : MixedSampleFiles(seed)) {
            files.push_back(std::make_unique<CTempFile>(sample.bytes));
        }
    }
    const size_t tasks = files.size() * kModes;
    std::vector<SOutcome> serial;
    int succeeded = 0;
    for (size_t t = 0; t < tasks; ++t) {
        serial.push_back(Call(files[t / kModes]->Path(), int(t % kModes)));
        succeeded += serial.back().result == 0;
    }
    ASSERT_GT(succeeded, int(tasks / 2)) << "the set is mostly good files";

    // Each thread runs every task twice, starting at its own place in the
    // list, so that threads meet on the same file and on different ones.
    constexpr int kThreads = 8;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            for (size_t i = 0; i < 2 * tasks; ++i) {
                const size_t t = (i + size_t(n) * tasks / kThreads) % tasks;
                if (!(Call(files[t / kModes]->Path(), int(t % kModes)) == serial[t])) {
                    ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
    gwqvx::testing::SkipSleeping(false);
}

} // namespace
