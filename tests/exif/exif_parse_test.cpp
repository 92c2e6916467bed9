// The EXIF parser on fields built in the test: the tree of a standard field
// in both byte orders, the byte-order decision, fields that yield nothing,
// and how chains of directories are walked.

#include "exif_fixture.h"
#include "support/work_bound.h"

namespace gwqvx::testing {
namespace {

// One run of the standard-tree test. Both flags go into SStandardField, while the thumbnail size
// keeps its default of 5000, which the IFD1 checks rely on.
struct SStandardCase {
    bool bigEndian;
    bool lengthFirst;
};

class ExifStandardTest : public ExifTest, public ::testing::WithParamInterface<SStandardCase> {};

// Follows the handles from the head through each sub-directory and then to IFD1. The expected
// numbers are the same in all four cases, so a value left in the field's byte order would fail the
// big-endian runs.
TEST_P(ExifStandardTest, BuildsTheWholeTree) {
    SStandardField options;
    options.bigEndian = GetParam().bigEndian;
    options.lengthFirst = GetParam().lengthFirst;
    std::vector<uint8_t> field = StandardField(options);
    uint32_t head = Parse(field);
    ASSERT_NE(head, 0u);

    SExifImage ifd0 = Record<SExifImage>(head);
    EXPECT_EQ(ifd0.make.present, 1u);
    // The count includes the terminating NUL: six letters plus one.
    EXPECT_EQ(ifd0.make.count, 7u);
    EXPECT_EQ(ValueText(ifd0.make), std::string("Camera\0", 7));
    EXPECT_EQ(ifd0.orientation.present, 1u);
    EXPECT_EQ(ifd0.orientation.value[0], 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ifd0.dateTime.value), 20),
              std::string("2024:05:06 07:08:09\0", 20));
    EXPECT_EQ(ifd0.thumbnail.present, 0u);

    SExifPhoto photo = Record<SExifPhoto>(ifd0.photo);
    // StandardField gives a next link to IFD0 alone.
    EXPECT_EQ(photo.next, 0u);
    EXPECT_EQ(photo.exposureTime.present, 1u);
    EXPECT_EQ(photo.exposureTime.value[0].numerator, 1u);
    EXPECT_EQ(photo.exposureTime.value[0].denominator, 60u);
    EXPECT_EQ(photo.fNumber.value[0].numerator, 28u);
    ASSERT_EQ(photo.isoSpeedRatings.count, 1u);
    // A SHORT of 100 is stored low byte first in the block, whichever order the field used.
    EXPECT_EQ(BlockBytes(photo.isoSpeedRatings.block), (std::vector<uint8_t>{100, 0}));

    SExifInterop interop = Record<SExifInterop>(photo.interop);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(interop.interoperabilityIndex.value), 4),
              std::string("R98\0", 4));

    // StandardField writes the maker note as type 7 bytes, not as a directory. The record then
    // reports tag1 as present with value 0, carries the raw bytes in data and has no generic
    // entries.
    SExifMakerNote note = Record<SExifMakerNote>(photo.makerNote);
    EXPECT_EQ(note.tag1.present, 1u);
    EXPECT_EQ(note.tag1.value[0], 0u);
    EXPECT_EQ(note.data.present, 1u);
    EXPECT_EQ(note.data.count, 100u);
    EXPECT_EQ(BlockBytes(note.data.block), MakerNoteBytes());
    EXPECT_EQ(note.entries, 0u);

    SExifGps gps = Record<SExifGps>(ifd0.gps);
    EXPECT_EQ(gps.latitudeRef.present, 1u);
    EXPECT_EQ(gps.latitudeRef.value[0], 'N');
    EXPECT_EQ(gps.latitudeRef.value[1], 0);
    EXPECT_EQ(gps.latitude.present, 1u);
    // Rationals keep the stored pair: 4910/100 is not reduced to 491/10.
    EXPECT_EQ(gps.latitude.value[2].numerator, 4910u);
    EXPECT_EQ(gps.latitude.value[2].denominator, 100u);

    SExifImage ifd1 = Record<SExifImage>(ifd0.next);
    EXPECT_EQ(ifd1.next, 0u);
    EXPECT_EQ(ifd1.photo, 0u);
    EXPECT_EQ(ifd1.thumbnail.present, 1u);
    // Tag 0x0201 holds an offset in the field, but the record must give the thumbnail's byte count
    // here, even when the length tag 0x0202 comes first.
    EXPECT_EQ(ifd1.thumbnail.countOrOffset, 5000u);
    EXPECT_EQ(BlockBytes(ifd1.thumbnail.block), Thumbnail(5000));
    EXPECT_EQ(ifd1.thumbnailLength.value[0], 5000u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrderAndTagOrder, ExifStandardTest,
                         ::testing::Values(SStandardCase{false, false}, SStandardCase{false, true},
                                           SStandardCase{true, false}, SStandardCase{true, true}));

// The bytes after the preamble decide the byte order: big-endian only for
// "MM" followed by 0x00 0x2A.
struct SOrderCase {
    const char* name;
    uint8_t mark[4];
    // The order the blob is written in, independent of the mark put over it afterwards.
    bool structureBigEndian;
    bool found;
};

// Rows two to five show that anything but the exact big-endian mark is read as little-endian, even
// an unknown one. In the last row the offset bytes 00 00 00 08 are therefore read the wrong way
// round and point far past the field.
const SOrderCase kOrderCases[] = {
    {"MM_42", {'M', 'M', 0x00, 0x2A}, true, true},
    {"II_42", {'I', 'I', 0x2A, 0x00}, false, true},
    {"MM_little_endian_42", {'M', 'M', 0x2A, 0x00}, false, true},
    {"II_wrong_42", {'I', 'I', 0x2B, 0x00}, false, true},
    {"unknown_mark", {'X', 'Y', 0x2A, 0x00}, false, true},
    {"MM_wrong_42", {'M', 'M', 0x00, 0x2B}, true, false}, // IFD0 at 0x08000000
};

TEST_F(ExifTest, ByteOrderDecision) {
    for (const SOrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        CExifBlob blob(c.structureBigEndian);
        int ifd0 = blob.Directory();
        blob.Ascii(ifd0, 0x010F, "Maker");
        blob.Shorts(ifd0, 0x0112, {3});
        std::vector<uint8_t> field = blob.Build();
        // Replaces just the four mark bytes after the six-byte preamble; the IFD0 offset at bytes
        // 10 to 13 stays as built.
        std::copy(c.mark, c.mark + 4, field.begin() + 6);
        uint32_t head = Parse(field);
        if (!c.found) {
            EXPECT_EQ(head, 0u);
            continue;
        }
        SExifImage image = Record<SExifImage>(head);
        EXPECT_EQ(ValueText(image.make), std::string("Maker\0", 6));
        EXPECT_EQ(image.orientation.value[0], 3u);
    }
}

// Yielding nothing is not an error: Parse also expects ERR_NONE for each of these fields.
TEST_F(ExifTest, FieldsThatYieldNothing) {
    std::vector<uint8_t> standard = StandardField();
    std::vector<uint8_t> badPreamble = standard;
    badPreamble[5] = 0xFF;
    std::vector<uint8_t> ifd0Zero = standard;
    std::fill(ifd0Zero.begin() + 10, ifd0Zero.begin() + 14, 0);
    std::vector<uint8_t> ifd0PastEnd = standard;
    // 0xFFFFFFFF in either byte order, so a 32-bit sum of this offset and a base would wrap round
    // to a small number.
    std::fill(ifd0PastEnd.begin() + 10, ifd0PastEnd.begin() + 14, 0xFF);
    // The ten-byte prefix ends right after the mark, before the IFD0 offset.
    const std::vector<uint8_t> fields[] = {
        badPreamble, ifd0Zero, ifd0PastEnd, {standard.begin(), standard.begin() + 10}, {}};
    for (const std::vector<uint8_t>& field : fields) {
        SCOPED_TRACE(field.size());
        EXPECT_EQ(Parse(field), 0u);
    }

    KmmAccessor output = KMM_NULL;
    EXPECT_EQ(KelvorErrorCode(ParseExif(KMM_NULL, output)), ERR_NONE);
    EXPECT_TRUE(output == KMM_NULL);
}

// IFD0 is empty but its next link still counts, so the head is the record of IFD1.
TEST_F(ExifTest, DirectoryWithoutEntriesGetsNoRecord) {
    CExifBlob blob(false);
    int ifd0 = blob.Directory();
    int ifd1 = blob.Directory();
    blob.Next(ifd0, ifd1);
    blob.Shorts(ifd1, 0x0112, {8});
    uint32_t head = Parse(blob.Build());
    SExifImage image = Record<SExifImage>(head);
    EXPECT_EQ(image.orientation.value[0], 8u);
    EXPECT_EQ(image.next, 0u);
}

// Each directory of the chain holds Orientation = its index.
std::vector<uint8_t> Chain(int length, int lastLinksTo) {
    CExifBlob blob(true);
    for (int i = 0; i < length; ++i) {
        int dir = blob.Directory();
        blob.Shorts(dir, 0x0112, {uint16_t(i)});
        if (i > 0) {
            // Links by loop index, which relies on a new blob numbering its directories from 0.
            blob.Next(i - 1, i);
        }
    }
    // A negative value leaves the chain open; Chain(3, 1) gives 0 -> 1 -> 2 -> 1.
    if (lastLinksTo >= 0) {
        blob.Next(length - 1, lastLinksTo);
    }
    return blob.Build();
}

// A third record replaces the second as the head's successor (the head keeps
// two records at most); a link back to a walked directory ends the chain.
TEST_F(ExifTest, ChainKeepsHeadAndLastAndEndsOnCycles) {
    struct SCase {
        int length;
        int lastLinksTo;
        uint16_t successor;
    };
    // With {3, 1, 2}, directory 2 replaces directory 1 as successor and its link back to 1 adds
    // nothing. A replaced record can't be reached from the head, so if it stayed alive the
    // fixture's block count would show it.
    const SCase cases[] = {{1, 0, 0}, {2, 0, 1}, {3, 1, 2}, {5, -1, 4}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.length);
        uint32_t head = Parse(Chain(c.length, c.lastLinksTo));
        SExifImage image = Record<SExifImage>(head);
        EXPECT_EQ(image.orientation.value[0], 0u);
        // A directory linking to itself must not become its own successor.
        if (c.length == 1) {
            EXPECT_EQ(image.next, 0u);
            continue;
        }
        SExifImage second = Record<SExifImage>(image.next);
        EXPECT_EQ(second.orientation.value[0], c.successor);
        EXPECT_EQ(second.next, 0u);
    }
}

// Walking the chain again from each directory would make about 1000 * 1001 / 2 = 500500 records,
// far over the bound.
TEST_F(ExifTest, ThousandDirectoryChainFinishesQuickly) {
    std::vector<uint8_t> field = Chain(1000, -1);
    gwqvx::testing::CWorkBound work;
    uint32_t head = Parse(field);
    // One record per directory: the chain is walked once.
    EXPECT_LT(work.Allocations(), 2000u);
    SExifImage image = Record<SExifImage>(head);
    EXPECT_EQ(Record<SExifImage>(image.next).orientation.value[0], 999u);
}

// Sub-directories whose links lead back: the EXIF directory to itself, the
// GPS directory to IFD0 (read there as a GPS directory).
TEST_F(ExifTest, SubDirectoryCyclesEnd) {
    CExifBlob blob(false);
    int ifd0 = blob.Directory();
    int photo = blob.Directory();
    int gps = blob.Directory();
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Pointer(ifd0, 0x8825, gps);
    blob.Rationals(photo, 0x829A, {{1, 8}});
    blob.Next(photo, photo);
    blob.Bytes(gps, 0x0001, 2, {'S', 0});
    // IFD0 was already walked as an image directory, yet it is read once more here under another
    // record type. It has no next link of its own, so this chain stops there.
    blob.Next(gps, ifd0);
    uint32_t head = Parse(blob.Build());
    SExifImage image = Record<SExifImage>(head);
    SExifPhoto first = Record<SExifPhoto>(image.photo);
    EXPECT_EQ(first.exposureTime.value[0].denominator, 8u);
    EXPECT_EQ(first.next, 0u);
    SExifGps gpsRecord = Record<SExifGps>(image.gps);
    EXPECT_EQ(gpsRecord.latitudeRef.value[0], 'S');
    EXPECT_NE(gpsRecord.next, 0u); // IFD0, as a GPS directory
}

TEST_F(ExifTest, CutDirectoryKeepsTheEntriesInside) {
    CExifBlob blob(false);
    int ifd0 = blob.Directory();
    blob.Shorts(ifd0, 0x0112, {5});
    blob.Shorts(ifd0, 0x0128, {2});
    blob.Shorts(ifd0, 0x0103, {6});
    std::vector<uint8_t> field = blob.Build();
    // The entry count follows the 6-byte preamble and 8-byte header; FF FF reads the same in both
    // orders.
    field[14] = 0xFF; // 65535 entries
    field[15] = 0xFF;
    // Keeps 47 bytes: the third 12-byte entry starts at 40 and loses its last five. The first two
    // hold their SHORT values inside the entry, so the cut costs them nothing.
    field.resize(6 + 8 + 2 + 12 * 2 + 7); // 7 bytes into the third entry
    SExifImage image = Record<SExifImage>(Parse(field));
    EXPECT_EQ(image.orientation.value[0], 5u);
    EXPECT_EQ(image.resolutionUnit.value[0], 2u);
    EXPECT_EQ(image.compression.present, 0u);
}

// Every prefix and every single-byte change of a small full field parses to
// an answer without reading outside and without leaking.
TEST_F(ExifTest, PrefixAndByteFlipSweep) {
    SStandardField options;
    // A small thumbnail keeps the sweep short, as each byte of the field costs about four parses.
    options.thumbnail = 40;
    for (bool bigEndian : {false, true}) {
        options.bigEndian = bigEndian;
        const std::vector<uint8_t> field = StandardField(options);
        for (size_t length = 0; length < field.size(); ++length) {
            ParseAndRelease({field.begin(), field.begin() + std::ptrdiff_t(length)});
        }
        for (size_t i = 0; i < field.size(); ++i) {
            // Inverts all bits, clears them, or sets just the top one, which makes counts and
            // offsets huge when it hits their high byte.
            for (uint8_t value : {uint8_t(field[i] ^ 0xFF), uint8_t(0), uint8_t(0x80)}) {
                std::vector<uint8_t> changed = field;
                changed[i] = value;
                ParseAndRelease(changed);
            }
        }
    }
}

// A failed allocation must not surface as an error either: ParseAndRelease expects ERR_NONE on
// each run.
TEST_F(ExifTest, AllocationFailureSweep) {
    const std::vector<uint8_t> field = StandardField();
    uint64_t before = GlobalAllocCalls();
    ParseAndRelease(field);
    // An undisturbed run tells how many allocations there are to fail; the check below keeps the
    // loop from passing with next to nothing tested.
    uint64_t calls = GlobalAllocCalls() - before;
    ASSERT_GT(calls, 10u);
    for (uint64_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        size_t live = LiveGlobalBlocks();
        FailNthGlobalAlloc(n);
        ParseAndRelease(field);
        // Disarms the failure before the next round, in case the run ended before reaching
        // allocation n.
        FailNthGlobalAlloc(0);
        // Compared in each round, so that a leak is reported with the n that caused it and not
        // just as a total at the end.
        EXPECT_EQ(LiveGlobalBlocks(), live);
    }
}

} // namespace
} // namespace gwqvx::testing
