// Progress of a read: the positions reported while chunks, fields and
// skipped blocks pass, and a stop answer at each of those places.
#include <gtest/gtest.h>

#include <vector>

#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"

namespace {

using namespace qvxtest;

// An attributes chunk of three pieces, a creator block of two fields and a
// skipped block.
struct SProgressFile {
    SProgressFile() {
        SAttributesFields fields;
        // With the 46 bytes the chunk has anyway, this makes 250046, which the expected positions
        // split into pieces of 102400, 102400 and 45246 bytes.
        fields.extraBytes = 250000;
        bytes =
            QvxFile({CreatorBlock({CreatorText(0, "ab"), CreatorNumber(1, 5)}), FillerBlock(99, 5)},
                    fields);
        uint32_t length = static_cast<uint32_t>(bytes.Size());
        // Where the chunk's own bytes begin: past the 36-byte file header and the 10-byte block
        // header.
        uint32_t chunk = 36 + 10;
        uint32_t creator = chunk + 250046;
        // The start is 0 of 100, not measured against the file length. The creator's block header
        // gets no report of its own: the next positions are the ends of its fields, 12 and 14
        // bytes long. The last two are equal because the skipped block ends the file and the final
        // report follows it.
        expected = {{0, 100},
                    {chunk + 102400, length},
                    {chunk + 204800, length},
                    {creator, length},
                    {creator + 10 + 12, length},
                    {creator + 10 + 12 + 14, length},
                    {length, length},
                    {length, length}};
    }

    ByteWriter bytes;
    std::vector<SProgressCall> expected;
};

TEST(ReaderProgress, ReportsFilePositionsAgainstTheFileLength) {
    SProgressFile file;
    CReaderRun run(file.bytes);
    run.ReportProgress();
    ASSERT_EQ(run.Read(), ERR_NONE);
    EXPECT_EQ(run.progress, file.expected);
}

TEST(ReaderProgress, StopAnswerCancelsDuringChunksFieldsAndSkips) {
    struct Case {
        const char* what;
        size_t stopAt; // the call that answers stop
        KelvorErrorCode result;
    };
    const Case cases[] = {
        {"the start, whose answer is ignored", 0, ERR_NONE},
        {"the first piece of a chunk", 1, ERR_CANCELLED},
        {"the last piece of a chunk", 3, ERR_CANCELLED},
        {"a creator field", 4, ERR_CANCELLED},
        {"a skipped block", 6, ERR_CANCELLED},
        {"the end, whose answer is ignored", 7, ERR_NONE},
    };
    SProgressFile file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLeakCheck leaks;
        CReaderRun run(file.bytes);
        // The call number counts from 0, so stopAt is also an index into the expected positions.
        run.ReportProgress([&](size_t call, uint32_t, uint32_t) { return call == c.stopAt; });
        EXPECT_EQ(run.Read(), c.result);
        EXPECT_FALSE(run.file.IsOpen());
        if (c.result == ERR_CANCELLED) {
            // The call that answers stop is recorded too: a stop at call 4 leaves five entries.
            EXPECT_EQ(run.progress.size(), c.stopAt + 1) << "nothing reported after the stop";
            EXPECT_EQ(run.conduit.Count("PutFormatInfo"), 0u);
        }
    }
}

} // namespace
