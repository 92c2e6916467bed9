#include "support/reader_run.h"

#include <cstring>

#include <gtest/gtest.h>

#include "support/leak_check.h"

namespace qvxtest {

namespace {

// The run whose read is going on; the callback has only the record.
CReaderRun* g_reading = nullptr;

} // namespace

CReaderRun::CReaderRun(std::vector<uint8_t> bytes) : file(std::move(bytes)) {
    std::memset(&state, 0, sizeof state);
    state.size = sizeof state;
    state.file = &file;
    state.table = conduit.Conduit();
}

KelvorErrorCode CReaderRun::Read(VHostDecoder* decoder) {
    g_reading = this;
    KelvorErrorCode result = ReadQvxFile(&state, decoder);
    g_reading = nullptr;
    return result;
}

void CReaderRun::ReportProgress(std::function<int32_t(size_t, uint32_t, uint32_t)> answer) {
    m_answer = std::move(answer);
    state.progress.callback = &CReaderRun::OnProgress;
}

int32_t CReaderRun::OnProgress(SProgress* record) {
    CReaderRun& run = *g_reading;
    run.progress.push_back(SProgressCall{record->current, record->total});
    return run.m_answer(run.progress.size() - 1, record->current, record->total);
}

void ExpectEachPrefixEndsCleanly(const SBlockSample& sample,
                                 const std::function<KelvorErrorCode(CReaderRun&)>& read) {
    sample.ForEachPrefix([&](const std::vector<uint8_t>& prefix, bool readable) {
        CReaderRun run(prefix);
        KelvorErrorCode result = read(run);
        if (readable) {
            EXPECT_EQ(result, ERR_NONE);
        } else {
            EXPECT_NE(result, ERR_NONE);
        }
    });
}

void ExpectEachFileFailure(const std::vector<uint8_t>& bytes,
                           const std::function<KelvorErrorCode(CReaderRun&)>& read) {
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
