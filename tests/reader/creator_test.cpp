// The creator block: the walk over its keyed fields into SCreatorInfo,
// texts cut at their area, and the ways the walk gets out of step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"

namespace {

using namespace qvxtest;

// EXPECT_NE records a missing delivery but does not stop the test, so the zeroed record returned
// then keeps the caller from following a null pointer. Its size of 0 also differs from that of a
// real delivery.
SCreatorInfo Delivered(const CReaderRun& run) {
    const SConduitCall* call = run.conduit.Find("PutCreatorInfo");
    EXPECT_NE(call, nullptr);
    return call ? call->As<SCreatorInfo>() : SCreatorInfo{};
}

SCreatorInfo EmptyCreatorInfo() {
    SCreatorInfo info;
    // Whole records are compared with memcmp, so every byte must have a known value, including
    // those behind the end of each text.
    std::memset(&info, 0, sizeof info);
    // The record's full length: 4 bytes for the size itself, three texts of 256, one of 2112 and
    // four numbers of 4 bytes, or 4 + 768 + 2112 + 16.
    info.size = 2900;
    return info;
}

// Keys 9 and 200 are the unknown ones, one with 20 bytes of data and one with none. The known
// fields behind them are found only if each skip covers exactly the stated length.
TEST(CreatorBlockReader, ReadsEveryKeyAndSkipsUnknownOnes) {
    CReaderRun run(QvxFile({CreatorBlock({
        CreatorText(0, "title"),
        CreatorNumber(1, 0x11111111),
        Field(9, ByteWriter().Fill(20, 'x')),
        CreatorNumber(2, 0x22222222),
        CreatorText(3, "author"),
        Field(200, ByteWriter()),
        CreatorText(4, "notes"),
        CreatorText(5, "description"),
        CreatorNumber(6, 6),
        CreatorNumber(7, 0xFFFFFFFF),
    })}));
    ASSERT_EQ(run.Read(), ERR_NONE);
    SCreatorInfo expected = EmptyCreatorInfo();
    std::memcpy(expected.text0, "title", 5);
    expected.number1 = 0x11111111;
    expected.number2 = 0x22222222;
    std::memcpy(expected.text3, "author", 6);
    std::memcpy(expected.text4, "notes", 5);
    std::memcpy(expected.text5, "description", 11);
    expected.number6 = 6;
    expected.number7 = 0xFFFFFFFF;
    SCreatorInfo got = Delivered(run);
    // Comparing all bytes also catches data written outside the field it belongs to, which a check
    // of each text and number might miss.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
}

TEST(CreatorBlockReader, EmptyBlockDeliversAZeroedRecord) {
    CReaderRun run(QvxFile({CreatorBlock({})}));
    ASSERT_EQ(run.Read(), ERR_NONE);
    SCreatorInfo got = Delivered(run);
    SCreatorInfo expected = EmptyCreatorInfo();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
}

TEST(CreatorBlockReader, LongTextsKeepWhatFitsTheirAreaAndTheWalkGoesOn) {
    std::string title(300, 'a');
    // The last character that fits. Seeing it in the result shows that all 256 bytes are used for
    // text and none is kept for a terminator.
    title[255] = 'z';
    std::string author(256, 'b');
    std::string description(3000, 'c');
    // The same mark for the larger area: 2112 characters are kept, and the other 888 must be
    // skipped to reach the number behind them.
    description[2111] = 'y';
    CReaderRun run(QvxFile({CreatorBlock({CreatorText(0, title), CreatorText(3, author),
                                          CreatorText(5, description), CreatorNumber(6, 66)})}));
    ASSERT_EQ(run.Read(), ERR_NONE);
    SCreatorInfo got = Delivered(run);
    // A full area has no terminating zero, so the strings are built with an explicit length.
    EXPECT_EQ(std::string(got.text0, sizeof got.text0), title.substr(0, 256));
    EXPECT_EQ(std::string(got.text3, sizeof got.text3), author);
    EXPECT_EQ(std::string(got.text4, sizeof got.text4), std::string(256, '\0'))
        << "nothing spilled into the next area";
    EXPECT_EQ(std::string(got.text5, sizeof got.text5), description.substr(0, 2112));
    EXPECT_EQ(got.number6, 66u);
}

TEST(CreatorBlockReader, FieldsOutOfStepFailWithAReadError) {
    ByteWriter fields = ByteWriter().Append(CreatorText(0, "abc")).Append(CreatorNumber(1, 1));
    // The exact length of both fields, from which the rows below state one byte too few or ten too
    // many.
    uint32_t length = static_cast<uint32_t>(fields.Size());
    // A row sets delivered only where the record still reaches the receiver before the read fails.
    struct Case {
        const char* what;
        ByteWriter blocks;
        KelvorErrorCode result;
        bool delivered = false;
    };
    const Case cases[] = {
        {"a number stated as 8 bytes",
         CreatorBlock({FieldWithLength(1, 8, ByteWriter().U32(1).U32(2)), CreatorNumber(2, 2)}),
         ERR_READ},
        {"a number stated as 2 bytes",
         CreatorBlock({FieldWithLength(1, 2, ByteWriter().U16(1)), CreatorNumber(2, 2)}), ERR_READ},
        {"fields longer than the block", BlockWithLength(1, length - 1, fields), ERR_READ},
        {"a block longer than its fields",
         BlockWithLength(1, length + 10, fields).Append(FillerBlock(99, 10)), ERR_READ},
        {"a wrong field magic", Block(1, ByteWriter().Text("~FM").U8(0).U16(0).U32(0)), ERR_READ},
        {"text data past the end of the file",
         BlockWithLength(1, 110, FieldWithLength(0, 100, Text("short"))), ERR_READ},
        // Moving past the end succeeds; the loop fails at the next block.
        {"a skip past the end of the file",
         BlockWithLength(1, 110, FieldWithLength(9, 100, Text("short"))), ERR_READ, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLeakCheck leaks;
        CReaderRun run(QvxFile({c.blocks}));
        EXPECT_EQ(run.Read(), c.result);
        EXPECT_EQ(run.conduit.Count("PutCreatorInfo"), c.delivered ? 1u : 0u);
        // The format information must not follow a failed read, even in the row where the creator
        // record was already delivered.
        EXPECT_EQ(run.conduit.Count("PutFormatInfo"), 0u);
        EXPECT_FALSE(run.file.IsOpen());
    }
}

TEST(CreatorBlockReader, HostileFieldLengthsEndTheWalk) {
    // A length of 2 GiB or more is no step backwards over the same fields.
    for (uint32_t stated : {0x80000000u, 0xFFFFFFF6u, 0xFFFFFFFFu}) {
        // Covers two text keys and an unknown key, so both copying and plain skipping meet the
        // huge lengths.
        for (uint16_t key : {0, 5, 9}) {
            SCOPED_TRACE(::testing::Message() << "key " << key << " length " << stated);
            // Taken as a signed number, 0xFFFFFFF6 is -10, and a field header is 10 bytes long:
            // magic 4, key 2, length 4. A signed skip would land on the same header again and
            // never finish. The block's own length is set to the maximum so that it does not end
            // the walk first.
            ByteWriter field = FieldWithLength(key, stated, Text("data"));
            CReaderRun run(QvxFile({BlockWithLength(1, 0xFFFFFFFF, field.Append(field))}));
            KelvorErrorCode result = run.Read();
            EXPECT_TRUE(result == ERR_READ || result == ERR_SEEK) << result;
            EXPECT_FALSE(run.file.IsOpen());
        }
    }
}

TEST(CreatorBlockReader, MissingOrFailingDeliveryFailsTheRead) {
    CReaderRun failing(QvxFile({CreatorBlock({CreatorNumber(1, 1)})}));
    // The added 1000 sets the receiver's code apart from the reader's own ERR_BAD_PARAMETER, which
    // the missing entry gives below.
    failing.conduit.SetCode("PutCreatorInfo", ERR_BAD_PARAMETER + 1000);
    EXPECT_EQ(failing.Read(), ERR_BAD_PARAMETER + 1000);

    CReaderRun missing(QvxFile({CreatorBlock({CreatorNumber(1, 1)})}));
    SConduit table = *missing.conduit.Conduit();
    table.PutCreatorInfo = nullptr;
    missing.state.table = &table;
    EXPECT_EQ(missing.Read(), ERR_BAD_PARAMETER);
    EXPECT_EQ(missing.conduit.Count("PutFormatInfo"), 0u);
}

} // namespace
