// The reader's top level and block loop: state checks, the file header and
// the handover to the older reader, block selection and skipping, delivery
// of the format information, and closing the file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "io/disk_file.h"
#include "platform/testing.h"
#include "reader/block_loop.h"
#include "reader/palette.h"
#include "reader/reader.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"
#include "support/temp_file.h"
#include "support/v3_blocks.h"

namespace {

using namespace qvxtest;
using Names = std::vector<std::string>;

TEST(ReaderState, RefusesAnUnusableStateWithoutTouchingTheFile) {
    // The null state has to be caught first, since even its size field cannot be read.
    EXPECT_EQ(ReadQvxFile(nullptr, nullptr, EBlockPause::kNone), ERR_BAD_PARAMETER);
    struct Case {
        const char* what;
        // Applied to a state that CReaderRun has already filled in, so each case differs from a
        // usable state in one respect only.
        std::function<void(SReaderState&)> spoil;
    };
    const Case cases[] = {
        {"size too small", [](SReaderState& s) { s.size -= 4; }},
        {"size too large", [](SReaderState& s) { s.size += 4; }},
        {"no file", [](SReaderState& s) { s.file = nullptr; }},
        {"no table", [](SReaderState& s) { s.table = nullptr; }},
        {"table of another size", [](SReaderState& s) { s.table->size = sizeof(SConduit) + 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReaderRun run(QvxFile());
        // Every case has a run of its own, so a changed state or table does not carry over into
        // the next one.
        c.spoil(run.state);
        EXPECT_EQ(run.Read(), ERR_BAD_PARAMETER);
        // The checks come before the file is opened, so a refusal leaves nothing to close and
        // nothing delivered.
        EXPECT_EQ(run.file.Opens(), 0u);
        EXPECT_TRUE(run.conduit.Calls().empty());
    }
}

// Takes the writer by value and moves the bytes out of that copy. An offset past the end throws
// from at() instead of writing outside the data.
std::vector<uint8_t> WithByte(ByteWriter bytes, size_t offset, uint8_t value) {
    std::vector<uint8_t> data = std::move(bytes).Take();
    data.at(offset) = value;
    return data;
}

TEST(ReaderHeader, AcceptsOrRefusesBySignatureAndVersionNumber) {
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        KelvorErrorCode result;
    };
    const Case cases[] = {
        {"bytes 28 to 31 are not examined", Header(4, 0, 0xDEADBEEF).Data(), ERR_NONE},
        {"any minor version", Header(4, 0xFFFF).Data(), ERR_NONE},
        {"a later major version", Header(0xFFFF, 0).Data(), ERR_NONE},
        {"major 2 minor 0 is below 3", Header(2, 0).Data(), ERR_BAD_FILE},
        {"major 0 minor 0", Header(0, 0).Data(), ERR_BAD_FILE},
        {"a changed signature character", WithByte(Header(), 0, 'm'), ERR_BAD_FILE},
        {"the line feed replaced", WithByte(Header(), 25, ' '), ERR_BAD_FILE},
        {"no zero byte after the signature", WithByte(Header(), 27, 1), ERR_BAD_FILE},
        {"a header cut short", Header().Prefix(35), ERR_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLeakCheck leaks;
        // Only a whole 36-byte header is followed by an attributes block. Appended to the 35-byte
        // one, the block's first byte would complete the header and the short read would not
        // happen.
        bool complete = c.header.size() == 36;
        CReaderRun run(complete ? ByteWriter(c.header).Append(AttributesBlock()).Data() : c.header);
        EXPECT_EQ(run.Read(), c.result);
        EXPECT_FALSE(run.file.IsOpen());
        // Even a refused header costs one open, unlike an unusable state, because the signature
        // and version have to be read from the file.
        EXPECT_EQ(run.file.Opens(), 1u);
        EXPECT_EQ(run.conduit.Count("PutImageAttributes"), c.result == ERR_NONE ? 1u : 0u);
    }
}

// Major versions up to 3 take this path once the header is accepted. The first reader has to close
// the file before the handover, because the older one opens it for itself and starts again from
// the beginning.
TEST(ReaderHeader, HandsOlderVersionsToTheOlderReaderAfterClosingTheFile) {
    // The 32-bit version number of major 1 minor 5 is at least 3.
    for (auto version : {std::pair<uint16_t, uint16_t>{1, 5}, {3, 0}, {3, 9}}) {
        SCOPED_TRACE(version.first);
        const ByteWriter file = Header(version.first, version.second).Append(V3AttributesBlock());
        CReaderRun run(file);
        run.ReportProgress();
        EXPECT_EQ(run.Read(), ERR_NONE);
        EXPECT_EQ(run.file.Opens(), 2u) << "the older reader opens the file again";
        EXPECT_FALSE(run.file.IsOpen());
        EXPECT_EQ(run.conduit.Names(),
                  (Names{"PutImageAttributes", "WantThumbnail", "PutFormatInfo"}));
        const uint16_t major = run.conduit.Find("PutFormatInfo")->As<SFormatInfo>().majorVersion;
        EXPECT_EQ(major, version.first);
        // The attributes block is the only one and ends with the file, so the report for its data
        // and the final report both show the full length.
        const uint32_t length = uint32_t(file.Size());
        EXPECT_EQ(run.progress, (std::vector<SProgressCall>{
                                    {0, 100}, {0, 100}, {length, length}, {length, length}}))
            << "the start of both readers, the attributes' leading data, the end";
    }
}

TEST(ReaderFraming, EndsWithSuccessWhenLessThanABlockHeaderFollows) {
    struct Case {
        size_t trailing;
        KelvorErrorCode result;
    };
    // A block header takes 10 bytes. Nine trailing bytes cannot hold one and count as the end of
    // the file, while ten zero bytes are read as a header and fail because the block magic is not
    // there.
    for (Case c : {Case{0, ERR_NONE}, Case{9, ERR_NONE}, Case{10, ERR_READ}}) {
        SCOPED_TRACE(c.trailing);
        CReaderRun run(QvxFile().Zeros(c.trailing));
        EXPECT_EQ(run.Read(), c.result);
        EXPECT_FALSE(run.file.IsOpen());
    }
    CReaderRun run(QvxFile());
    ASSERT_EQ(run.Read(), ERR_NONE);
    EXPECT_EQ(run.conduit.Names(),
              (Names{"PutImageAttributes", "WantThumbnail", "WantComposite", "PutFormatInfo"}));
}

TEST(ReaderFraming, SkipsBlocksWithoutAReaderByTheirLength) {
    // Every query answers yes, so the ids that a receiver may want are
    // skipped only because nothing reads them yet.
    for (uint16_t id : {0, 4, 5, 8, 9, 17, 18, 99, 0xFFFF}) {
        SCOPED_TRACE(id);
        // The creator block behind the two fillers is the real check: it is found only if the
        // 7-byte and the empty block were both passed exactly. One byte off, and the next header
        // would not start with its magic.
        CReaderRun run(QvxFile(
            {FillerBlock(id, 7, 0x7E), FillerBlock(id, 0), CreatorBlock({CreatorNumber(1, 42)})}));
        for (const char* query : {"WantLayers", "WantSelection", "WantThumbnail", "WantComposite",
                                  "WantAlphaChannels", "WantExif"}) {
            run.conduit.SetAnswer(query, 1);
        }
        ASSERT_EQ(run.Read(), ERR_NONE);
        const SConduitCall* creator = run.conduit.Find("PutCreatorInfo");
        ASSERT_NE(creator, nullptr);
        EXPECT_EQ(creator->As<SCreatorInfo>().number1, 42u);
    }
}

TEST(ReaderFraming, ZeroLengthBlockIsNeitherMovedOverNorReported) {
    CReaderRun run(QvxFile({FillerBlock(99, 0), FillerBlock(98, 3)}));
    run.ReportProgress();
    ASSERT_EQ(run.Read(), ERR_NONE);
    uint32_t length = static_cast<uint32_t>(run.file.Bytes().size());
    // The attributes end at 36 + 10 + 46 = 92. The empty block takes 10 bytes and the other one
    // 13, so the file has 115. The reports go from 92 straight to 115, with none at 102 where the
    // empty block ends.
    uint32_t attributesEnd = 36 + 10 + 46;
    EXPECT_EQ(run.progress,
              (std::vector<SProgressCall>{
                  {0, 100}, {attributesEnd, length}, {length, length}, {length, length}}));
}

TEST(ReaderFraming, BlockLengthsPastTheEndOfTheFileFail) {
    struct Case {
        const char* what;
        uint32_t length;
    };
    // A length of 2 GiB or more must not move backwards and repeat blocks.
    for (Case c : {Case{"past the end", 1000}, Case{"negative as a signed distance", 0xFFFFFFF6},
                   Case{"all bits set", 0xFFFFFFFF}, Case{"2 GiB", 0x80000000}}) {
        SCOPED_TRACE(c.what);
        CLeakCheck leaks;
        CReaderRun run(QvxFile({BlockWithLength(99, c.length, ByteWriter().Zeros(4)),
                                CreatorBlock({CreatorNumber(1, 1)})}));
        KelvorErrorCode result = run.Read();
        // Either code will do, as the failure may show when moving to the new position or when
        // reading there.
        EXPECT_TRUE(result == ERR_READ || result == ERR_SEEK) << result;
        EXPECT_EQ(run.conduit.Count("PutFormatInfo"), 0u);
        EXPECT_FALSE(run.file.IsOpen());
    }
}

TEST(ReaderFraming, WrongBlockMagicFails) {
    // Apart from the magic this is an empty block with an id that would be skipped, so nothing
    // else in it can cause the failure.
    CReaderRun run(QvxFile().Text("~BX").U8(0).U16(99).U32(0));
    EXPECT_EQ(run.Read(), ERR_READ);
    EXPECT_FALSE(run.file.IsOpen());
}

// A file with a creator, a palette and a block nobody reads.
ByteWriter DescriptiveFile() {
    return QvxFile({CreatorBlock({CreatorText(0, "painter")}), PaletteBlock({0x102030, 0x405060}),
                    FillerBlock(99, 5)});
}

// WantThumbnail and WantComposite are asked before the first block, WantLayers only when the
// palette block comes up. With no to all three the palette is passed over, while the creator block
// is delivered without any question.
TEST(ReaderFraming, ReceiverAnsweringNoStillGetsTheAlwaysReadBlocks) {
    CReaderRun run(DescriptiveFile());
    ASSERT_EQ(run.Read(), ERR_NONE);
    EXPECT_EQ(run.conduit.Names(), (Names{"PutImageAttributes", "WantThumbnail", "WantComposite",
                                          "PutCreatorInfo", "WantLayers", "PutFormatInfo"}));
}

TEST(ReaderFraming, PaletteIsReadWhileAThumbnailOrCompositeIsStillWanted) {
    struct Case {
        const char* yes;
        size_t palettes;
    };
    // One yes among layers, thumbnail and composite is enough for the palette; a wish for the
    // selection does not count. The file has no image block, so a thumbnail or composite that is
    // wanted stays undelivered up to the palette.
    for (Case c : {Case{"WantLayers", 1}, Case{"WantThumbnail", 1}, Case{"WantComposite", 1},
                   Case{"WantSelection", 0}}) {
        SCOPED_TRACE(c.yes);
        CLeakCheck leaks;
        CReaderRun run(DescriptiveFile());
        run.conduit.SetAnswer(c.yes, 1);
        ASSERT_EQ(run.Read(), ERR_NONE);
        EXPECT_EQ(run.conduit.Count("PutPalette"), c.palettes);
    }
}

TEST(ReaderFraming, QueriesAreAskedAgainForEveryBlock) {
    CLeakCheck leaks;
    CReaderRun run(QvxFile({PaletteBlock({1}), PaletteBlock({2}), PaletteBlock({3})}));
    run.conduit.SetAnswer("WantLayers", 1);
    // The hook runs inside Read and changes the answer to no once the first palette arrives. An
    // answer remembered from the first block would deliver all three palettes; here the second and
    // third blocks ask again and are skipped.
    run.conduit.OnCall([&](const SConduitCall& call) {
        if (call.name == "PutPalette") {
            run.conduit.SetAnswer("WantLayers", 0);
        }
    });
    ASSERT_EQ(run.Read(), ERR_NONE);
    EXPECT_EQ(run.conduit.Count("PutPalette"), 1u);
    EXPECT_EQ(run.conduit.Count("WantLayers"), 3u);
}

TEST(ReaderFraming, MissingQueryEntriesCountAsNo) {
    CReaderRun run(DescriptiveFile());
    run.conduit.SetAnswer("WantLayers", 1);
    run.conduit.SetAnswer("WantThumbnail", 1);
    run.conduit.SetAnswer("WantComposite", 1);
    // The entries are cleared in a copy of the table, whose remaining functions still record into
    // run.conduit. The copy has to outlive Read, because the state only points to it.
    SConduit table = *run.conduit.Conduit();
    table.WantLayers = nullptr;
    table.WantThumbnail = nullptr;
    table.WantComposite = nullptr;
    table.PutImageAttributes = nullptr; // optional: its answer is not used
    run.state.table = &table;
    ASSERT_EQ(run.Read(), ERR_NONE);
    // The three answers are set to yes, so a palette in this list would mean that a null entry was
    // not taken as no.
    EXPECT_EQ(run.conduit.Names(), (Names{"PutCreatorInfo", "PutFormatInfo"}));
}

TEST(ReaderFraming, FormatInformationIsDeliveredOnceAtTheEnd) {
    SAttributesFields attributes;
    attributes.compression = 2;
    // The minor version 1 and the empty creator block must leave no trace in the record that is
    // compared below.
    CReaderRun run(Header(7, 1).Append(AttributesBlock(attributes)).Append(CreatorBlock({})));
    ASSERT_EQ(run.Read(), ERR_NONE);
    EXPECT_EQ(run.conduit.Count("PutFormatInfo"), 1u);
    ASSERT_EQ(run.conduit.Names().back(), "PutFormatInfo");
    SFormatInfo expected;
    // The whole record is compared byte by byte, so anything not set below must be delivered as
    // zero, including bytes between fields.
    std::memset(&expected, 0, sizeof expected);
    expected.size = 640;
    // The file's compression 2 is delivered as 8, so the stored value is translated, not copied.
    expected.compression = 8;
    expected.majorVersion = 7;
    SFormatInfo got = run.conduit.Calls().back().As<SFormatInfo>();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << "options word " << got.options << ", compression " << got.compression;
}

TEST(ReaderFraming, FailingFormatInformationFailsTheRead) {
    CReaderRun failing(DescriptiveFile());
    failing.conduit.SetCode("PutFormatInfo", 555);
    failing.ReportProgress();
    // The receiver's own code comes back unchanged, and the file is closed as after a successful
    // read.
    EXPECT_EQ(failing.Read(), 555u);
    EXPECT_FALSE(failing.file.IsOpen());
    uint32_t length = static_cast<uint32_t>(failing.file.Bytes().size());
    EXPECT_EQ(failing.progress.back(), (SProgressCall{length, length}));

    CReaderRun missing(DescriptiveFile());
    SConduit table = *missing.conduit.Conduit();
    // This entry is required, unlike PutImageAttributes or the queries: a null one fails the read.
    table.PutFormatInfo = nullptr;
    missing.state.table = &table;
    EXPECT_EQ(missing.Read(), ERR_BAD_PARAMETER);
}

TEST(ReaderFraming, FailingDeliveryEndsTheReadWithItsCode) {
    CLeakCheck leaks;
    CReaderRun run(DescriptiveFile());
    // With this yes the palette after the creator block would be delivered, so a read that went on
    // after the failure would show up in the names.
    run.conduit.SetAnswer("WantLayers", 1);
    run.conduit.SetCode("PutCreatorInfo", 777);
    run.ReportProgress();
    EXPECT_EQ(run.Read(), 777u);
    EXPECT_EQ(run.conduit.Names().back(), "PutCreatorInfo");
    EXPECT_FALSE(run.file.IsOpen());
    uint32_t length = static_cast<uint32_t>(run.file.Bytes().size());
    EXPECT_NE(run.progress.back(), (SProgressCall{length, length})) << "no final progress";
}

TEST(ReaderFraming, FailingImageAttributesDoNotStopTheRead) {
    CReaderRun run(DescriptiveFile());
    // The answer to the image attributes is ignored, whereas a failing creator delivery ends the
    // read. The creator block coming through shows that the loop went on.
    run.conduit.SetCode("PutImageAttributes", ERR_BAD_PARAMETER);
    EXPECT_EQ(run.Read(), ERR_NONE);
    EXPECT_EQ(run.conduit.Count("PutCreatorInfo"), 1u);
}

KelvorErrorCode ReadDiskFile(const std::string& path, CRecordingConduit& conduit) {
    CKFileDisk file(path.c_str());
    SReaderState state;
    // Everything is zeroed and then the size set, because the reader refuses a state whose size is
    // not exactly its own.
    std::memset(&state, 0, sizeof state);
    state.size = sizeof state;
    state.file = &file;
    state.table = conduit.Conduit();
    KelvorErrorCode result = ReadQvxFile(&state, nullptr, EBlockPause::kNone);
    // Checked while the file object still exists, so it is the reader that closed the file and not
    // the destructor.
    EXPECT_EQ(file.Mode(), 0);
    return result;
}

TEST(ReaderFraming, ReadsAndClosesADiskFile) {
    std::vector<std::string> debugOutput;
    // The sink refers to the local vector, so it has to be taken out before the test returns. The
    // checks up to that point are EXPECT, not ASSERT, so that none of them leaves the test early.
    gwqvx::testing::SetDebugSink([&](const char* text) { debugOutput.push_back(text); });
    // Version 4.5 stays with the newer reader and 1.5 goes to the older one, each with blocks in
    // its own layout.
    for (uint16_t major : {4, 1}) {
        SCOPED_TRACE(major);
        const ByteWriter file =
            major == 4 ? Header(major, 5).Append(AttributesBlock()).Append(CreatorBlock({}))
                       : Header(major, 5).Append(V3AttributesBlock()).Append(V3CreatorBlock({}));
        CTempFile temp(file.Data());
        CRecordingConduit conduit;
        EXPECT_EQ(ReadDiskFile(temp.Path(), conduit), ERR_NONE);
        EXPECT_EQ(conduit.Count("PutCreatorInfo"), 1u);
    }
    CRecordingConduit conduit;
    EXPECT_EQ(ReadDiskFile(TestDirectory() + "/no such file.qvx", conduit), ERR_OPEN_READ);
    gwqvx::testing::SetDebugSink({});
    EXPECT_TRUE(debugOutput.empty()) << "no file was left open";
}

// The block loop on its own, with a stand-in for the composite image bank
// that marks what it delivered.
class BlockLoopRun {
public:
    // The bytes start directly with a block, with no file header or attributes. That is why the
    // file is opened and the context filled in here, before ReadBlocks runs on its own.
    explicit BlockLoopRun(const ByteWriter& blocks) : m_file(blocks.Data()) {
        m_file.Open(1);
        m_context.file = &m_file;
        m_context.fileLength = m_file.GetSize();
        std::memset(&m_formatInfo, 0, sizeof m_formatInfo);
    }

    void Read() {
        // Maps a block id to the function that reads it; ids not listed are skipped by the loop.
        // The count passed to ReadBlocks must match the number of entries.
        static const SBlockReaderEntry entries[] = {
            {16,
             [](SBlockHeader& header, SBlockLoop& loop) {
                 SkipBlock(*loop.context, header);
                 // Only what the receiver asked for is marked as delivered. The marks stay in the
                 // loop object and decide how later blocks are treated.
                 loop.thumbnailDelivered = loop.wantThumbnail;
                 loop.compositeDelivered = loop.wantComposite;
             }},
            {2, ReadPalette},
        };
        SBlockLoop loop;
        loop.context = &m_context;
        loop.table = conduit.Conduit();
        loop.formatInfo = &m_formatInfo;
        loop.pauseAfterSkip = pauseAfterSkip;
        ReadBlocks(loop, SBlockReaders{entries, 2});
    }

    bool pauseAfterSkip = true; // as the image browser's entry points read

    CRecordingConduit conduit;

private:
    CMemoryFile m_file;
    SReadContext m_context{};
    SFormatInfo m_formatInfo;
};

TEST(ReaderBlockLoop, PaletteAndLayersAreSkippedWithAPauseOnceTheCompositeIsDelivered) {
    CLeakCheck leaks;
    gwqvx::testing::SkipSleeping(true);
    // The counters run on from one test to the next, so only differences are compared. With
    // sleeping skipped the calls and their durations are still counted, but no time passes.
    uint64_t sleepsBefore = gwqvx::testing::SleepCalls();
    uint64_t sleptBefore = gwqvx::testing::SleptMilliseconds();
    BlockLoopRun run(ByteWriter()
                         .Append(PaletteBlock({1}))
                         .Append(FillerBlock(16, 8))
                         .Append(PaletteBlock({2}))
                         .Append(FillerBlock(3, 5))
                         .Append(FillerBlock(99, 0)));
    run.conduit.SetAnswer("WantComposite", 1);
    // This yes does not bring the second palette: once the composite is delivered, the wish for
    // layers no longer counts in this loop.
    run.conduit.SetAnswer("WantLayers", 1);
    run.Read();
    gwqvx::testing::SkipSleeping(false);
    EXPECT_EQ(run.conduit.Count("PutPalette"), 1u) << "only the palette before the composite";
    // The palette, the layer bank and the zero-length block after it.
    EXPECT_EQ(gwqvx::testing::SleepCalls() - sleepsBefore, 3u);
    // Three pauses of 100 ms each.
    EXPECT_EQ(gwqvx::testing::SleptMilliseconds() - sleptBefore, 300u);
}

TEST(ReaderBlockLoop, PausesAreLimitedInOneRead) {
    gwqvx::testing::SkipSleeping(true);
    uint64_t sleepsBefore = gwqvx::testing::SleepCalls();
    // An empty block 16 is enough to mark the composite as delivered, so every block after it is a
    // candidate for a pause.
    ByteWriter blocks = FillerBlock(16, 0);
    for (int i = 0; i < 1000; ++i) {
        blocks.Append(FillerBlock(99, 0));
    }
    BlockLoopRun run(blocks);
    run.conduit.SetAnswer("WantComposite", 1);
    run.Read();
    // At 100 ms each, a pause for all 1000 blocks would hold up the read for 100 seconds. The
    // limit of ten keeps it to one second.
    EXPECT_EQ(gwqvx::testing::SleepCalls() - sleepsBefore, 10u);

    BlockLoopRun unpaused(blocks);
    unpaused.pauseAfterSkip = false;
    unpaused.conduit.SetAnswer("WantComposite", 1);
    unpaused.Read();
    gwqvx::testing::SkipSleeping(false);
    // Still counted from before the first run, so 10 means that the second one added none.
    EXPECT_EQ(gwqvx::testing::SleepCalls() - sleepsBefore, 10u) << "a read not asked to pause";
}

TEST(ReaderBlockLoop, ThumbnailReceiverGetsThePaletteOnlyUntilItsThumbnailCame) {
    gwqvx::testing::SkipSleeping(true);
    uint64_t sleepsBefore = gwqvx::testing::SleepCalls();
    BlockLoopRun run(ByteWriter()
                         .Append(PaletteBlock({1}))
                         .Append(FillerBlock(16, 8))
                         .Append(PaletteBlock({2})));
    // The composite is not wanted, so block 16 marks only the thumbnail as delivered. That is
    // enough to drop the second palette, but pauses depend on the composite and none is made.
    run.conduit.SetAnswer("WantThumbnail", 1);
    run.Read();
    gwqvx::testing::SkipSleeping(false);
    EXPECT_EQ(run.conduit.Count("PutPalette"), 1u);
    EXPECT_EQ(gwqvx::testing::SleepCalls(), sleepsBefore) << "no pause without a composite";
}

} // namespace
