// The channel decoder over a file in view (the fast path) against the
// same bytes read through the file (the reference path): channels of every
// compression, depth and clipping one after another, every prefix of them
// and a set of changed bytes, give the same result code, the same bitmap
// bytes and the same file position after each channel, also when the
// colour bitmap is left for its first channel to fill, and when colours of
// one rectangle are held and stored two in one pass.
#include <gtest/gtest.h>

#include <cstring>

#include "channel_fixture.h"
#include "platform/decode_path.h"
#include "platform/dib.h"
#include "support/channel_data.h"
#include "support/composite_blocks.h"
#include "support/leak_check.h"
#include "support/read_sweeps.h"

namespace {

using namespace qvxtest;

struct SChannelStep {
    uint16_t kind;
    RECT rect;
};

// Channels of one compression for a 24-bit bitmap of 37 x 6 (rows of whole
// blocks of 16 pixels and a rest) and an 8-bit plane of 11 x 6: whole,
// overhanging, inside, of zero height.
struct SChannelRun {
    uint16_t code;
    std::vector<uint8_t> data;
    std::vector<SChannelStep> colour; // into the 24-bit bitmap
    std::vector<SChannelStep> plane;  // then into the plane
};

// `firstColour` picks the colour step taken first (the others follow in
// their order); with `oneRect`, all three colours fill that rectangle, so
// that the fast path stores two of them in one pass.
SChannelRun RunOf(uint16_t code, size_t firstColour = 0, const RECT* oneRect = nullptr) {
    SChannelRun run{code, {}, {}, {}};
    auto add = [&](std::vector<SChannelStep>& steps, uint16_t kind, RECT rect, uint32_t seed) {
        const int64_t w = int64_t(rect.right) - rect.left;
        const int64_t h = int64_t(rect.bottom) - rect.top;
        if (w > 0 && h > 0) {
            const std::vector<uint8_t> data =
                EncodeChannel(code, PatternRows(uint32_t(w), uint32_t(h), seed));
            run.data.insert(run.data.end(), data.begin(), data.end());
        }
        steps.push_back({kind, rect});
    };
    std::pair<uint16_t, RECT> colours[3] = {{uint16_t(1), MakeRect(0, 0, 37, 6)},
                                            {uint16_t(2), MakeRect(-3, -2, 40, 9)},
                                            {uint16_t(3), MakeRect(2, 1, 35, 5)}};
    if (oneRect) {
        for (auto& colour : colours) {
            colour.second = *oneRect;
        }
    }
    add(run.colour, colours[firstColour].first, colours[firstColour].second,
        uint32_t(firstColour + 1));
    for (size_t i = 0; i < 3; ++i) {
        if (i != firstColour) {
            add(run.colour, colours[i].first, colours[i].second, uint32_t(i + 1));
        }
    }
    add(run.plane, 0, MakeRect(-1, 3, 400, 7), 4); // wide rows: compressed reads run on
    add(run.plane, 0, MakeRect(0, 0, 11, 6), 5);
    add(run.plane, 0, MakeRect(4, 2, 9, 2), 6); // no rows
    return run;
}

// Every step's result and position, and both bitmaps at the end.
struct SChannelOutcome {
    std::vector<KelvorErrorCode> results;
    std::vector<uint64_t> positions;
    std::vector<uint8_t> colour, plane;

    bool operator==(const SChannelOutcome& o) const {
        return results == o.results && positions == o.positions && colour == o.colour &&
               plane == o.plane;
    }
};

// In view the channels share one scratch block, as those of a read do: it
// grows and shrinks from channel to channel and holds the last one's bytes.
// Out of view the whole run takes the reference path, byte loops and all.
// With `unfilled` (in view only) the 24-bit bitmap is made without its
// white, over other bytes, and its first channel is told to fill it.
SChannelOutcome DecodeRun(const SChannelRun& run, const std::vector<uint8_t>& data, bool inView,
                          bool unfilled = false) {
    const EDecodePath path = inView ? EDecodePath::kFast : EDecodePath::kReference;
    SChannelOutcome out;
    CBitmap colour, plane;
    CChannelScratch scratch;
    const uint8_t white = 255;
    unfilled = unfilled && !run.colour.empty(); // made for a first channel only
    if (unfilled) {
        EXPECT_EQ(CreateUnfilledChannelBitmap(37, 6, 24, 0, colour.Out()), ERR_NONE);
        uint8_t* block = static_cast<uint8_t*>(GlobalLock(colour.Get()));
        std::memset(block + 40, 0x5A, GlobalSize(colour.Get()) - 40); // no colour table
        GlobalUnlock(colour.Get());
    } else {
        EXPECT_EQ(CreateChannelBitmap(37, 6, 24, 0, 255, colour.Out()), ERR_NONE);
    }
    EXPECT_EQ(CreateChannelBitmap(11, 6, 8, 1, 0, plane.Out()), ERR_NONE);
    COpenFile file(WithNextHeader(data));
    file.SetInView(inView);
    for (const auto& [steps, bitmap] :
         {std::make_pair(&run.colour, colour.Get()), std::make_pair(&run.plane, plane.Get())}) {
        for (const SChannelStep& step : *steps) {
            const bool first = unfilled && bitmap == colour.Get() && &step == &steps->front();
            // As a layer's channels: each but the last may be held.
            const bool mayHold = inView && &step != &steps->back();
            const KelvorErrorCode result = ReadChannel(file, run.code, step.kind, bitmap, step.rect,
                                                       inView ? scratch.Get() : nullptr,
                                                       first ? &white : nullptr, mayHold, path);
            out.results.push_back(result);
            out.positions.push_back(file.Position());
            if (result != ERR_NONE) {
                break; // a reader stops at the first failure
            }
        }
        StoreHeldChannel(*scratch.Get());
    }
    out.colour = GlobalBytes(colour.Get());
    out.plane = GlobalBytes(plane.Get());
    return out;
}

// The fast path twice: into a bitmap made white, and into one left for
// its first channel to fill.
void ExpectSameOnBothPaths(const SChannelRun& run, const std::vector<uint8_t>& data) {
    CLeakCheck leaks;
    const SChannelOutcome reference = DecodeRun(run, data, false);
    for (bool unfilled : {false, true}) {
        SCOPED_TRACE(unfilled ? "unfilled" : "made white");
        const SChannelOutcome fast = DecodeRun(run, data, true, unfilled);
        EXPECT_EQ(fast.results, reference.results);
        EXPECT_EQ(fast.positions, reference.positions);
        EXPECT_TRUE(fast == reference) << "the bitmaps differ";
    }
}

TEST(ChannelPathEquivalence, WholeChannelsDecodeAlike) {
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        const SChannelRun run = RunOf(code);
        ExpectSameOnBothPaths(run, run.data);
        // The first channel overhanging every side, or inside the bitmap.
        for (size_t first : {size_t(1), size_t(2)}) {
            SChannelRun reordered = RunOf(code, first);
            ExpectSameOnBothPaths(reordered, reordered.data);
        }
        // Three colours of one rectangle: the first two stored in one pass.
        for (RECT rect : {MakeRect(0, 0, 37, 6), MakeRect(-3, -2, 40, 9), MakeRect(2, 1, 35, 5)}) {
            SChannelRun together = RunOf(code, 0, &rect);
            ExpectSameOnBothPaths(together, together.data);
        }
        const SChannelOutcome fast = DecodeRun(run, run.data, true);
        for (KelvorErrorCode result : fast.results) {
            EXPECT_EQ(result, ERR_NONE);
        }
        EXPECT_EQ(fast.positions.back(), run.data.size());
    }
}

// In view, deflate and run-length channels are decoded from the view:
// nothing is read.
TEST(ChannelPathEquivalence, CompressedChannelsInViewAreNotRead) {
    CLeakCheck leaks;
    const ChannelRows rows = PatternRows(300, 20, 3);
    for (uint16_t code : {1, 2}) {
        SCOPED_TRACE(code);
        CBitmap plane;
        ASSERT_EQ(CreateChannelBitmap(300, 20, 8, 1, 0, plane.Out()), ERR_NONE);
        COpenFile file(WithNextHeader(EncodeChannel(code, rows)));
        file.SetInView(true);
        ASSERT_EQ(ReadChannel(file, code, 0, plane.Get(), MakeRect(0, 0, 300, 20)), ERR_NONE);
        EXPECT_EQ(file.Reads(), 0u);
        EXPECT_TRUE(AtNextHeader(file));
        EXPECT_EQ(RowBytes(plane.Get(), 7), ([&] {
                      ChannelRow row = rows[7];
                      row.resize(300, 0);
                      return row;
                  }()));
    }
}

// The runs the sweeps change: channels of different rectangles, and three
// colours of one (held and stored in one pass on the fast path).
std::vector<SChannelRun> SweptRuns(uint16_t code) {
    const RECT whole = MakeRect(-3, -2, 40, 9);
    return {RunOf(code), RunOf(code, 0, &whole)};
}

TEST(ChannelPathEquivalence, EveryPrefixDecodesAlike) {
    for (uint16_t code = 0; code <= 2; ++code) {
        for (const SChannelRun& run : SweptRuns(code)) {
            for (size_t size = 0; size <= run.data.size(); ++size) {
                SCOPED_TRACE(::testing::Message() << "compression " << code << ", cut to " << size);
                ExpectSameOnBothPaths(
                    run, std::vector<uint8_t>(run.data.begin(), run.data.begin() + size));
            }
        }
    }
}

TEST(ChannelPathEquivalence, ChangedBytesDecodeAlike) {
    for (uint16_t code = 1; code <= 2; ++code) {
        SCOPED_TRACE(code);
        for (const SChannelRun& run : SweptRuns(code)) {
            ForEachByteChange(
                run.data, {0x01, 0x10, 0x80, 0xFF},
                [&](const std::vector<uint8_t>& changed) { ExpectSameOnBothPaths(run, changed); });
        }
    }
}

// A stream with more data than its rows take, and one whose rows ask for
// more than it holds: the fast path must step aside for both.
TEST(ChannelPathEquivalence, StreamsOfAnotherLengthDecodeAlike) {
    for (uint32_t rows : {5u, 6u, 7u}) {
        SCOPED_TRACE(rows);
        SChannelRun run{
            2, DeflateChannel(PatternRows(11, rows, 9)), {}, {{0, MakeRect(0, 0, 11, 6)}}};
        const std::vector<uint8_t> next = DeflateChannel(PatternRows(11, 6, 10));
        run.data.insert(run.data.end(), next.begin(), next.end());
        run.plane.push_back({0, MakeRect(0, 0, 11, 6)});
        ExpectSameOnBothPaths(run, run.data);
    }
}

} // namespace
