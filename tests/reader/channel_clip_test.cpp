// Channels whose rectangle overhangs the bitmap on every side, in every
// compression: the kept pixels are those of the unclipped decode, and the
// file stands where the unclipped decode leaves it, so that the next
// channel and the next sub-block are read correctly. The data includes
// run-length packets that run past their row's end (in dropped rows too),
// raw bytes right of the bitmap, and deflate streams whose end and
// checksum lie beyond the input block that completed the rows.
#include <gtest/gtest.h>

#include "channel_fixture.h"
#include "support/channel_data.h"
#include "support/leak_check.h"

namespace {

using namespace qvxtest;

// Run-length rows of `width` bytes whose last packet runs past the row's
// end: a run of 40 copies (or a 12-byte literal on odd rows) where fewer
// are left. What the row keeps is its first `width` bytes.
std::vector<uint8_t> OverrunningRunLength(uint32_t width, uint32_t height, ChannelRows* kept) {
    std::vector<uint8_t> data;
    for (uint32_t y = 0; y < height; ++y) {
        ChannelRow row;
        const uint32_t head = (y * 3) % (width - 2) + 1;
        data.push_back(uint8_t(head)); // literal of `head` bytes
        for (uint32_t i = 0; i < head; ++i) {
            data.push_back(uint8_t(y * 31 + i * 7));
            row.push_back(data.back());
        }
        if (y % 2 == 0) {
            data.push_back(uint8_t(128 + 40));
            data.push_back(uint8_t(200 + y));
            row.resize(width, uint8_t(200 + y));
        } else {
            data.push_back(12);
            for (uint32_t i = 0; i < 12; ++i) {
                data.push_back(uint8_t(90 + y + i));
                if (row.size() < width) {
                    row.push_back(data.back());
                }
            }
            row.resize(width, 0); // a literal of 12 always reaches the end here
        }
        kept->push_back(row);
    }
    return data;
}

struct SClipCase {
    const char* name;
    uint16_t code;
    std::vector<uint8_t> data;
    ChannelRows rows; // what the channel decodes to
};

std::vector<SClipCase> ClipCases() {
    std::vector<SClipCase> cases;
    const ChannelRows pattern = PatternRows(19, 11, 5);
    cases.push_back({"raw", 0, RawChannel(pattern), pattern});
    cases.push_back({"run-length", 1, RunLengthChannel(pattern), pattern});
    SClipCase overrun{"run-length running past the rows", 1, {}, {}};
    overrun.data = OverrunningRunLength(19, 11, &overrun.rows);
    cases.push_back(overrun);
    cases.push_back({"deflate", 2, DeflateChannel(pattern), pattern});
    // Stored blocks: the rows complete when the first 1024-byte read is
    // used up (2 + 5 + 1017 bytes), the checksum comes in the next read;
    // and one byte earlier, so that the checksum is split across reads.
    const ChannelRows nextRead = PatternRows(113, 9, 7); // 1017 bytes
    cases.push_back(
        {"stored deflate, checksum in the next read", 2, DeflateChannel(nextRead, 0), nextRead});
    const ChannelRows split = PatternRows(127, 8, 8); // 1016 bytes
    cases.push_back(
        {"stored deflate, checksum split across reads", 2, DeflateChannel(split, 0), split});
    return cases;
}

// Decodes the case's data, a second channel and the next header after
// them into `plane`, the first channel into `rect`, the second into
// `secondRect`; answers where the file stood after the first channel.
// With `inView` the file offers its bytes as a mapped disk file does.
uint64_t DecodeInto(const SClipCase& c, HGLOBAL plane, const RECT& rect,
                    const std::vector<uint8_t>& second, const RECT& secondRect, bool inView) {
    std::vector<uint8_t> bytes = c.data;
    bytes.insert(bytes.end(), second.begin(), second.end());
    COpenFile file(WithNextHeader(bytes));
    file.SetInView(inView);
    EXPECT_EQ(ReadChannel(file, c.code, 0, plane, rect), ERR_NONE);
    const uint64_t after = file.Position();
    EXPECT_EQ(ReadChannel(file, c.code, 0, plane, secondRect), ERR_NONE);
    EXPECT_TRUE(AtNextHeader(file)) << "the second channel and the header after it";
    return after;
}

class ChannelClip : public ::testing::TestWithParam<bool> {};

TEST_P(ChannelClip, OverhangingRectanglesKeepTheirPixelsAndTheFilePosition) {
    for (const SClipCase& c : ClipCases()) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        const uint32_t w = uint32_t(c.rows[0].size());
        const uint32_t h = uint32_t(c.rows.size());
        const ChannelRows secondRows = PatternRows(4, 2, 9);
        const std::vector<uint8_t> second = EncodeChannel(c.code, secondRows);
        // The unclipped decode: the bitmap holds the whole rectangle.
        CBitmap whole;
        ASSERT_EQ(CreateChannelBitmap(w, h, 8, 1, 0, whole.Out()), ERR_NONE);
        const uint64_t wholeEnd = DecodeInto(c, whole.Get(), MakeRect(0, 0, w, h), second,
                                             MakeRect(0, 0, 4, 2), GetParam());
        EXPECT_EQ(wholeEnd, c.data.size());
        // A bitmap smaller than the rectangle on every side: it sits at
        // (3, 4) inside the rectangle and is 7 x 4 pixels.
        CBitmap clipped;
        ASSERT_EQ(CreateChannelBitmap(7, 4, 8, 1, 0, clipped.Out()), ERR_NONE);
        const uint64_t clippedEnd =
            DecodeInto(c, clipped.Get(), MakeRect(-3, -4, int32_t(w) - 3, int32_t(h) - 4), second,
                       MakeRect(5, 3, 9, 5), GetParam());
        EXPECT_EQ(clippedEnd, wholeEnd);
        CDibView view(clipped.Get());
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 7; ++x) {
                if (x >= 5 && y == 3) {
                    // The second channel's rectangle starts here.
                    EXPECT_EQ(view.Index(x, y), secondRows[0][size_t(x - 5)]);
                    continue;
                }
                EXPECT_EQ(view.Index(x, y), c.rows[size_t(y + 4)][size_t(x + 3)]) << x << ", " << y;
            }
        }
    }
}

TEST_P(ChannelClip, TwentyFourBitChannelsClipAlike) {
    for (const SClipCase& c : ClipCases()) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        const uint32_t w = uint32_t(c.rows[0].size());
        const uint32_t h = uint32_t(c.rows.size());
        CBitmap clipped;
        ASSERT_EQ(CreateChannelBitmap(6, 3, 24, 0, 255, clipped.Out()), ERR_NONE);
        COpenFile file(WithNextHeader(c.data));
        file.SetInView(GetParam());
        ASSERT_EQ(ReadChannel(file, c.code, 2, clipped.Get(),
                              MakeRect(-2, -5, int32_t(w) - 2, int32_t(h) - 5)),
                  ERR_NONE);
        EXPECT_EQ(file.Position(), c.data.size());
        CDibView view(clipped.Get());
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                EXPECT_EQ(view.Bgr(x, y),
                          (std::array<uint8_t, 3>{255, c.rows[size_t(y + 5)][size_t(x + 2)], 255}))
                    << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileInView, ChannelClip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InView" : "ReadThrough";
                         });

} // namespace
