// The version-3 reader's top level, block loop and descriptive blocks: the
// image attributes, which blocks are read or skipped, the end of the loop,
// progress, the creator, palette, extended data and block 11.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "attributes_fixture.h"
#include "support/leak_check.h"
#include "support/reader_run.h"
#include "support/v3_blocks.h"

namespace {

using namespace qvxtest;

// Feeds the version-3 reader small files built in memory and checks its result code, the calls the
// receiver got, in order, and the progress reports. A good read delivers the image attributes,
// then whatever blocks are wanted, and closes with the format information, so a test can tell from
// that last call whether the read went through. Queries answer no unless a test sets them, which
// is why palette tests must first say yes to WantLayers. Val passes a field on by value, so that
// the test macros, which bind references, never refer into a record directly.
template <class T> T Val(T value) {
    return value;
}
using Names = std::vector<std::string>;

TEST(V3Reader, AttributesAndFormatInformation) {
    SAttributesFields fields = DistinctAttributes();
    fields.compression = 2;
    fields.extraBytes = 5;
    CReaderRun run(V3File({}, fields));
    ASSERT_EQ(run.Read(), ERR_NONE);
    // WantThumbnail is asked right after the attributes, even in a file with no further blocks.
    EXPECT_EQ(run.conduit.Names(), (Names{"PutImageAttributes", "WantThumbnail", "PutFormatInfo"}));
    const SImageAttributes expected =
        DistinctAttributesRecord(uint32_t(run.file.Bytes().size()), 1);
    const SImageAttributes got = run.conduit.Find("PutImageAttributes")->As<SImageAttributes>();
    // Compares every byte of the record, including any the reader leaves unset.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
    const SFormatInfo info = run.conduit.Find("PutFormatInfo")->As<SFormatInfo>();
    EXPECT_EQ(Val(info.size), 640u);
    EXPECT_EQ(Val(info.compression), 8u);
    EXPECT_EQ(Val(info.majorVersion), 3u);
}

TEST(V3Reader, CompressionCodesMapAsInTheLaterVersions) {
    // Indexed by the code in the file: 0 gives 1, 1 gives 7 and 2 gives 8. Code 3 has no entry and
    // leaves the loop body before the lookup; it is refused before the attributes are delivered.
    const uint32_t mapped[] = {1, 7, 8};
    for (uint16_t code = 0; code <= 3; ++code) {
        SCOPED_TRACE(code);
        SAttributesFields fields;
        fields.compression = code;
        CReaderRun run(V3File({}, fields));
        if (code == 3) {
            EXPECT_EQ(run.Read(), ERR_BAD_PARAMETER);
            EXPECT_EQ(run.conduit.Count("PutImageAttributes"), 0u);
            continue;
        }
        ASSERT_EQ(run.Read(), ERR_NONE);
        EXPECT_EQ(Val(run.conduit.Find("PutFormatInfo")->As<SFormatInfo>().compression),
                  mapped[code]);
    }
}

TEST(V3Reader, ABadFirstBlockIsRefused) {
    // The 38 bytes of a sound attributes block. One case cuts them to 37, another claims 100 while
    // only these follow.
    const ByteWriter attributes = AttributeFields({});
    struct SCase {
        const char* name;
        ByteWriter first;
        // The id is judged before the lengths: a block 1 whose lengths are far past the end gives
        // ERR_BAD_FILE, whereas a block 0 that is too long for the file gives ERR_READ.
        KelvorErrorCode expected;
    } cases[] = {
        {"not block 0", V3CreatorBlock({}), ERR_BAD_FILE},
        {"not block 0, leading data past the end", BlockHeaderV3(1, 0x7FFFFFFF, 0x7FFFFFFF),
         ERR_BAD_FILE},
        {"leading data of 37 bytes", BlockV3(0, ByteWriter(attributes.Prefix(37))), ERR_BAD_FILE},
        {"leading data past the end", BlockHeaderV3(0, 100, 100).Append(attributes), ERR_READ},
        {"wrong magic", ByteWriter().Text("~BX").U8(0).U16(0).U32(38).U32(38).Append(attributes),
         ERR_READ},
        {"nothing after the header", ByteWriter(), ERR_READ},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        // Built from the bare file header, because V3File would put a sound attributes block in
        // front.
        CReaderRun run(Header(3, 0).Append(c.first));
        EXPECT_EQ(run.Read(), c.expected);
        EXPECT_FALSE(run.file.IsOpen());
        EXPECT_TRUE(run.conduit.Calls().empty());
    }
}

// A version-3 block header takes 14 bytes, so a shorter tail cannot hold a block and is ignored. A
// 10-byte header therefore ends the read well, while 14 zero bytes are taken for a header and fail
// on the magic.
TEST(V3Reader, LoopEndsWhenFewerThan14BytesRemain) {
    struct SCase {
        const char* name;
        ByteWriter tail;
        KelvorErrorCode expected;
    } cases[] = {
        {"nothing", ByteWriter(), ERR_NONE},
        {"13 bytes", ByteWriter().Zeros(13), ERR_NONE},
        {"14 zero bytes", ByteWriter().Zeros(14), ERR_READ},
        {"a header of 10 bytes", BlockHeader(1, 0), ERR_NONE},
        {"a skipped block reaching past the end", BlockHeaderV3(99, 0, 1000).Zeros(20), ERR_READ},
        {"a skipped block ending exactly at the end", BlockV3(99, ByteWriter().Zeros(20)),
         ERR_NONE},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CReaderRun run(V3File({c.tail}));
        EXPECT_EQ(run.Read(), c.expected);
        // The format information is sent once after a good loop and not at all after a failed one.
        EXPECT_EQ(run.conduit.Count("PutFormatInfo"), c.expected == ERR_NONE ? 1u : 0u);
    }
}

TEST(V3Reader, DeclinedBlocksAreSkippedByTheirBodyLength) {
    // Every query answers no: the palette, layers, selection and composite
    // image are skipped, and so are ids no block reader knows.
    const ByteWriter body = ByteWriter().Zeros(9);
    // Ids 1, 10 and 11 are missing here because they are read without a query, and 7 because an
    // alpha bank's leading data is read even when its channels are declined. A second block 0 is
    // skipped like an unknown one.
    for (uint16_t id : {0, 2, 3, 4, 5, 6, 8, 9, 12, 13, 99, 0xFFFF}) {
        SCOPED_TRACE(id);
        // The second length in a header counts the leading data too, 4 + 9 = 13 here. Adding the
        // leading length once more would overshoot the next block. The empty block checks that a
        // length of 0 is accepted.
        const ByteWriter file = V3File({BlockV3(id, ByteWriter().U32(1), body), BlockV3(id, {}),
                                        V3CreatorBlock({CreatorNumber(1, 42)})});
        CReaderRun run(file);
        run.ReportProgress();
        ASSERT_EQ(run.Read(), ERR_NONE);
        const SConduitCall* creator = run.conduit.Find("PutCreatorInfo");
        ASSERT_NE(creator, nullptr);
        EXPECT_EQ(Val(creator->As<SCreatorInfo>().number1), 42u);
        // 88 bytes up to the end of the attributes, then a header of 14, 4 bytes of leading data
        // and 9 of body: 115.
        const uint32_t afterFirst = uint32_t(36 + 14 + 38 + 14 + 4 + 9);
        const uint32_t length = uint32_t(file.Size());
        ASSERT_GE(run.progress.size(), 4u);
        EXPECT_EQ(run.progress[3], (SProgressCall{afterFirst, length}))
            << "progress after the skip; none for the empty block";
        EXPECT_EQ(run.progress[4].current, afterFirst + 14 + 14 + 10 + 4)
            << "the creator's field follows";
    }
}

TEST(V3Reader, LeadingDataIsReadInPiecesWithProgressAndCanBeCancelled) {
    SLayerFields layer;
    // Large enough for three pieces of at most 102400 bytes: two full ones and a last one of
    // 250375 - 204800 = 45575.
    layer.extraChunkBytes = 250000; // 250375 bytes of leading data
    SAttributesFields attributes;
    const ByteWriter file = V3File({V3LayerBank({layer}, 0)}, attributes);
    // 116: the file header, the attributes block and the headers of the bank and the layer.
    const uint32_t start = 36 + 14 + 38 + 14 + 14; // where the layer's leading data begins
    const uint32_t length = uint32_t(file.Size());
    {
        CReaderRun run(file);
        run.conduit.SetAnswer("WantLayers", 1);
        run.ReportProgress();
        ASSERT_EQ(run.Read(), ERR_NONE);
        // The layer has no channels, so the file ends with its leading data: 116 + 250375 is the
        // file's length, and the last two reports show the same position.
        EXPECT_EQ(run.progress, (std::vector<SProgressCall>{{0, 100},
                                                            {0, 100},
                                                            {36 + 14 + 38, length},
                                                            {start + 102400, length},
                                                            {start + 204800, length},
                                                            {start + 250375, length},
                                                            {length, length}}));
    }
    CLeakCheck leaks;
    CReaderRun run(file);
    run.conduit.SetAnswer("WantLayers", 1);
    // Stops among the reports on the leading data, while the layer is still incomplete. It must
    // not be delivered, and its partly filled memory must be freed.
    run.ReportProgress([](size_t call, uint32_t, uint32_t) { return call == 4 ? 1 : 0; });
    EXPECT_EQ(run.Read(), ERR_CANCELLED);
    EXPECT_EQ(run.conduit.Count("PutLayer"), 0u);
    EXPECT_FALSE(run.file.IsOpen());
}

TEST(V3Reader, CreatorExtendedDataAndBlock11) {
    // Each unknown field stands before a known one or at the end of its block, so a field skipped
    // by the wrong length would spoil what follows. Text 5 comes after key 9, and key 0 after key
    // 3.
    const ByteWriter file =
        V3File({V3CreatorBlock({CreatorText(0, "painter"), CreatorNumber(2, 7),
                                Field(9, Text("skipped")), CreatorText(5, "notes")}),
                V3ExtendedBlock({Field(3, Text("not EXIF here")), Field(0, ByteWriter().U16(5)),
                                 Field(8, Text("xyz"))}),
                V3Block11(0xBEEF, 10, {1, 2, 3, 4, 5, 0xFFFFFFFF})});
    CReaderRun run(file);
    // Answering yes makes sure that the missing EXIF delivery is not just a declined one.
    run.conduit.SetAnswer("WantExif", 1);
    ASSERT_EQ(run.Read(), ERR_NONE);
    EXPECT_EQ(run.conduit.Names(), (Names{"PutImageAttributes", "WantThumbnail", "PutCreatorInfo",
                                          "PutExtendedInfo", "PutFormatInfo"}))
        << "no WantExif and no PutExifData";
    const SCreatorInfo creator = run.conduit.Find("PutCreatorInfo")->As<SCreatorInfo>();
    EXPECT_STREQ(creator.text0, "painter");
    EXPECT_EQ(Val(creator.number2), 7u);
    EXPECT_STREQ(creator.text5, "notes");
    const SExtendedInfo extended = run.conduit.Find("PutExtendedInfo")->As<SExtendedInfo>();
    EXPECT_EQ(Val(extended.size), 7u);
    EXPECT_EQ(Val(extended.key0Value), 5);
    EXPECT_EQ(Val(extended.exifPresent), 0);
    const SFormatInfo info = run.conduit.Find("PutFormatInfo")->As<SFormatInfo>();
    const uint16_t value = info.block11Short;
    EXPECT_EQ(value, 0xBEEF);
    EXPECT_EQ(info.block11Data[0], 10);
    // The 513 bytes count up from 10 and wrap at 256, so the last one is 522 - 512 = 10 again.
    EXPECT_EQ(info.block11Data[512], uint8_t(10 + 512));
    std::vector<uint32_t> values(6);
    // Copied as bytes, six values of 4 each, which works whatever the field's alignment in the
    // record.
    std::memcpy(values.data(),
                reinterpret_cast<const uint8_t*>(&info) + offsetof(SFormatInfo, block11Longs), 24);
    EXPECT_EQ(values, (std::vector<uint32_t>{1, 2, 3, 4, 5, 0xFFFFFFFF}));
}

TEST(V3Reader, ExtendedDataWithoutKey0AndEmptyCreator) {
    CReaderRun run(V3File({V3ExtendedBlock({}), V3CreatorBlock({})}));
    ASSERT_EQ(run.Read(), ERR_NONE);
    // -1 marks an absent key 0, which a stored value of 0 could not do.
    EXPECT_EQ(Val(run.conduit.Find("PutExtendedInfo")->As<SExtendedInfo>().key0Value), -1);
    SCreatorInfo empty;
    // Clears every byte, padding included, since the comparison below covers the whole record. An
    // empty creator block must give only the size, 2900, and zeros.
    std::memset(&empty, 0, sizeof empty);
    empty.size = 2900;
    const SCreatorInfo creator = run.conduit.Find("PutCreatorInfo")->As<SCreatorInfo>();
    EXPECT_EQ(std::memcmp(&creator, &empty, sizeof empty), 0);
}

TEST(V3Reader, PaletteEntriesAreDelivered) {
    std::vector<uint32_t> entries;
    for (uint32_t i = 0; i < 256; ++i) {
        // The entries use all four bytes: the last, 255 * 0x010203, is 0x010100FD, so a top byte
        // lost on the way would show.
        entries.push_back(i * 0x010203);
    }
    CReaderRun run(V3File({V3PaletteBlock(entries)}));
    run.conduit.SetAnswer("WantLayers", 1);
    run.conduit.KeepHandles(true);
    ASSERT_EQ(run.Read(), ERR_NONE);
    const SPaletteInfo palette = run.conduit.Find("PutPalette")->As<SPaletteInfo>();
    EXPECT_EQ(Val(palette.size), 12u);
    EXPECT_EQ(Val(palette.count), 256u);
    ASSERT_NE(HandleValue(palette.entries), 0u);
    // 256 entries of 4 bytes.
    ASSERT_EQ(GlobalSize(palette.entries), 1024u);
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(palette.entries));
    // The entries start 18 bytes into the block, after the header of 14 and the count of 4, and
    // must arrive exactly as they stand in the file.
    EXPECT_EQ(std::memcmp(bytes, ByteWriter(V3PaletteBlock(entries)).Data().data() + 18, 1024), 0);
    GlobalUnlock(palette.entries);
}

TEST(V3Reader, DamagedDescriptiveBlocksFailTheRead) {
    struct SCase {
        const char* name;
        ByteWriter block;
        // The creator case has its whole 14-byte field in the file but declares 12 bytes, so the
        // declared length has to stop the reader, not the end of the file. Block 11 needs 2 + 513
        // + 24 = 539 bytes and gets one less.
        KelvorErrorCode expected;
    } cases[] = {
        {"palette with 3 bytes of leading data", BlockV3(2, ByteWriter().Zeros(3)), ERR_BAD_FILE},
        {"palette entries past the end", BlockV3(2, ByteWriter().U32(1000)), ERR_READ},
        {"block 11 with 538 bytes", BlockV3(11, ByteWriter().Zeros(538)), ERR_BAD_FILE},
        {"creator fields longer than the leading data",
         BlockHeaderV3(1, 12, 12).Append(CreatorNumber(1, 5)), ERR_READ},
        {"extended data with a wrong field magic",
         BlockV3(10, ByteWriter().Text("~FX").U8(0).U16(0).U32(2).U16(5)), ERR_READ},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CReaderRun run(V3File({c.block}));
        // Without this the palette cases would be skipped instead of read.
        run.conduit.SetAnswer("WantLayers", 1);
        EXPECT_EQ(run.Read(), c.expected);
        EXPECT_EQ(run.conduit.Count("PutFormatInfo"), 0u);
    }
}

TEST(V3Reader, ReceiverFailuresEndTheRead) {
    // The extended block comes second, so its absence from the calls shows that the creator's
    // failure ended the loop.
    CReaderRun failing(V3File({V3CreatorBlock({}), V3ExtendedBlock({})}));
    failing.conduit.SetCode("PutCreatorInfo", ERR_CANCELLED);
    EXPECT_EQ(failing.Read(), ERR_CANCELLED);
    EXPECT_EQ(failing.conduit.Count("PutExtendedInfo"), 0u);

    CReaderRun attributes(V3File({V3CreatorBlock({})}));
    attributes.conduit.SetCode("PutImageAttributes", ERR_BAD_PARAMETER);
    EXPECT_EQ(attributes.Read(), ERR_NONE) << "its answer is ignored";

    // A missing palette entry fails while the entries are being handed over, a missing format
    // entry only at the end of the loop. Both give ERR_BAD_PARAMETER and must leave nothing
    // allocated.
    for (bool withoutFormatInfo : {true, false}) {
        CLeakCheck leaks;
        CReaderRun missing(V3File({V3PaletteBlock({1, 2})}));
        missing.conduit.SetAnswer("WantLayers", 1);
        SConduit table = *missing.conduit.Conduit();
        if (withoutFormatInfo) {
            table.PutFormatInfo = nullptr;
        } else {
            table.PutPalette = nullptr;
        }
        missing.state.table = &table;
        EXPECT_EQ(missing.Read(), ERR_BAD_PARAMETER);
    }
}

} // namespace
