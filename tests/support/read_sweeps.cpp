#include "support/read_sweeps.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/leak_check.h"

namespace qvxtest {

void SweepPrefixes(const SBlockSample& sample, const SampleRead& read) {
    for (size_t size = 0; size <= sample.bytes.Size(); ++size) {
        SCOPED_TRACE(::testing::Message() << "prefix of " << size << " bytes");
        CLeakCheck leaks;
        CReaderRun run(sample.bytes.Prefix(size));
        const KelvorErrorCode result = read(run);
        if (sample.Readable(size)) {
            EXPECT_EQ(result, ERR_NONE);
        } else {
            EXPECT_NE(result, ERR_NONE);
        }
    }
}

void SweepByteChanges(const ByteWriter& bytes, const SampleRead& read) {
    for (size_t offset = 0; offset < bytes.Size(); ++offset) {
        for (uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
            SCOPED_TRACE(::testing::Message() << "byte " << offset << " xor " << int(mask));
            CLeakCheck leaks;
            std::vector<uint8_t> changed = bytes.Data();
            changed[offset] ^= mask;
            CReaderRun run(changed);
            read(run);
        }
    }
}

void SweepAllocationFailures(const ByteWriter& bytes, const SampleRead& read) {
    ForEachAllocationFailure([&](uint64_t failing) {
        CReaderRun run(bytes);
        EXPECT_EQ(read(run), failing == 0 ? ERR_NONE : ERR_OUT_OF_MEMORY);
    });
}

void SweepReadAndSeekFailures(const ByteWriter& bytes, const SampleRead& read) {
    CReaderRun clean(bytes);
    ASSERT_EQ(read(clean), ERR_NONE);
    for (uint64_t k = 1; k <= clean.file.Reads(); ++k) {
        SCOPED_TRACE(::testing::Message() << "read " << k << " fails");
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

} // namespace qvxtest
