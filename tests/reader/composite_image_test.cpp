// One stored composite: channels of every depth and compression decoded
// into the DIB the receiver gets, encoded streams through the host's
// decoder, and the sub-blocks and receivers the bank refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "support/work_bound.h"
#include "support/composite_blocks.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"
#include "support/stub_decoder.h"

namespace {

using namespace qvxtest;

using EBehaviour = CStubDecoder::EBehaviour;

// Reads `file` for the full composite with a receiver that keeps it.
KelvorErrorCode ReadForComposite(CReaderRun& run, VHostDecoder* decoder = nullptr) {
    // A yes to WantLayers is what makes the reader fetch the full composite. WantThumbnail is left
    // unanswered here, so tests using this helper do not go through the thumbnail offers.
    run.conduit.SetAnswer("WantLayers", 1);
    // The tests look into the delivered memory after Read has returned, so the receiver has to
    // hold on to the handles until then.
    run.conduit.KeepHandles(true);
    return run.Read(decoder);
}

// The delivery records two handles, the image in values[0] and the transparency plane in
// values[1]. This returns the first, or 0 when no composite was delivered.
HGLOBAL CompositeImage(const CReaderRun& run) {
    const SConduitCall* call = run.conduit.Find("PutCompositeWithAlpha");
    return call ? HandleFromValue(uint32_t(call->values.at(0))) : 0;
}

// Runs twelve files, four depths by three compression codes. The width of 37 leaves no depth with
// a row that ends on the four-byte boundary a DIB needs: 37 pixels take 5 bytes at 1 bit (padded
// to 8), 19 at 4 bits (20), 37 at 8 bits (40) and 111 at 24 bits (112). A decoder that forgets the
// padding therefore fails at every depth.
TEST(CompositeImage, ChannelsOfEveryDepthAndCodeGiveTheStoredPixels) {
    for (uint16_t depth : {1, 4, 8, 24}) {
        for (uint16_t code : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << depth << " bits, code " << code);
            CLeakCheck leaks;
            // The sum of depth and code is different in each of the twelve cases: 1 to 3, 4 to 6,
            // 8 to 10 and 24 to 26.
            SStoredComposite stored =
                PatternComposite(CompositeFields(37, 5, depth, code), depth + code, true);
            CReaderRun run(QvxFile({CompositeBankOf({stored}), CreatorBlock({})}));
            ASSERT_EQ(ReadForComposite(run), ERR_NONE);
            EXPECT_EQ(GlobalBytes(CompositeImage(run)), ExpectedDib(stored));
            EXPECT_EQ(GlobalBytes(HandleFromValue(
                          uint32_t(run.conduit.Find("PutCompositeWithAlpha")->values[1]))),
                      ExpectedPlane(37, 5, stored.alpha));
            EXPECT_EQ(run.conduit.Count("PutCreatorInfo"), 1u) << "the channels' end is found";
        }
    }
}

// Types 8 and 9 fill the image and the plane as 5 and 6 do; other types
// are not decoded.
TEST(CompositeImage, ChannelTypesPickTheirBitmap) {
    CLeakCheck leaks;
    SStoredComposite stored = PatternComposite({}, 3, true);
    std::vector<ByteWriter> channels;
    // Kinds count from 1 while the colour planes count from 0, so kind 1 carries colour[0] and
    // kind 3 carries colour[2].
    for (uint16_t kind = 1; kind <= 3; ++kind) {
        channels.push_back(ChannelSubBlock(8, kind, RawChannel(stored.colour[kind - 1])));
    }
    channels.push_back(ChannelSubBlock(9, 0, RawChannel(stored.alpha)));
    channels.push_back(ChannelSubBlock(7, 0, {})); // no data: nothing is read after it
    CReaderRun run(QvxFile({CompositeBank({stored.fields}, {ChannelCompositeBlockOf(channels)})}));
    ASSERT_EQ(ReadForComposite(run), ERR_NONE);
    EXPECT_EQ(GlobalBytes(CompositeImage(run)), ExpectedDib(stored));
}

TEST(CompositeImage, EncodedCompositesGoThroughTheHostsDecoder) {
    SStoredComposite picture = PatternComposite({}, 4, false);
    const std::vector<uint8_t> dib = ExpectedDib(picture);
    std::vector<uint8_t> notADib = dib;
    // Byte 14 is the low byte of the bit count in a DIB header, after the size, width and height
    // of four bytes each and the two-byte plane count.
    notADib[14] = 32; // 32 bits per pixel: not a depth handed out
    // The header stays intact and still describes the whole picture, so only a comparison of the
    // block's size with what the header implies can reveal the missing last byte.
    std::vector<uint8_t> cutDib(dib.begin(), dib.end() - 1);
    // Each row gives the stub's behaviour, the stream stored in the file and the code Read must
    // return. A missing decoder, a refusal or an unusable block gives ERR_BAD_FILE, while anything
    // thrown gives ERR_READ. The int row matters because an int derives from no exception class:
    // handlers for CKException and std::exception alone would let it escape from Read.
    struct SCase {
        const char* name;
        bool withDecoder;
        EBehaviour behaviour;
        std::vector<uint8_t> stream;
        KelvorErrorCode result;
    } cases[] = {
        {"a DIB back", true, EBehaviour::kCopy, dib, ERR_NONE},
        {"no decoder", false, EBehaviour::kCopy, dib, ERR_BAD_FILE},
        {"a refusal", true, EBehaviour::kRefuse, dib, ERR_BAD_FILE},
        {"a refusal that leaves a block", true, EBehaviour::kRefuseWithBlock, dib, ERR_BAD_FILE},
        {"no image", true, EBehaviour::kNoImage, dib, ERR_BAD_FILE},
        {"a block that is no DIB we hand out", true, EBehaviour::kCopy, notADib, ERR_BAD_FILE},
        {"a DIB cut short", true, EBehaviour::kCopy, cutDib, ERR_BAD_FILE},
        {"a block of one byte", true, EBehaviour::kCopy, {0}, ERR_BAD_FILE},
        {"a thrown CKException", true, EBehaviour::kThrowKelvor, dib, ERR_READ},
        {"a thrown std::exception", true, EBehaviour::kThrowStandard, dib, ERR_READ},
        {"a thrown int", true, EBehaviour::kThrowInteger, dib, ERR_READ},
    };
    const SCompositeFields fields = CompositeFields(4, 3, 24, kStoredEncoded);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the decoder and the run, so it is destroyed after both and its end comes
        // when they have let go of what they held. Keep this order when adding locals.
        CLeakCheck leaks;
        CStubDecoder decoder(c.behaviour);
        CReaderRun run(QvxFile({CompositeBank({fields}, {EncodedCompositeBlock(c.stream)})}));
        EXPECT_EQ(ReadForComposite(run, c.withDecoder ? &decoder : nullptr), c.result);
        // One call in every case with a decoder, including refusals and exceptions: a failure is
        // not tried again.
        EXPECT_EQ(decoder.calls, c.withDecoder ? 1u : 0u);
        // The decoder must be handed exactly the stored bytes, and the same fourth and fifth
        // arguments whatever the outcome, since the stub records them before it refuses or throws.
        if (c.withDecoder) {
            EXPECT_EQ(decoder.seen, c.stream);
            EXPECT_EQ(decoder.seenFourth, 4);
            EXPECT_EQ(decoder.seenFifth, 0);
        }
        if (c.result == ERR_NONE) {
            EXPECT_EQ(GlobalBytes(CompositeImage(run)), dib);
            // An encoded composite brings no transparency channel, so the second handle is 0
            // rather than an empty plane.
            EXPECT_EQ(run.conduit.Find("PutCompositeWithAlpha")->values[1], 0u);
        } else {
            EXPECT_EQ(run.conduit.Count("PutCompositeWithAlpha"), 0u);
        }
    }
}

TEST(CompositeImage, AStreamLongerThanTheFileIsRefusedBeforeItIsAllocated) {
    CLeakCheck leaks;
    const SCompositeFields fields = CompositeFields(4, 3, 24, kStoredEncoded);
    // The stream states a length of 0xFFFFFF00, 256 bytes short of 4 GiB, while only a few zero
    // bytes follow it.
    ByteWriter image = Block(18, Chunk(ByteWriter().U32(0xFFFFFF00u).Zeros(6)).Zeros(20));
    CReaderRun run(QvxFile({CompositeBank({fields}, {image})}));
    CStubDecoder decoder;
    // The peak is reset after the file has been built, so that the difference below covers the
    // read alone.
    gwqvx::testing::ResetPeakGlobalBytes();
    const uint64_t before = gwqvx::testing::LiveGlobalBytes();
    EXPECT_EQ(ReadForComposite(run, &decoder), ERR_READ);
    // An allocation of the stated length would exceed this limit about a million times over. The
    // length must therefore be checked against the file before memory is requested.
    EXPECT_LT(gwqvx::testing::PeakGlobalBytes() - before, 4096u);
    EXPECT_EQ(decoder.calls, 0u);
}

TEST(CompositeImage, MalformedBanksAreRefused) {
    const SStoredComposite full = PatternComposite({}, 5, true);
    SStoredComposite paletted = PatternComposite(CompositeFields(4, 3, 8), 6, false);
    SStoredComposite shortPalette = paletted;
    // Eight bits per pixel can index 256 colours, so 16 entries leave most index values without
    // one.
    shortPalette.palette.resize(16);
    // Copied from the intact paletted composite, not from shortPalette, so the missing colour
    // channels are the only thing wrong with it.
    SStoredComposite noImage = paletted;
    noImage.colour.clear();
    // The expected code tells which kind of check must fail. ERR_BAD_FILE stands for a size or id
    // that does not fit its place, ERR_READ for a wrong magic or bytes that run out, and
    // ERR_BAD_PARAMETER for a readable composite whose depth, compression code or palette cannot
    // be turned into an image. A row whose damage trips an earlier check than intended may still
    // fail, but with another code, so keep everything else in a new row well formed.
    struct SCase {
        const char* name;
        ByteWriter bank;
        KelvorErrorCode result;
    } cases[] = {
        {"a body of 7 bytes", Block(16, ByteWriter().U32(7).Zeros(3)), ERR_BAD_FILE},
        {"no bank chunk", Block(16, ByteWriter().U32(0).U32(1)), ERR_BAD_FILE},
        {"a bank chunk of 6 bytes", Block(16, ChunkWithLength(6, ByteWriter().U16(1)).U16(0)),
         ERR_BAD_FILE},
        {"an attribute sub-block of another id",
         Block(16, Chunk(ByteWriter().U32(1)).Append(FillerBlock(9, 24))), ERR_BAD_FILE},
        {"an attribute body of 23 bytes",
         Block(16, Chunk(ByteWriter().U32(1))
                       .Append(BlockWithLength(17, 23, Chunk(ByteWriter().Zeros(20))))),
         ERR_BAD_FILE},
        {"an attribute chunk of 23 bytes",
         Block(16, Chunk(ByteWriter().U32(1))
                       .Append(BlockWithLength(17, 24, Chunk(ByteWriter().Zeros(19)).U8(0)))),
         ERR_BAD_FILE},
        {"a count of 4 billion", Block(16, Chunk(ByteWriter().U32(0xFFFFFFFFu))), ERR_READ},
        {"an image sub-block with a wrong magic before the one wanted",
         CompositeBank({CompositeFields(2, 2, 24, 0, kStoredThumbnail), full.fields},
                       {ByteWriter().Text("~BX").U8(0).U16(9).U32(0), ChannelCompositeBlock(full)}),
         ERR_READ},
        {"an image sub-block of another id", CompositeBank({full.fields}, {FillerBlock(18, 20)}),
         ERR_BAD_FILE},
        {"a composite chunk of 7 bytes",
         CompositeBank({full.fields}, {Block(9, ChunkWithLength(7, ByteWriter().Zeros(3)))}),
         ERR_BAD_FILE},
        {"a channel body of 15 bytes",
         CompositeBank({full.fields}, {ChannelCompositeBlockOf({BlockWithLength(
                                          5, 15, Chunk(ByteWriter().Zeros(12)))})}),
         ERR_BAD_FILE},
        {"a channel chunk without the kind",
         CompositeBank({full.fields}, {ChannelCompositeBlockOf(
                                          {Block(5, Chunk(ByteWriter().Zeros(10)).Zeros(4))})}),
         ERR_BAD_FILE},
        {"a channel of another type leaves its data unread",
         CompositeBank({full.fields},
                       {ChannelCompositeBlockOf({ChannelSubBlock(7, 0, {1, 2, 3}),
                                                 ChannelSubBlock(6, 0, RawChannel(full.alpha))})}),
         ERR_READ},
        {"channel data cut short",
         CompositeBank({full.fields}, {ChannelCompositeBlockOf({ChannelSubBlock(5, 1, {1, 2})})}),
         ERR_READ},
        {"a 32-bit composite",
         CompositeBankOf({PatternComposite(CompositeFields(2, 2, 32), 1, false)}),
         ERR_BAD_PARAMETER},
        {"a compression code of 7",
         CompositeBankOf({PatternComposite(CompositeFields(2, 2, 24, 7), 1, false)}),
         ERR_BAD_PARAMETER},
        {"a palette of 16 entries for 8 bits", CompositeBankOf({shortPalette}), ERR_BAD_PARAMETER},
        {"a palette without an image", CompositeBankOf({noImage}), ERR_BAD_PARAMETER},
        {"a bank running past the end of the file",
         BlockWithLength(16, 100000, Chunk(ByteWriter().U32(0))), ERR_READ},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CReaderRun run(QvxFile({c.bank}));
        // Started once the file and the run exist, so the limits below apply to reading and not to
        // the setup.
        gwqvx::testing::CWorkBound work;
        EXPECT_EQ(ReadForComposite(run), c.result);
        // A loop that trusted the count of 0xFFFFFFFF would go round over four billion times.
        // These limits make it end at the first attribute that cannot be read, with few
        // allocations and sleeps and less than 1 MiB at the peak.
        EXPECT_LT(run.file.Reads() + run.file.Seeks(), 1000u);
        EXPECT_LT(work.Allocations(), 100u);
        EXPECT_LE(work.Sleeps(), 10u);
        EXPECT_LT(work.PeakBytes(), uint64_t(1) << 20);
        // A refused bank leaves no trace with the receiver: neither the composite nor the format
        // information arrives, and the file is closed again.
        EXPECT_EQ(run.conduit.Count("PutCompositeWithAlpha"), 0u);
        EXPECT_EQ(run.conduit.Count("PutFormatInfo"), 0u);
        EXPECT_FALSE(run.file.IsOpen());
    }
}

// The bitmaps belong to the receiver from the call on; without the entry
// the reader keeps and releases them. AcceptThumbnail's absence declines.
TEST(CompositeImage, ReceiversWithoutTheirEntriesOrWithFailures) {
    // The bank holds just one full composite. It can serve both requests, as the only thumbnail
    // candidate and as the composite itself.
    const ByteWriter file = QvxFile({CompositeBankOf({PatternComposite({}, 7, true)})});
    struct SCase {
        const char* name;
        const char* query;
        void (*remove)(SConduit&);
        KelvorErrorCode result;
    } cases[] = {
        {"no PutCompositeWithAlpha", "WantLayers",
         [](SConduit& t) { t.PutCompositeWithAlpha = nullptr; }, ERR_BAD_PARAMETER},
        {"no PutThumbnail", "WantThumbnail", [](SConduit& t) { t.PutThumbnail = nullptr; },
         ERR_BAD_PARAMETER},
        {"no AcceptThumbnail", "WantThumbnail", [](SConduit& t) { t.AcceptThumbnail = nullptr; },
         ERR_NONE},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CReaderRun run(file);
        run.conduit.SetAnswer(c.query, 1);
        run.conduit.SetAnswer("AcceptThumbnail", 1);
        // The entry is removed from a copy, and the run is pointed at that copy. It must stay in
        // scope until Read has returned.
        SConduit table = *run.conduit.Conduit();
        c.remove(table);
        run.state.table = &table;
        EXPECT_EQ(run.Read(), c.result);
        // Holds for a different reason in each row: no thumbnail is wanted, the entry to deliver
        // it is gone, or there is no entry to accept it, so the answer of 1 set above is never
        // asked for.
        EXPECT_EQ(run.conduit.Count("PutThumbnail"), 0u);
    }
    for (const char* operation : {"PutCompositeWithAlpha", "PutThumbnail"}) {
        SCOPED_TRACE(operation);
        CLeakCheck leaks;
        CReaderRun run(file);
        run.conduit.SetAnswer("WantLayers", 1);
        run.conduit.SetAnswer("WantThumbnail", 1);
        run.conduit.SetAnswer("AcceptThumbnail", 1);
        // Unlike ERR_DECLINED from PutThumbnail, which lets the reader go on, this code has to end
        // the read and come back from Read unchanged.
        run.conduit.SetCode(operation, 4321);
        EXPECT_EQ(run.Read(), 4321u);
        EXPECT_EQ(run.conduit.Count(operation), 1u);
        // A failed thumbnail is final: the full composite is not read after it.
        EXPECT_EQ(run.conduit.Count("PutCompositeWithAlpha"),
                  std::string(operation) == "PutThumbnail" ? 0u : 1u);
    }
}

} // namespace
