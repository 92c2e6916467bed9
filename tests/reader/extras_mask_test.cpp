// The selection and the alpha bank: their planes decoded from the mask
// channels at the placement rectangle, the alpha channel's placement check,
// channels that are not wanted, and the blocks that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "support/composite_blocks.h"
#include "support/dib_view.h"
#include "support/extra_blocks.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"

namespace {

using namespace qvxtest;

// Sets the compression code alone and leaves the other attributes at their defaults.
SAttributesFields Compressed(uint16_t code) {
    SAttributesFields fields;
    fields.compression = code;
    return fields;
}

// A run over `blocks` and a creator block after them, wanting `query`, with
// the receiver keeping what it is given.
struct SMaskRun {
    // Only `query` is answered with 1, so a test picks what is read by naming one question. `code`
    // goes into the file's attributes and has to be the code the mask channels were encoded with;
    // the callers pass the same one to both.
    SMaskRun(std::initializer_list<ByteWriter> blocks, const char* query, uint16_t code = 0)
        : run(File(blocks, code)) {
        run.conduit.KeepHandles(true);
        run.conduit.SetAnswer(query, 1);
    }
    // Static because it runs in the initializer of `run`, before the object has any member to use.
    static ByteWriter File(std::initializer_list<ByteWriter> blocks, uint16_t code) {
        ByteWriter file = QvxFile({}, Compressed(code));
        for (const ByteWriter& block : blocks) {
            file.Append(block);
        }
        // The creator block comes last on purpose: PutCreatorInfo is reached only if the reader
        // leaves the blocks before it exactly at their end.
        return file.Append(CreatorBlock({}));
    }

    CReaderRun run;
};

TEST(Selection, ThePlaneHoldsTheChannelsAtThePlacement) {
    // The two channels have the same size but different patterns, so the plane shows which of them
    // was written last.
    const ChannelRows rows = PatternRows(3, 2, 1);
    const ChannelRows second = PatternRows(3, 2, 2);
    // The same pixels are stored under each compression code and must give the same plane.
    for (uint16_t code : {0, 1, 2}) {
        SCOPED_TRACE(code);
        CLeakCheck leaks;
        // The selection is 16 - 10 = 6 wide and 24 - 20 = 4 high, and the placement (1, 1, 4, 3)
        // is 3 by 2, the size of the rows. The placement counts from the plane's own corner, not
        // the image's, so the pixels start at column 1, row 1. The second channel has type 4,
        // which is accepted like the default type.
        SMaskRun mask({SelectionBlock(Box(10, 20, 16, 24), Box(1, 1, 4, 3),
                                      {MaskChannel(code, rows), MaskChannel(code, second, 4)})},
                      "WantSelection", code);
        ASSERT_EQ(mask.run.Read(), ERR_NONE);
        SSelectionInfo selection = mask.run.conduit.Find("PutSelection")->As<SSelectionInfo>();
        // The records are packed: a unary plus copies each field out before
        // the comparison binds a reference to it.
        EXPECT_EQ(+selection.size, 24u);
        // The rectangle is handed on as stored, in image coordinates; it is not moved to the
        // origin like the plane.
        EXPECT_EQ(+selection.rect.left, 10);
        EXPECT_EQ(+selection.rect.top, 20);
        EXPECT_EQ(+selection.rect.right, 16);
        EXPECT_EQ(+selection.rect.bottom, 24);
        // Both channels are decoded into the one plane: the second one
        // overwrites the first.
        EXPECT_EQ(GlobalBytes(selection.plane), ExpectedPlane(6, 4, second, 1, 1));
        EXPECT_EQ(mask.run.conduit.Count("PutCreatorInfo"), 1u);
    }
}

TEST(Selection, PlanesOfOddRectangles) {
    // Each placement below that comes with a channel is 3 by 2, as these rows are, also where it
    // reaches outside the plane.
    const ChannelRows rows = PatternRows(3, 2, 3);
    struct SCase {
        const char* name;
        ByteWriter block;
        int32_t width, height; // of the plane, -1: none
    } cases[] = {
        {"no channels", SelectionBlock(Box(0, 0, 4, 3), Box(0, 0, 4, 3), {}), -1, -1},
        // The data is still consumed, so the next block is found.
        {"an empty selection rectangle: a plane of no pixels",
         SelectionBlock(Box(5, 5, 5, 9), Box(0, 0, 3, 2), {MaskChannel(0, rows)}), 0, 4},
        {"an inverted selection rectangle: no plane",
         SelectionBlock(Box(8, 5, 2, 9), Box(0, 0, 3, 2), {MaskChannel(0, rows)}), -1, -1},
        // Not checked: the decoder keeps only what falls inside.
        {"a placement reaching outside the plane",
         SelectionBlock(Box(0, 0, 2, 1), Box(-1, 0, 2, 2), {MaskChannel(0, rows)}), 2, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SMaskRun mask({c.block}, "WantSelection");
        ASSERT_EQ(mask.run.Read(), ERR_NONE);
        SSelectionInfo selection = mask.run.conduit.Find("PutSelection")->As<SSelectionInfo>();
        // Built before the handle is tested, so the view also gets handle 0, for which Valid() has
        // to be false.
        CDibView plane(selection.plane);
        EXPECT_EQ(selection.plane ? plane.Width() : -1, c.width);
        EXPECT_EQ(selection.plane ? plane.Height() : -1, c.height);
        // A plane 0 pixels wide still counts as a valid one: an empty rectangle gives a plane, an
        // inverted one gives handle 0.
        EXPECT_EQ(plane.Valid(), selection.plane != 0);
        EXPECT_EQ(mask.run.conduit.Count("PutCreatorInfo"), 1u);
    }
    CLeakCheck leaks;
    // The sizes above do not show which pixels were kept. The placement starts at column -1, so
    // the first column of the rows is dropped and the other two fill the plane's 2 columns. The
    // plane is 1 high, so the second row is dropped too.
    SMaskRun clipped({SelectionBlock(Box(0, 0, 2, 1), Box(-1, 0, 2, 2), {MaskChannel(0, rows)})},
                     "WantSelection");
    ASSERT_EQ(clipped.run.Read(), ERR_NONE);
    EXPECT_EQ(GlobalBytes(clipped.run.conduit.Find("PutSelection")->As<SSelectionInfo>().plane),
              ExpectedPlane(2, 1, rows, -1, 0));
}

TEST(Selection, IsReadOnlyWhenWanted) {
    // Another question is answered with 1 and WantSelection is left unanswered. The creator block
    // is still found, so the selection is moved over by its length.
    SMaskRun mask({SelectionBlock(Box(0, 0, 4, 3), Box(0, 0, 4, 3), {})}, "WantLayers");
    ASSERT_EQ(mask.run.Read(), ERR_NONE);
    EXPECT_EQ(mask.run.conduit.Count("PutSelection"), 0u);
    EXPECT_EQ(mask.run.conduit.Count("PutCreatorInfo"), 1u);
}

// The mask channels of both blocks, and the blocks themselves, refused.
TEST(Selection, MalformedSelectionsAndMaskChannelsAreRefused) {
    // Two rectangles of 4 sides take 32 bytes, and the chunk's own 4-byte length makes 36: the
    // cases of 35 bytes are one short.
    const ByteWriter rects = ByteWriter().Rect(0, 0, 4, 3).Rect(0, 0, 4, 3);
    // Two 16-bit values and the chunk's length make 8 bytes, so the bitmap chunk of 7 bytes is one
    // short.
    const ByteWriter oneChannel = Chunk(ByteWriter().U16(1).U16(1));
    struct SCase {
        const char* name;
        ByteWriter block;
        // ERR_BAD_FILE answers a length or an id that is wrong in itself. ERR_READ comes up where
        // the data runs out, or where bytes that are no header are read as one: after the channel
        // of another type, its unread data stands where the next header should be.
        KelvorErrorCode result;
    } cases[] = {
        {"a body of 35 bytes", BlockWithLength(6, 35, Chunk(rects)), ERR_BAD_FILE},
        {"no chunk", Block(6, ByteWriter().U32(0).Zeros(36)), ERR_BAD_FILE},
        {"a chunk of 35 bytes", Block(6, ChunkWithLength(35, rects)), ERR_BAD_FILE},
        {"a bitmap chunk of 7 bytes",
         Block(6, Chunk(rects).Append(ChunkWithLength(7, ByteWriter().U16(1).U8(0)))),
         ERR_BAD_FILE},
        {"a channel sub-block of another id",
         Block(6, Chunk(rects).Append(oneChannel).Append(FillerBlock(4, 16))), ERR_BAD_FILE},
        {"a channel of length 0",
         Block(6, Chunk(rects).Append(oneChannel).Append(BlockHeader(5, 0))), ERR_BAD_FILE},
        {"a channel without chunk",
         Block(6, Chunk(rects).Append(oneChannel).Append(Block(5, ByteWriter().U32(0)))),
         ERR_BAD_FILE},
        {"a channel of another type leaves its data unread",
         SelectionBlock(Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                        {MaskChannel(0, PatternRows(4, 3), 1), MaskChannel(0, PatternRows(4, 3))}),
         ERR_READ},
        {"channel data cut short",
         SelectionBlock(Box(0, 0, 40, 30), Box(0, 0, 40, 30), {ChannelSubBlock(3, 0, {1, 2, 3})}),
         ERR_READ},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SMaskRun mask({c.block}, "WantSelection");
        EXPECT_EQ(mask.run.Read(), c.result);
        // The rectangles of several cases are sound, yet nothing of a selection is delivered when
        // a later part of it fails.
        EXPECT_EQ(mask.run.conduit.Count("PutSelection"), 0u);
    }
    CLeakCheck leaks;
    // This selection is sound and wanted, so the missing PutSelection is the only reason for the
    // failure. The leak check covers a plane that finds no receiver.
    SMaskRun missing(
        {SelectionBlock(Box(0, 0, 4, 3), Box(0, 0, 4, 3), {MaskChannel(0, PatternRows(4, 3))})},
        "WantSelection");
    SConduit table = *missing.run.conduit.Conduit();
    // Changed in a copy, which the reader sees only through state.table, set on the next line.
    table.PutSelection = nullptr;
    missing.run.state.table = &table;
    EXPECT_EQ(missing.run.Read(), ERR_BAD_PARAMETER);
}

TEST(AlphaBank, WantedChannelsAreDeliveredWithTheirNamesAndPlanes) {
    CLeakCheck leaks;
    const ChannelRows rows = PatternRows(4, 3, 4);
    // Longer than the record's name can hold, to show where it is cut.
    const std::string longName(300, 'n');
    // The second channel is 7 - 2 = 5 wide and 5 - 2 = 3 high. Its placement (1, 0, 5, 3) is 4 by
    // 3 like the rows and ends exactly at the channel's right and bottom sides, so it is just
    // allowed; column 0 of the plane gets no pixels.
    SMaskRun mask({AlphaBank({AlphaChannelBlock("first", Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                                                {MaskChannel(2, rows)}),
                              AlphaChannelBlock(longName, Box(2, 2, 7, 5), Box(1, 0, 5, 3),
                                                {MaskChannel(2, rows)})})},
                  "WantAlphaChannels", 2);
    ASSERT_EQ(mask.run.Read(), ERR_NONE);
    const CRecordingConduit& conduit = mask.run.conduit;
    // The number of channels is announced before the channels themselves are delivered.
    EXPECT_EQ(conduit.Find("BeginAlphaChannels")->values, (std::vector<uint64_t>{2}));
    ASSERT_EQ(conduit.Count("PutAlphaChannel"), 2u);
    SAlphaChannelInfo first = conduit.Find("PutAlphaChannel", 0)->As<SAlphaChannelInfo>();
    EXPECT_EQ(+first.size, 281u);
    EXPECT_STREQ(first.name, "first");
    EXPECT_EQ(GlobalBytes(first.plane), ExpectedPlane(4, 3, rows));
    SAlphaChannelInfo second = conduit.Find("PutAlphaChannel", 1)->As<SAlphaChannelInfo>();
    // Built from a plain char pointer, the string ends at the first zero, so this also checks that
    // the cut name is terminated: 255 characters remain of 300.
    EXPECT_EQ(std::string(second.name), longName.substr(0, 255));
    EXPECT_EQ(+second.rect.left, 2);
    EXPECT_EQ(+second.rect.bottom, 5);
    EXPECT_EQ(GlobalBytes(second.plane), ExpectedPlane(5, 3, rows, 1, 0));
    EXPECT_EQ(+second.zero1, 0);
    EXPECT_EQ(conduit.Count("PutCreatorInfo"), 1u);
}

TEST(AlphaBank, UnwantedChannelsAreMovedOverWithProgress) {
    CLeakCheck leaks;
    const ByteWriter channel = AlphaChannelBlock("a", Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                                                 {MaskChannel(0, PatternRows(4, 3))});
    // The same channel twice, so that the offset between the two follows from the size of one.
    const ByteWriter bank = AlphaBank({channel, channel});
    SMaskRun mask({bank}, "WantLayers");
    mask.run.ReportProgress();
    ASSERT_EQ(mask.run.Read(), ERR_NONE);
    // The bank is announced even when its channels are not wanted.
    EXPECT_EQ(mask.run.conduit.Count("BeginAlphaChannels"), 1u);
    // The question is put once for the whole bank, not once for each channel.
    EXPECT_EQ(mask.run.conduit.Count("WantAlphaChannels"), 1u);
    EXPECT_EQ(mask.run.conduit.Count("PutAlphaChannel"), 0u);
    EXPECT_EQ(mask.run.conduit.Count("PutCreatorInfo"), 1u);
    const uint32_t length = static_cast<uint32_t>(mask.run.file.Bytes().size());
    const uint32_t bankEnd = static_cast<uint32_t>(QvxFile().Size() + bank.Size());
    // The channels stand at the end of the bank, so taking one channel's size from the bank's end
    // gives the offset where the first channel ends.
    const SProgressCall afterFirst{uint32_t(bankEnd - channel.Size()), length};
    const SProgressCall afterSecond{bankEnd, length};
    const std::vector<SProgressCall>& calls = mask.run.progress;
    EXPECT_NE(std::find(calls.begin(), calls.end(), afterFirst), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), afterSecond), calls.end());

    // The same bank again, with the callback answering nonzero at the first channel's end: the
    // read can also be stopped while channels are only moved over.
    SMaskRun stopped({bank}, "WantLayers");
    stopped.run.ReportProgress(
        [&](size_t, uint32_t current, uint32_t) { return current == afterFirst.current; });
    EXPECT_EQ(stopped.run.Read(), ERR_CANCELLED);
}

// The placement must start inside the channel and end within its size, the
// size being the distance between the channel rectangle's sides.
TEST(AlphaBank, ThePlacementMustLieWithinTheChannel) {
    struct SCase {
        const char* name;
        RECT rect;
        RECT placement;
        // The code tells which step refused the block. ERR_BAD_FILE is the placement check;
        // ERR_BAD_PARAMETER means that the check passed and the plane could not be made. From
        // INT32_MIN to INT32_MAX is 4294967295, which would be -1 in a signed 32-bit value and
        // refuse a right side of INT32_MAX.
        KelvorErrorCode result;
    } cases[] = {
        {"the whole channel", Box(0, 0, 10, 5), Box(0, 0, 10, 5), ERR_NONE},
        {"right 11 of a channel 10 wide", Box(0, 0, 10, 5), Box(0, 0, 11, 5), ERR_BAD_FILE},
        {"bottom 6 of a channel 5 high", Box(0, 0, 10, 5), Box(0, 0, 10, 6), ERR_BAD_FILE},
        {"left -1", Box(0, 0, 10, 5), Box(-1, 0, 9, 5), ERR_BAD_FILE},
        {"top -1", Box(0, 0, 10, 5), Box(0, -1, 10, 4), ERR_BAD_FILE},
        {"a channel away from the origin", Box(100, 200, 110, 205), Box(0, 0, 10, 5), ERR_NONE},
        {"a placement at the channel's place, not its own pixels", Box(100, 200, 110, 205),
         Box(100, 200, 110, 205), ERR_BAD_FILE},
        {"an inverted channel counts its size", Box(10, 5, 0, 0), Box(0, 0, 10, 5), ERR_NONE},
        {"sides far apart do not wrap", Box(INT32_MIN, 0, INT32_MAX, 1), Box(0, 0, INT32_MAX, 1),
         ERR_BAD_PARAMETER}, // passes, then is too wide to make
        {"a channel 0 wide whose sides are too far apart to make", Box(0, INT32_MIN, 0, INT32_MAX),
         Box(0, 0, 0, 5), ERR_BAD_PARAMETER},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        const int64_t width = int64_t(c.placement.right) - c.placement.left;
        const int64_t height = int64_t(c.placement.bottom) - c.placement.top;
        ChannelRows rows;
        // Rows are made only for small placements. The one INT32_MAX wide would need about 2
        // billion pixels, and its read fails before they matter; it and the one 0 wide keep empty
        // rows.
        if (width > 0 && height > 0 && width * height < 1000) {
            rows = PatternRows(uint32_t(width), uint32_t(height));
        }
        SMaskRun mask(
            {AlphaBank({AlphaChannelBlock("x", c.rect, c.placement, {MaskChannel(0, rows)})})},
            "WantAlphaChannels");
        EXPECT_EQ(mask.run.Read(), c.result);
        // Unlike a selection, whose placement may reach outside and is clipped, an alpha channel
        // that fails the check is not delivered at all.
        EXPECT_EQ(mask.run.conduit.Count("PutAlphaChannel"), c.result == ERR_NONE ? 1u : 0u);
    }
}

TEST(AlphaBank, MalformedBanksAreRefused) {
    const ByteWriter channel = AlphaChannelBlock("a", Box(0, 0, 4, 3), Box(0, 0, 4, 3), {});
    // In the name case the chunk is 4 + 2 + 3 + 32 = 41 bytes long. A name of 9 would end at 15
    // and the rectangles at 47, past the chunk, although the file itself goes on.
    const ByteWriter rects = ByteWriter().Rect(0, 0, 4, 3).Rect(0, 0, 4, 3);
    struct SCase {
        const char* name;
        ByteWriter block;
        // With WantLayers the channels are moved over, so those cases test the bank's own chunk
        // and the channels' headers. What is inside a channel is read only with WantAlphaChannels.
        const char* query;
        KelvorErrorCode result;
    } cases[] = {
        {"a body of 5 bytes", BlockWithLength(7, 5, Chunk(ByteWriter().U16(1))), "WantLayers",
         ERR_BAD_FILE},
        {"no chunk", Block(7, ByteWriter().U32(0).U16(1)), "WantLayers", ERR_BAD_FILE},
        {"a count of 0", AlphaBank({}), "WantLayers", ERR_BAD_FILE},
        {"a channel of another id", Block(7, Chunk(ByteWriter().U16(1)).Append(FillerBlock(6, 40))),
         "WantAlphaChannels", ERR_BAD_FILE},
        {"a channel body of 31 bytes",
         Block(7, Chunk(ByteWriter().U16(1))
                      .Append(BlockWithLength(8, 31, Chunk(ByteWriter().U16(0).Append(rects))))),
         "WantAlphaChannels", ERR_BAD_FILE},
        {"a name longer than the chunk",
         Block(7, Chunk(ByteWriter().U16(1))
                      .Append(Block(8, Chunk(ByteWriter().U16(9).Text("abc").Append(rects))))),
         "WantAlphaChannels", ERR_BAD_FILE},
        {"a skipped channel with a wrong magic",
         Block(7, Chunk(ByteWriter().U16(2)).Append(channel).Text("~BX").U8(0).U16(8).U32(0)),
         "WantLayers", ERR_READ},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        // In the last case the first of two channels is sound: the header of each channel is
        // checked even when the channels are only moved over.
        SMaskRun mask({c.block}, c.query);
        EXPECT_EQ(mask.run.Read(), c.result);
        EXPECT_EQ(mask.run.conduit.Count("PutAlphaChannel"), 0u);
    }
    CLeakCheck leaks;
    // Sound and wanted, so that the removed PutAlphaChannel is the only reason for
    // ERR_BAD_PARAMETER.
    SMaskRun missing({AlphaBank({AlphaChannelBlock("a", Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                                                   {MaskChannel(0, PatternRows(4, 3))})})},
                     "WantAlphaChannels");
    SConduit table = *missing.run.conduit.Conduit();
    table.PutAlphaChannel = nullptr;
    missing.run.state.table = &table;
    EXPECT_EQ(missing.run.Read(), ERR_BAD_PARAMETER);
}

} // namespace
