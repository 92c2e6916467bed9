// The version-3 selection and alpha bank: planes made of the channels of
// bitmap types 3 and 4, their records, alpha channels skipped when not
// wanted, and the placement check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_fixture.h"
#include "support/leak_check.h"
#include "support/v3_blocks.h"

namespace qvxtest {
namespace {

using Names = std::vector<std::string>;

// A 5 x 4 plane whose channels cover (1, 1, 4, 3) of it: a type-3 channel
// of rows of 40, then a type-4 channel over it of rows of 50, with a
// channel of another type between them.
SV3MaskFields Plane(const std::string& name = "alpha") {
    SV3MaskFields mask;
    mask.name = name;
    // 15 - 10 = 5 wide and 24 - 20 = 4 high. The rectangle's position is carried into the record
    // and does not move the channels within the plane.
    mask.rect = {10, 20, 15, 24};
    // Counted from the plane's own corner: columns 1 to 3 and rows 1 and 2, hence channels of 3 x
    // 2.
    mask.placement = {1, 1, 4, 3};
    // The order matters: the last channel wins, so the 50s must replace the 40s, and a 99 in the
    // result would mean the type-1 channel was used.
    mask.channels = {{3, 0, Rows(3, 2, 40)}, {1, 0, Rows(3, 2, 99)}, {4, 0, Rows(3, 2, 50)}};
    return mask;
}

// What Plane() must read back as: 50 where the placement lies, and zero in the border that no
// channel covers.
std::vector<std::vector<uint8_t>> PlaneOfRows() {
    return {{0, 0, 0, 0, 0}, {0, 50, 50, 50, 0}, {0, 50, 50, 50, 0}, {0, 0, 0, 0, 0}};
}

// Covers three outcomes: a plane under each compression code, a record without a plane, and a
// selection nobody asked for.
TEST(V3Masks, SelectionIsDeliveredWithItsPlane) {
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        CLeakCheck leaks;
        CReaderRun run(V3File({V3SelectionBlock(Plane(), code), V3CreatorBlock({})},
                              LayeredAttributes(4, 3, 24, 1, code)));
        run.conduit.SetAnswer("WantSelection", 1);
        // The plane is looked at after the read has returned, so its handle has to be kept until
        // then.
        run.conduit.KeepHandles(true);
        ASSERT_EQ(run.Read(), ERR_NONE);
        const SSelectionInfo selection = run.conduit.Find("PutSelection")->As<SSelectionInfo>();
        EXPECT_EQ(Val(selection.size), 24u);
        const SRect rect = selection.rect;
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((std::vector<int32_t>{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::vector<int32_t>{10, 20, 15, 24}));
        EXPECT_EQ(PlaneRows(selection.plane), PlaneOfRows());
        EXPECT_EQ(run.conduit.Count("PutCreatorInfo"), 1u);
    }
    // Without channels the selection is still delivered, but its plane handle is 0.
    SV3MaskFields none = Plane();
    none.channels.clear();
    CReaderRun empty(V3File({V3SelectionBlock(none, 0)}));
    empty.conduit.SetAnswer("WantSelection", 1);
    ASSERT_EQ(empty.Read(), ERR_NONE);
    EXPECT_EQ(HandleValue(empty.conduit.Find("PutSelection")->As<SSelectionInfo>().plane), 0u);

    // No answer is set for WantSelection, which counts as a no. The block is passed over and the
    // creator block behind it is still read.
    CReaderRun unwanted(V3File({V3SelectionBlock(Plane(), 0), V3CreatorBlock({})}));
    ASSERT_EQ(unwanted.Read(), ERR_NONE);
    EXPECT_EQ(unwanted.conduit.Count("PutSelection"), 0u);
    EXPECT_EQ(unwanted.conduit.Count("PutCreatorInfo"), 1u);
}

TEST(V3Masks, AlphaChannelsAreDeliveredWhenWanted) {
    CLeakCheck leaks;
    // Longer than the record's name can hold; 255 characters and a terminator are expected back.
    SV3MaskFields second = Plane(std::string(300, 'z'));
    second.rect = {5, 5, 2, 1}; // runs backwards: 3 x 4 as a distance, no plane
    // Fills the 3 x 4 distance exactly, so the placement check has nothing to refuse and the
    // absent plane comes from the backward rectangle alone.
    second.placement = {0, 0, 3, 4};
    second.channels = {{3, 0, Rows(3, 4, 1)}};
    CReaderRun run(V3File({V3AlphaBank({Plane("first"), second}, 1), V3CreatorBlock({})},
                          LayeredAttributes(4, 3, 24, 1, 1)));
    run.conduit.SetAnswer("WantAlphaChannels", 1);
    run.conduit.KeepHandles(true);
    ASSERT_EQ(run.Read(), ERR_NONE);
    const SConduitCall* begin = run.conduit.Find("BeginAlphaChannels");
    ASSERT_NE(begin, nullptr);
    // The receiver learns the number of channels here, as the bank announces it.
    EXPECT_EQ(begin->values, (std::vector<uint64_t>{2}));
    ASSERT_EQ(run.conduit.Count("PutAlphaChannel"), 2u);
    const SAlphaChannelInfo first = run.conduit.Find("PutAlphaChannel")->As<SAlphaChannelInfo>();
    EXPECT_EQ(Val(first.size), 281u);
    EXPECT_STREQ(first.name, "first");
    const SRect rect = first.rect;
    EXPECT_EQ(Val(rect.right), 15);
    EXPECT_EQ(PlaneRows(first.plane), PlaneOfRows());
    // The index counts from 0, so this is the second delivery.
    const SAlphaChannelInfo other = run.conduit.Find("PutAlphaChannel", 1)->As<SAlphaChannelInfo>();
    EXPECT_EQ(std::string(other.name), std::string(255, 'z'));
    EXPECT_EQ(HandleValue(other.plane), 0u);
    EXPECT_EQ(run.conduit.Count("PutCreatorInfo"), 1u);
}

TEST(V3Masks, UnwantedAlphaChannelsAreSkippedWithProgress) {
    const ByteWriter bank = V3AlphaBank({Plane("a"), Plane("b")}, 0);
    const ByteWriter file = V3File({bank, V3CreatorBlock({})});
    CReaderRun run(file);
    run.ReportProgress();
    ASSERT_EQ(run.Read(), ERR_NONE);
    // The receiver is told of the bank even when it declines it, and the question is put once for
    // the bank, not once per channel.
    EXPECT_EQ(run.conduit.Count("BeginAlphaChannels"), 1u);
    EXPECT_EQ(run.conduit.Count("WantAlphaChannels"), 1u);
    EXPECT_EQ(run.conduit.Count("PutAlphaChannel"), 0u);
    EXPECT_EQ(run.conduit.Count("PutCreatorInfo"), 1u);
    // File header, block header and image attributes: 36 + 14 + 38 = 88.
    const uint32_t bankStart = 36 + 14 + 38;
    // The 16 bytes are the bank's header of 14 and its channel count of 2. Halving the rest works
    // because both channels are built alike and so have the same size.
    const uint32_t channelSize = uint32_t(bank.Size() - 16) / 2;
    const uint32_t length = uint32_t(file.Size());
    const std::vector<SProgressCall> expected = {
        {bankStart + 16, length},                   // the bank's leading data
        {bankStart + 16 + channelSize, length},     // the first channel skipped
        {bankStart + 16 + 2 * channelSize, length}, // the second
    };
    // Guards the iterator range below. The first three reports come before the bank's and are left
    // out of the comparison.
    ASSERT_GE(run.progress.size(), 6u);
    EXPECT_EQ(std::vector<SProgressCall>(run.progress.begin() + 3, run.progress.begin() + 6),
              expected);
}

TEST(V3Masks, DamagedMasksAreRefused) {
    // Puts a placement into a plane 10 wide and 6 high. Right and bottom edges are exclusive, so
    // 10 and 6 are the largest that fit.
    auto placed = [](SRectFields placement) {
        SV3MaskFields mask = Plane();
        mask.rect = {0, 0, 10, 6};
        mask.placement = placement;
        return V3AlphaBank({mask}, 0);
    };
    SV3MaskFields plain = Plane();
    struct SCase {
        const char* name;
        ByteWriter block;
        // The 291-byte case is one byte short; the wrong-id case has the full 292, so only its id
        // is at fault. The last case patches the count, right after the 14-byte header, to 2 with
        // one channel present.
        KelvorErrorCode expected;
    } cases[] = {
        {"placement right 11 in a plane 10 wide", placed({0, 0, 11, 6}), ERR_BAD_FILE},
        {"placement bottom 7 in a plane 6 high", placed({0, 0, 10, 7}), ERR_BAD_FILE},
        {"placement left -1", placed({-1, 0, 10, 6}), ERR_BAD_FILE},
        {"placement top -1", placed({0, -1, 10, 6}), ERR_BAD_FILE},
        {"an alpha bank of no channels", BlockV3(7, ByteWriter().U16(0)), ERR_BAD_FILE},
        {"an alpha bank of 1 byte", BlockV3(7, ByteWriter().U8(1)), ERR_BAD_FILE},
        {"an alpha channel of 291 bytes",
         BlockV3(7, ByteWriter().U16(1), BlockV3(8, ByteWriter().Zeros(291))), ERR_BAD_FILE},
        {"an alpha channel that is not block 8",
         BlockV3(7, ByteWriter().U16(1), BlockV3(6, ByteWriter().Zeros(292))), ERR_BAD_FILE},
        {"a selection of 35 bytes", BlockV3(6, ByteWriter().Zeros(35)), ERR_BAD_FILE},
        {"fewer alpha channels than announced", ByteWriter(V3AlphaBank({plain}, 0)).PatchU16(14, 2),
         ERR_READ},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CReaderRun run(V3File({c.block}));
        // Both blocks must be wanted, since a declined one is skipped and its damage would go
        // unnoticed.
        run.conduit.SetAnswer("WantSelection", 1);
        run.conduit.SetAnswer("WantAlphaChannels", 1);
        EXPECT_EQ(run.Read(), c.expected);
        EXPECT_EQ(run.conduit.Count("PutSelection"), 0u);
        // The format information closes a successful read, so its absence shows that the read
        // stopped at the damage.
        EXPECT_EQ(run.conduit.Count("PutFormatInfo"), 0u);
    }
    // Unwanted alpha channels are moved over unread.
    CReaderRun unwanted(V3File({placed({0, 0, 11, 6})}));
    // The same bank as in the first case above; only the answer to the query differs.
    EXPECT_EQ(unwanted.Read(), ERR_NONE);
}

TEST(V3Masks, MissingDeliveriesReleaseThePlane) {
    // In each pass one delivery entry is null while its block is present and wanted. The plane
    // then has no receiver to take it, and the leak check shows whether the reader freed it.
    for (bool selection : {true, false}) {
        SCOPED_TRACE(selection ? "selection" : "alpha channel");
        CLeakCheck leaks;
        CReaderRun run(
            V3File({selection ? V3SelectionBlock(Plane(), 0) : V3AlphaBank({Plane()}, 0)}));
        run.conduit.SetAnswer("WantSelection", 1);
        run.conduit.SetAnswer("WantAlphaChannels", 1);
        SConduit table = *run.conduit.Conduit();
        if (selection) {
            table.PutSelection = nullptr;
        } else {
            table.PutAlphaChannel = nullptr;
        }
        run.state.table = &table;
        EXPECT_EQ(run.Read(), ERR_BAD_PARAMETER);
    }
}

} // namespace
} // namespace qvxtest
