/*
 * Runs a reader over many damaged variants of a sample: cut short, with bytes changed, or with one
 * allocation, read or seek failing. Each variant gets a fresh CReaderRun, so no state carries
 * over, and the caller's `read` supplies the result to judge.
 */
#include "support/read_sweeps.h"

#include <gtest/gtest.h>

#include "support/leak_check.h"

namespace qvxtest {

void SweepPrefixes(const SBlockSample& sample, const SampleRead& read) {
    sample.ForEachPrefix([&](const std::vector<uint8_t>& prefix, bool readable) {
        CReaderRun run(prefix);
        const KelvorErrorCode result = read(run);
        if (readable) {
            EXPECT_EQ(result, ERR_NONE);
        } else {
            EXPECT_NE(result, ERR_NONE);
        }
    });
}

void SweepByteChanges(const ByteWriter& bytes, const SampleRead& read) {
    ForEachByteChange(bytes.Data(), {0x01, 0x10, 0x80, 0xFF},
                      [&](const std::vector<uint8_t>& changed) {
                          CReaderRun run(changed);
                          // The result is ignored because a changed byte may still leave a
                          // readable file; the leak check around the body still applies.
                          read(run);
                      });
}

void SweepAllocationFailures(const ByteWriter& bytes, const SampleRead& read) {
    ForEachAllocationFailure([&](uint64_t failing) {
        CReaderRun run(bytes);
        EXPECT_EQ(read(run), failing == 0 ? ERR_NONE : ERR_OUT_OF_MEMORY);
    });
}

void SweepReadAndSeekFailures(const ByteWriter& bytes, const SampleRead& read) {
    CReaderRun clean(bytes);
    // The clean run's counts set the loop bounds below, so the sweep stops here if that run fails.
    ASSERT_EQ(read(clean), ERR_NONE);
    for (uint64_t k = 1; k <= clean.file.Reads(); ++k) {
        SCOPED_TRACE(::testing::Message() << "read " << k << " fails");
        // Declared before the run so that it is destroyed after it; otherwise blocks the run still
        // holds would count as leaks.
        CLeakCheck leaks;
        CReaderRun run(bytes);
        run.file.FailNthRead(k);
        EXPECT_EQ(read(run), ERR_READ);
    }
    for (uint64_t k = 1; k <= clean.file.Seeks(); ++k) {
        SCOPED_TRACE(::testing::Message() << "seek " << k << " fails");
        CLeakCheck leaks;
        CReaderRun run(bytes);
        run.file.FailNthSeek(k);
        EXPECT_EQ(read(run), ERR_SEEK);
    }
}

void ForEachByteChange(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> masks,
                       const std::function<void(const std::vector<uint8_t>&)>& body) {
    for (size_t offset = 0; offset < bytes.size(); ++offset) {
        for (uint8_t mask : masks) {
            SCOPED_TRACE(::testing::Message() << "byte " << offset << " xor " << int(mask));
            CLeakCheck leaks;
            // A fresh copy each time, so that exactly one byte is altered; a mask of 0 would
            // change nothing.
            std::vector<uint8_t> changed = bytes;
            changed[offset] ^= mask;
            body(changed);
        }
    }
}

} // namespace qvxtest
