// One run of the format reader over bytes in memory into a recording
// receiver, with the progress it reports.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "reader/reader.h"
#include "support/byte_writer.h"
#include "support/memory_file.h"
#include "support/recording_conduit.h"

namespace qvxtest {

struct SProgressCall {
    uint32_t current;
    uint32_t total;
    bool operator==(const SProgressCall& other) const {
        return current == other.current && total == other.total;
    }
    bool operator!=(const SProgressCall& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const SProgressCall& call) {
    return out << "{" << call.current << ", " << call.total << "}";
}

class CReaderRun {
public:
    explicit CReaderRun(std::vector<uint8_t> bytes);
    explicit CReaderRun(const ByteWriter& bytes) : CReaderRun(bytes.Data()) {}
    CReaderRun(const CReaderRun&) = delete;
    CReaderRun& operator=(const CReaderRun&) = delete;

    // Runs ReadQvxFile on the state.
    KelvorErrorCode Read(VHostDecoder* decoder = nullptr);

    // Installs a progress callback that records every call and answers
    // `answer(call number from 0, current, total)` (0 = go on).
    void ReportProgress(std::function<int32_t(size_t, uint32_t, uint32_t)> answer =
                            [](size_t, uint32_t, uint32_t) { return 0; });

    CMemoryFile file;
    CRecordingConduit conduit;
    SReaderState state; // zeroed, with its size, the file and the table
    std::vector<SProgressCall> progress;

private:
    static int32_t OnProgress(SProgress* record);

    std::function<int32_t(size_t, uint32_t, uint32_t)> m_answer;
};

} // namespace qvxtest
