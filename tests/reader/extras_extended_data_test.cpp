// The extended-data block: the key-0 value and the EXIF presence in the
// summary, the EXIF field parsed into a tree when it is wanted, and who
// releases the tree on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"

namespace {

using namespace qvxtest;
using gwqvx::testing::CExifBlob;
using gwqvx::testing::Record;

// An EXIF field whose IFD0 holds Make and Orientation.
std::vector<uint8_t> ExifData(const std::string& make, uint16_t orientation) {
    CExifBlob blob(false);
    int ifd0 = blob.Directory();
    blob.Ascii(ifd0, 0x010F, make);
    blob.Shorts(ifd0, 0x0112, {orientation});
    return blob.Build();
}

// WantExif is answered 0 for kNo and 1 for kYes. kNoEntry takes the function out of the table
// altogether, which the last case of the first test expects to count as wanted.
enum class EWant { kNo, kYes, kNoEntry };

// Reads one extended-data block followed by a creator block, with an editable copy of the
// receiver's table beside the run. Changing `table` has no effect until run.state.table is pointed
// at it. Once it is, the run points into this object, so the object must not be copied or moved.
struct SExtendedRun {
    explicit SExtendedRun(const ByteWriter& block, EWant want = EWant::kYes)
        : run(QvxFile({block, CreatorBlock({})})), table(*run.conduit.Conduit()) {
        // The tree is looked at after Read has returned, so the receiver must still hold it then.
        run.conduit.KeepHandles(true);
        run.conduit.SetAnswer("WantExif", want == EWant::kYes ? 1 : 0);
        if (want == EWant::kNoEntry) {
            table.WantExif = nullptr;
            run.state.table = &table;
        }
    }
    // Without a PutExtendedInfo call this records a failure and returns a zeroed record, so the
    // caller's comparisons still run instead of dereferencing null.
    SExtendedInfo Info() const {
        const SConduitCall* call = run.conduit.Find("PutExtendedInfo");
        EXPECT_NE(call, nullptr);
        return call ? call->As<SExtendedInfo>() : SExtendedInfo{};
    }
    // The head handle PutExifData was given, 0 without the call.
    uint32_t Exif() const {
        const SConduitCall* call = run.conduit.Find("PutExifData");
        return call ? static_cast<uint32_t>(call->values.at(0)) : 0;
    }

    // Must stay declared before `table`, whose initializer copies the table out of run.conduit:
    // members are built in the order of their declarations.
    CReaderRun run;
    SConduit table;
};

TEST(ExtendedData, TheSummaryAndTheExifTreeByField) {
    const std::vector<uint8_t> exif = ExifData("Maker", 6);
    struct SCase {
        const char* name;
        ByteWriter block;
        EWant want;
        // -1 is what the summary holds when the block has no key-0 field.
        int16_t key0;
        // Says that an EXIF field was met, not that it could be read: it is 1 for an empty field,
        // for data without a preamble and for data the receiver does not want.
        uint8_t exifPresent;
        // Whether PutExifData is expected, which takes a field that is wanted and can be parsed. A
        // field that cannot be parsed is no error: Read still returns ERR_NONE.
        bool parsed;
    } cases[] = {
        {"no fields", ExtendedDataBlock({}), EWant::kYes, -1, 0, false},
        {"only key 0 holding 5", ExtendedDataBlock({ValueField(5)}), EWant::kYes, 5, 0, false},
        {"a negative key-0 value", ExtendedDataBlock({ValueField(-2)}), EWant::kYes, -2, 0, false},
        {"other keys moved over",
         ExtendedDataBlock({Field(9, Text("abcdefg")), Field(1, ByteWriter()), ValueField(7)}),
         EWant::kYes, 7, 0, false},
        {"EXIF data not wanted", ExtendedDataBlock({ExifField(exif), ValueField(1)}), EWant::kNo, 1,
         1, false},
        {"an empty EXIF field", ExtendedDataBlock({ExifField({})}), EWant::kYes, -1, 1, false},
        {"EXIF data without a preamble", ExtendedDataBlock({ExifField({1, 2, 3, 4, 5, 6, 7, 8})}),
         EWant::kYes, -1, 1, false},
        {"EXIF data wanted", ExtendedDataBlock({ValueField(3), ExifField(exif)}), EWant::kYes, 3, 1,
         true},
        {"a receiver without WantExif", ExtendedDataBlock({ExifField(exif)}), EWant::kNoEntry, -1,
         1, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SExtendedRun extended(c.block, c.want);
        ASSERT_EQ(extended.run.Read(), ERR_NONE);
        SExtendedInfo info = extended.Info();
        // The records are packed: a unary plus copies each field out before
        // the comparison binds a reference to it.
        EXPECT_EQ(+info.size, 7u);
        EXPECT_EQ(+info.key0Value, c.key0);
        EXPECT_EQ(+info.exifPresent, c.exifPresent);
        EXPECT_EQ(extended.run.conduit.Count("PutExifData"), c.parsed ? 1u : 0u);
        // Exif() gives 0 without the call, so the record is looked up only for the cases that
        // parse.
        if (c.parsed) {
            SExifImage image = Record<SExifImage>(extended.Exif());
            // The value keeps the zero that ends the text: 5 letters and the zero make 6 bytes.
            // The explicit length keeps std::string from stopping at that zero.
            EXPECT_EQ(gwqvx::testing::ValueText(image.make), std::string("Maker\0", 6));
            EXPECT_EQ(image.orientation.value[0], 6u);
        }
        EXPECT_EQ(extended.run.conduit.Count("PutCreatorInfo"), 1u) << "the block's end is found";
    }
}

TEST(ExtendedData, QueryThenSummaryThenTree) {
    SExtendedRun extended(ExtendedDataBlock({ExifField(ExifData("A", 1))}));
    ASSERT_EQ(extended.run.Read(), ERR_NONE);
    std::vector<std::string> names = extended.run.conduit.Names();
    std::vector<std::string> wanted = {"WantExif", "PutExtendedInfo", "PutExifData"};
    // std::search looks for the three names side by side, so another receiver call between them
    // fails the test just as a changed order does.
    EXPECT_NE(std::search(names.begin(), names.end(), wanted.begin(), wanted.end()), names.end());
}

// A later EXIF field's tree replaces an earlier one, which is released.
TEST(ExtendedData, TheLastExifFieldWins) {
    // Declared before the run and so destroyed after it, once the run has let go of what it holds.
    CLeakCheck leaks;
    SExtendedRun extended(ExtendedDataBlock(
        {ExifField(ExifData("First", 1)), ExifField({}), ExifField(ExifData("Second", 8))}));
    ASSERT_EQ(extended.run.Read(), ERR_NONE);
    // Three EXIF fields lead to a single call. Orientation 8 rather than 1 then shows that the
    // tree comes from the last of them.
    ASSERT_EQ(extended.run.conduit.Count("PutExifData"), 1u);
    SExifImage image = Record<SExifImage>(extended.Exif());
    EXPECT_EQ(image.orientation.value[0], 8u);
}

// Fields that do not add up to the block, and data past the end of the
// file, fail without leaking; EXIF data past the end is not allocated.
TEST(ExtendedData, MalformedFieldsAreRefused) {
    // A field header takes 10 bytes (magic 4, key 2, length 4), so a key-0 field with its 2-byte
    // value takes 12, and a block length of 11 ends one byte too early.
    struct SCase {
        const char* name;
        ByteWriter block;
        KelvorErrorCode result;
    } cases[] = {
        {"a wrong field magic", Block(10, ByteWriter().Text("~FX").U8(0).U16(0).U32(2).U16(1)),
         ERR_READ},
        {"a key-0 field stated as 4 bytes",
         ExtendedDataBlock({FieldWithLength(0, 4, ByteWriter().U16(1).U16(2)), ValueField(2)}),
         ERR_READ},
        {"fields longer than the block", BlockWithLength(10, 11, ValueField(1)), ERR_READ},
        {"EXIF data of 4 GiB", ExtendedDataBlock({FieldWithLength(3, 0xFFFFFFF0u, Text("Exif"))}),
         ERR_READ},
        {"an EXIF field after a parsed one fails",
         ExtendedDataBlock({ExifField(ExifData("A", 1)), FieldWithLength(3, 100000, Text("x"))}),
         ERR_READ},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SExtendedRun extended(c.block);
        // Reset only after the run is built, so that the test's own file and tables do not count
        // towards the peak.
        gwqvx::testing::ResetPeakGlobalBytes();
        uint64_t before = gwqvx::testing::LiveGlobalBytes();
        EXPECT_EQ(extended.run.Read(), c.result);
        // A buffer sized by the stated length would break this bound, at 100000 bytes as well as
        // at 4 GiB.
        EXPECT_LT(gwqvx::testing::PeakGlobalBytes() - before, 65536u);
        // The last case fails after one field has been parsed: no summary is sent for part of a
        // block, and the leak check covers the tree made before the failure.
        EXPECT_EQ(extended.run.conduit.Count("PutExtendedInfo"), 0u);
    }
}

// The tree is the receiver's once PutExifData is called; when the summary
// is refused, or PutExifData is missing, the reader releases it.
TEST(ExtendedData, TheTreeIsReleasedWhenItCannotBeHandedOn) {
    const ByteWriter block = ExtendedDataBlock({ExifField(ExifData("Maker", 3))});
    struct SCase {
        const char* name;
        const char* failing; // the operation answering 555, or null
        void (*remove)(SConduit&);
        KelvorErrorCode result;
        // A refused call still counts: when the tree is refused, PutExifData is recorded once. A
        // refused summary ends the read before PutExifData has its turn.
        size_t exifCalls;
    } cases[] = {
        {"the summary refused", "PutExtendedInfo", [](SConduit&) {}, 555, 0},
        {"the tree refused", "PutExifData", [](SConduit&) {}, 555, 1},
        {"no PutExifData", nullptr, [](SConduit& t) { t.PutExifData = nullptr; }, ERR_BAD_PARAMETER,
         0},
        {"no PutExtendedInfo", nullptr, [](SConduit& t) { t.PutExtendedInfo = nullptr; },
         ERR_BAD_PARAMETER, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SExtendedRun extended(block);
        if (c.failing) {
            extended.run.conduit.SetCode(c.failing, 555);
        }
        c.remove(extended.table);
        // Done for every case; where `remove` changes nothing, the copy equals the receiver's own
        // table.
        extended.run.state.table = &extended.table;
        EXPECT_EQ(extended.run.Read(), c.result);
        EXPECT_EQ(extended.run.conduit.Count("PutExifData"), c.exifCalls);
    }
}

TEST(ExtendedData, EachFieldReportsProgressAndCanBeStopped) {
    const ByteWriter block =
        ExtendedDataBlock({ValueField(1), Field(8, Text("xyz")), ValueField(2)});
    SExtendedRun extended(block);
    extended.run.ReportProgress();
    ASSERT_EQ(extended.run.Read(), ERR_NONE);
    // QvxFile() without blocks ends where the first block would begin, so adding the block's size
    // gives the offset just past its last field.
    const size_t fieldsEnd = QvxFile().Size() + block.Size();
    const std::vector<SProgressCall>& calls = extended.run.progress;
    const uint32_t length = static_cast<uint32_t>(extended.run.file.Bytes().size());
    EXPECT_NE(std::find(calls.begin(), calls.end(), SProgressCall{uint32_t(fieldsEnd), length}),
              calls.end());

    CLeakCheck leaks;
    SExtendedRun stopped(ExtendedDataBlock({ExifField(ExifData("A", 1)), ValueField(2)}));
    // 10 bytes of block header and 10 of field header come before the EXIF data, so this is the
    // offset between the two fields.
    const size_t exifEnd = QvxFile().Size() + 10 + 10 + ExifData("A", 1).size();
    // A nonzero answer stops the read. Here that happens with the EXIF field done and the value
    // field still to come, so whatever the first field left behind must be released without
    // PutExifData being reached.
    stopped.run.ReportProgress(
        [&](size_t, uint32_t current, uint32_t) { return current == exifEnd ? 1 : 0; });
    EXPECT_EQ(stopped.run.Read(), ERR_CANCELLED);
}

} // namespace
