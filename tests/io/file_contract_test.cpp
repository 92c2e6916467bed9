// The reading side of vcKFile that the format reader relies on: end of file,
// short and exact reads, seeking, size, and opening and closing.
#include "file_contract.h"

#include <cstring>

namespace {

// Runs the same reading, seeking and opening checks on each registered implementation, with files
// from the fixture's factory. Tests that need an open file get it from OpenWith; those about the
// closed state call Make and open it themselves. Seek counts from the start for origin 0, from the
// current position for 1 and from the end for 2, and answers the new position. A nonzero third
// argument to Read demands the full count. In kTen the digit at an offset names that offset, so a
// wrong position shows as a wrong byte.
const Bytes kTen = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// Moves by nothing from the current position, so the answer is the position itself. The file must
// be open, as Seek raises on a closed one.
uint32_t Position(vcKFile& file) {
    return file.Seek(0, 1);
}

TEST_P(FileContractTest, ReadAtEndAnswersZeroUnlessExact) {
    auto file = OpenWith({'a', 'b', 'c', 'd'});
    uint8_t buffer[8] = {};
    EXPECT_EQ(file->Read(buffer, 4, 1), 4u);
    EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
    EXPECT_EQ(file->Read(buffer, 1, 0), 0u);
    EXPECT_EQ(file->Read(buffer, 0, 1), 0u) << "nothing asked for, nothing missing";
    EXPECT_EQ(RaisedBy([&] { file->Read(buffer, 1, 1); }), ERR_READ);
    EXPECT_EQ(file->Read(buffer, 1, 0), 0u) << "still usable after the failed read";
    file->Close();
}

TEST_P(FileContractTest, ShortReadAnswersWhatIsLeft) {
    auto file = OpenWith(kTen);
    ASSERT_EQ(file->Seek(6, 0), 6u);
    uint8_t buffer[10] = {};
    EXPECT_EQ(file->Read(buffer, 10, 0), 4u);
    EXPECT_EQ(std::memcmp(buffer, "6789", 4), 0);

    // The short read ran to the end, so go back: the exact read must raise even though 4 of its 10
    // bytes are there.
    file->Seek(6, 0);
    EXPECT_EQ(RaisedBy([&] { file->Read(buffer, 10, 1); }), ERR_READ);
    file->Close();
}

// The readers read a 4-byte length, look at it, and give it back.
TEST_P(FileContractTest, SeekBackOverWhatWasJustRead) {
    auto file = OpenWith(kTen);
    file->Seek(3, 0);
    uint8_t first[4] = {};
    uint8_t again[4] = {};
    file->Read(first, 4, 1);
    EXPECT_EQ(file->Seek(-4, 1), 3u);
    file->Read(again, 4, 1);
    EXPECT_EQ(std::memcmp(first, again, 4), 0);
    // Comparing the two reads alone would pass if both gave the same wrong bytes.
    EXPECT_EQ(std::memcmp(first, "3456", 4), 0);
    file->Close();
}

TEST_P(FileContractTest, SeekFromEachOrigin) {
    auto file = OpenWith(kTen);
    struct SStep {
        int32_t distance, origin;
        uint32_t position;
    };
    // The order matters, as a step with origin 1 starts where the one before it ended: 3, then 3 +
    // 2 = 5, then 5 - 5 = 0. Position 10, just past the last byte, is valid.
    const SStep steps[] = {
        {3, 0, 3},  {2, 1, 5},  {0, 1, 5},   {-5, 1, 0},
        {-1, 2, 9}, {0, 2, 10}, {-10, 2, 0}, {10, 0, 10},
    };
    for (const SStep& s : steps) {
        SCOPED_TRACE(::testing::Message() << "Seek(" << s.distance << ", " << s.origin << ")");
        EXPECT_EQ(file->Seek(s.distance, s.origin), s.position);
        EXPECT_EQ(Position(*file), s.position);
    }
    file->Seek(7, 0);
    uint8_t byte = 0;
    EXPECT_EQ(file->Read(&byte, 1, 1), 1u);
    EXPECT_EQ(byte, '7');
    file->Close();
}

TEST_P(FileContractTest, FailedSeekRaisesAndKeepsThePosition) {
    auto file = OpenWith(kTen);
    struct SBad {
        const char* why;
        int32_t distance, origin;
    };
    // The last three each aim at position -1: 0 - 1, 4 - 5 from the position set in the loop, and
    // 10 - 11 from the end.
    const SBad cases[] = {
        {"origin 3", 0, 3},
        {"origin -1", 0, -1},
        {"before the start", -1, 0},
        {"before the start, from here", -5, 1},
        {"before the start, from the end", -11, 2},
    };
    for (const SBad& c : cases) {
        SCOPED_TRACE(c.why);
        file->Seek(4, 0);
        EXPECT_EQ(RaisedBy([&] { file->Seek(c.distance, c.origin); }), ERR_SEEK);
        EXPECT_EQ(Position(*file), 4u);
    }
    file->Close();
}

TEST_P(FileContractTest, GetSizeWhateverThePosition) {
    // 70000 does not fit in 16 bits; a size cut to that width would come out as 4464.
    for (size_t size : {size_t(0), size_t(1), size_t(70000)}) {
        SCOPED_TRACE(size);
        auto file = OpenWith(Bytes(size, 0x5A));
        EXPECT_EQ(file->GetSize(), size);
        file->Seek(0, 2);
        EXPECT_EQ(file->GetSize(), size);
        file->Close();
    }
}

TEST_P(FileContractTest, ClosedFileRefusesEverything) {
    auto file = Make(kTen);
    uint8_t buffer[4];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "never opened" : "closed again");
        EXPECT_EQ(RaisedBy([&] { file->Read(buffer, 4, 0); }), ERR_BAD_PARAMETER);
        EXPECT_EQ(RaisedBy([&] { file->Seek(0, 0); }), ERR_BAD_PARAMETER);
        EXPECT_EQ(RaisedBy([&] { file->GetSize(); }), ERR_BAD_PARAMETER);
        // Opening and closing here sets up the second round, which repeats the checks on a file
        // that has been open before.
        file->Open(1);
        file->Close();
    }
    file->Open(1);
    EXPECT_EQ(RaisedBy([&] { file->Read(nullptr, 4, 0); }), ERR_BAD_PARAMETER);
    file->Close();
}

TEST_P(FileContractTest, OpenWhileOpenRaisesAndLeavesTheFileUsable) {
    auto file = OpenWith(kTen);
    uint8_t buffer[4] = {};
    file->Read(buffer, 2, 1);
    for (int32_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(RaisedBy([&] { file->Open(mode); }), ERR_BAD_PARAMETER);
    }
    // Two bytes were read before the refused calls, so neither the position nor the bytes that
    // follow may have changed.
    EXPECT_EQ(Position(*file), 2u);
    EXPECT_EQ(file->Read(buffer, 4, 1), 4u);
    EXPECT_EQ(std::memcmp(buffer, "2345", 4), 0);
    file->Close();
}

TEST_P(FileContractTest, UnknownModeRaisesOpenWriteAndStaysClosed) {
    auto file = Make(kTen);
    uint8_t byte;
    for (int32_t mode : {0, 4, -1}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(RaisedBy([&] { file->Open(mode); }), ERR_OPEN_WRITE);
        // The parameter error is what a closed file answers, so it shows that the failed Open did
        // not leave the file open.
        EXPECT_EQ(RaisedBy([&] { file->Read(&byte, 1, 0); }), ERR_BAD_PARAMETER);
    }
    file->Open(1);
    EXPECT_EQ(file->Read(&byte, 1, 1), 1u);
    file->Close();
}

TEST_P(FileContractTest, CloseTwiceIsHarmlessAndReopenStartsOver) {
    auto file = OpenWith(kTen);
    file->Seek(8, 0);
    file->Close();
    file->Close();
    file->Open(1);
    uint8_t byte = 0;
    file->Read(&byte, 1, 1);
    // A position kept from before the close would give '8' here.
    EXPECT_EQ(byte, '0');
    file->Close();
}

} // namespace

// GoogleTest builds test names from this, so each kind's name must be unique within its suite and
// hold only letters, digits and underscores.
std::string FileKindName(const ::testing::TestParamInfo<SFileKind>& info) {
    return info.param.name;
}

// The caller owns the file but must drop it before the fixture goes, since the factory may hold
// the bytes it reads. A local in the test body does.
std::unique_ptr<vcKFile> FileContractTest::OpenWith(const Bytes& bytes) {
    std::unique_ptr<vcKFile> file = Make(bytes);
    file->Open(1);
    return file;
}
