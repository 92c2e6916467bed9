/*
 * Wires bytes in memory, a reader state and a recording receiver into one run of the format
 * reader. The progress callback gets only a record, so Read parks the run in a file-level pointer
 * for it, which allows one read at a time.
 */
#include "support/reader_run.h"

#include <cstring>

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
    KelvorErrorCode result = ReadQvxFile(&state, decoder, EBlockPause::kAfterSkippedBlocks);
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
    // The call is already pushed, so the first one is number 0.
    return run.m_answer(run.progress.size() - 1, record->current, record->total);
}

} // namespace qvxtest
