// Decoding one channel into a bitmap: where its rows land for each depth,
// rectangles that reach outside the bitmap, 24-bit colours, and the file
// position after each channel.
#include <cstring>

#include <gtest/gtest.h>

#include "channel_fixture.h"
#include "platform/dib.h"
#include "platform/testing.h"
#include "reader/channels/decompress.h"
#include "support/channel_data.h"
#include "support/leak_check.h"

namespace qvxtest {
namespace {

constexpr uint16_t kCodes[] = {kChannelRaw, kChannelRunLength, kChannelDeflate};

ChannelRows AllRows(HGLOBAL bitmap) {
    CDibView view(bitmap);
    ChannelRows rows;
    for (int32_t y = 0; y < view.Height(); ++y) {
        rows.push_back(RowBytes(bitmap, y));
    }
    return rows;
}

// A file of the channel's data followed by the next header.
std::vector<uint8_t> ChannelFile(uint16_t code, const ChannelRows& rows) {
    return WithNextHeader(EncodeChannel(code, rows));
}

// Decodes a channel that must succeed and leave the file at the next header.
void DecodeChannel(uint16_t code, uint16_t kind, HGLOBAL bitmap, const RECT& rect,
                   const ChannelRows& rows) {
    COpenFile file(ChannelFile(code, rows));
    EXPECT_EQ(ReadChannel(file, code, kind, bitmap, rect), ERR_NONE);
    EXPECT_EQ(file.Position(), EncodeChannel(code, rows).size());
    EXPECT_TRUE(AtNextHeader(file));
}

struct SBitmapShape {
    uint16_t depth;
    int32_t width;
    int32_t height;
    uint8_t fill;
};

struct SPlacementCase {
    const char* name;
    SBitmapShape bitmap;
    RECT rect;
    ChannelRows rows;
    ChannelRows expected; // every bitmap row from the top, padding included
};

void PrintTo(const SPlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class ChannelPlacement : public ::testing::TestWithParam<std::tuple<SPlacementCase, uint16_t>> {};

TEST_P(ChannelPlacement, RowsLandInsideTheBitmapOnly) {
    const auto& [c, code] = GetParam();
    CLeakCheck leaks;
    CBitmap bitmap;
    const SBitmapShape& shape = c.bitmap;
    ASSERT_EQ(
        CreateChannelBitmap(shape.width, shape.height, shape.depth, 1, shape.fill, bitmap.Out()),
        ERR_NONE);
    DecodeChannel(code, 0, bitmap.Get(), c.rect, c.rows);
    EXPECT_EQ(AllRows(bitmap.Get()), c.expected);
}

using Rows = ChannelRows;
const int32_t kFar = INT32_MIN;

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelPlacement,
    ::testing::Combine(
        ::testing::Values(
            // A 10-pixel 1-bit row is one 32-bit word.
            SPlacementCase{"OneBitTenPixels",
                           {1, 10, 3, 0},
                           {0, 0, 10, 3},
                           Rows{{0xA5, 0xC0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, {1, 2, 3, 4}},
                           Rows{{0xA5, 0xC0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, {1, 2, 3, 4}}},
            // Whole words from byte 1 reach one byte past the row: that byte
            // is dropped, not written into the next row or past the block.
            SPlacementCase{"OneBitWordCutAtRowEnd",
                           {1, 18, 2, 0xFF},
                           {8, 0, 18, 2},
                           Rows{{1, 2, 3, 4}, {5, 6, 7, 8}},
                           Rows{{0xFF, 1, 2, 3}, {0xFF, 5, 6, 7}}},
            SPlacementCase{"OneBitNegativeLeft",
                           {1, 16, 1, 0},
                           {-9, 0, 7, 1},
                           Rows{{1, 2, 3, 4}},
                           Rows{{2, 3, 4, 0}}},
            SPlacementCase{"FourBitFromByteOne",
                           {4, 8, 2, 0},
                           {2, 0, 5, 2},
                           Rows{{0x12, 0x34, 0x56, 0x78}, {0x9A, 0xBC, 0xDE, 0xF0}},
                           Rows{{0, 0x12, 0x34, 0x56}, {0, 0x9A, 0xBC, 0xDE}}},
            SPlacementCase{"EightBitInside",
                           {8, 6, 4, 0},
                           {1, 1, 4, 3},
                           Rows{{10, 11, 12}, {20, 21, 22}},
                           Rows{{0, 0, 0, 0, 0, 0, 0, 0},
                                {0, 10, 11, 12, 0, 0, 0, 0},
                                {0, 20, 21, 22, 0, 0, 0, 0},
                                {0, 0, 0, 0, 0, 0, 0, 0}}},
            SPlacementCase{"EightBitReachingOutside",
                           {8, 4, 3, 9},
                           {-1, -1, 3, 2},
                           Rows{{10, 11, 12, 13}, {20, 21, 22, 23}, {30, 31, 32, 33}},
                           Rows{{21, 22, 23, 9}, {31, 32, 33, 9}, {9, 9, 9, 9}}},
            SPlacementCase{"EightBitBesideTheBitmap",
                           {8, 4, 2, 9},
                           {4, 0, 8, 2},
                           Rows{{1, 2, 3, 4}, {5, 6, 7, 8}},
                           Rows{{9, 9, 9, 9}, {9, 9, 9, 9}}},
            SPlacementCase{"EightBitFarAway",
                           {8, 4, 2, 9},
                           {kFar, kFar, kFar + 3, kFar + 2},
                           Rows{{1, 2, 3}, {4, 5, 6}},
                           Rows{{9, 9, 9, 9}, {9, 9, 9, 9}}}),
        ::testing::ValuesIn(kCodes)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_Code" +
               std::to_string(std::get<1>(info.param));
    });

TEST(ChannelRead, EmptyRectanglesReadNothing) {
    CLeakCheck leaks;
    CBitmap bitmap;
    ASSERT_EQ(CreateChannelBitmap(4, 4, 8, 1, 0, bitmap.Out()), ERR_NONE);
    const RECT empty[] = {{0, 0, 0, 0}, {9, 9, 9, 9}, {0, 2, 4, 2}, {0, 3, 4, 1}, {1, 0, 1, 4}};
    for (uint16_t code : kCodes) {
        for (const RECT& rect : empty) {
            COpenFile file(ChannelFile(code, PatternRows(4, 4)));
            EXPECT_EQ(ReadChannel(file, code, 0, bitmap.Get(), rect), ERR_NONE);
            EXPECT_EQ(file.Reads() + file.Seeks(), 0u)
                << code << ": " << rect.left << "," << rect.top << "," << rect.right << ","
                << rect.bottom;
        }
    }
    // Nothing at all happens for a rectangle of no width and no height,
    // whatever the code.
    COpenFile file(std::vector<uint8_t>(8, 0));
    EXPECT_EQ(ReadChannel(file, 9, 0, bitmap.Get(), MakeRect(2, 2, 2, 2)), ERR_NONE);
    EXPECT_EQ(AllRows(bitmap.Get()), Rows(4, ChannelRow(4, 0)));
}

// A zero-height rectangle with a width still makes and finishes the
// decoder: for deflate a stream is opened and ended (its context is the one
// allocation).
TEST(ChannelRead, ZeroHeightMakesAndFinishesTheDecoder) {
    CBitmap bitmap;
    ASSERT_EQ(CreateChannelBitmap(4, 4, 8, 1, 0, bitmap.Out()), ERR_NONE);
    uint64_t before = gwqvx::testing::GlobalAllocCalls();
    ForEachAllocationFailure([&](uint64_t failing) {
        COpenFile file(ChannelFile(kChannelDeflate, PatternRows(4, 1)));
        EXPECT_EQ(ReadChannel(file, kChannelDeflate, 0, bitmap.Get(), MakeRect(0, 1, 4, 1)),
                  failing ? ERR_OUT_OF_MEMORY : ERR_NONE);
        EXPECT_EQ(file.Reads() + file.Seeks(), 0u);
    });
    EXPECT_EQ(gwqvx::testing::GlobalAllocCalls() - before, 2u) << "one run, one failure";
    COpenFile file(std::vector<uint8_t>{});
    EXPECT_EQ(ReadChannel(file, 3, 0, bitmap.Get(), MakeRect(0, 1, 4, 1)), ERR_BAD_PARAMETER);
}

TEST(ChannelRead, TwentyFourBitChannelsFillTheirColourOnly) {
    CLeakCheck leaks;
    for (uint16_t code : kCodes) {
        SCOPED_TRACE(code);
        CBitmap bitmap;
        ASSERT_EQ(CreateChannelBitmap(4, 3, 24, 0, 255, bitmap.Out()), ERR_NONE);
        RECT rect = MakeRect(1, 0, 3, 2);
        DecodeChannel(code, 1, bitmap.Get(), rect, Rows{{10, 11}, {12, 13}});
        CDibView view(bitmap.Get());
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                bool inside = x >= 1 && x < 3 && y < 2;
                uint8_t red = inside ? static_cast<uint8_t>(10 + 2 * y + (x - 1)) : 255;
                EXPECT_EQ(view.Bgr(x, y), (std::array<uint8_t, 3>{255, 255, red})) << x << "," << y;
            }
        }
        DecodeChannel(code, 2, bitmap.Get(), rect, Rows{{20, 21}, {22, 23}});
        DecodeChannel(code, 3, bitmap.Get(), rect, Rows{{30, 31}, {32, 33}});
        EXPECT_EQ(view.Rgb(2, 1), (std::array<uint8_t, 3>{13, 23, 33}));
        // Kinds with no colour byte are read and stored nowhere.
        std::vector<uint8_t> before = RowBytes(bitmap.Get(), 0);
        for (uint16_t kind : {0, 4, 0xFFFF}) {
            DecodeChannel(code, kind, bitmap.Get(), rect, Rows{{1, 2}, {3, 4}});
        }
        EXPECT_EQ(RowBytes(bitmap.Get(), 0), before);
        // Reaching past the right and bottom edges.
        DecodeChannel(code, 1, bitmap.Get(), MakeRect(2, 2, 6, 4),
                      Rows{{1, 2, 3, 4}, {5, 6, 7, 8}});
        EXPECT_EQ(view.Bgr(2, 2), (std::array<uint8_t, 3>{255, 255, 1}));
        EXPECT_EQ(view.Bgr(3, 2), (std::array<uint8_t, 3>{255, 255, 2}));
        EXPECT_EQ(view.Bgr(1, 2), (std::array<uint8_t, 3>{255, 255, 255}));
    }
}

// Channels back to back, each followed by its sub-block header: after each
// channel the file stands exactly at the header. The rows are wide enough
// for the compressed reads to run into the next channel.
TEST(ChannelRead, FileStandsAtTheHeaderAfterEachChannel) {
    CLeakCheck leaks;
    for (uint16_t code : kCodes) {
        SCOPED_TRACE(code);
        ChannelRows colours[3] = {PatternRows(300, 9, 1), PatternRows(300, 9, 2),
                                  PatternRows(300, 9, 3)};
        ByteWriter data;
        std::vector<uint64_t> ends;
        for (const ChannelRows& rows : colours) {
            data.Bytes(EncodeChannel(code, rows));
            ends.push_back(data.Size());
            data.Append(NextHeader());
        }
        CBitmap bitmap;
        ASSERT_EQ(CreateChannelBitmap(300, 9, 24, 0, 255, bitmap.Out()), ERR_NONE);
        COpenFile file(data.Data());
        for (uint16_t kind = 1; kind <= 3; ++kind) {
            ASSERT_EQ(ReadChannel(file, code, kind, bitmap.Get(), MakeRect(0, 0, 300, 9)),
                      ERR_NONE);
            EXPECT_EQ(file.Position(), ends[kind - 1]);
            EXPECT_TRUE(AtNextHeader(file));
            file.Seek(static_cast<int32_t>(NextHeader().Size()), 1);
        }
        CDibView view(bitmap.Get());
        for (int32_t y = 0; y < 9; y += 4) {
            for (int32_t x = 0; x < 300; x += 37) {
                EXPECT_EQ(
                    view.Rgb(x, y),
                    (std::array<uint8_t, 3>{colours[0][y][x], colours[1][y][x], colours[2][y][x]}));
            }
        }
    }
}

// A rectangle taller than the bitmap: the rows above and below it are
// decoded and dropped, and the file still ends up right after the channel.
TEST(ChannelRead, RowsAboveAndBelowTheBitmapAreConsumed) {
    CLeakCheck leaks;
    ChannelRows rows = PatternRows(300, 40);
    for (uint16_t code : kCodes) {
        SCOPED_TRACE(code);
        CBitmap bitmap;
        ASSERT_EQ(CreateChannelBitmap(300, 4, 8, 1, 0, bitmap.Out()), ERR_NONE);
        DecodeChannel(code, 0, bitmap.Get(), MakeRect(0, -10, 300, 30), rows);
        for (int32_t y = 0; y < 4; ++y) {
            EXPECT_EQ(RowBytes(bitmap.Get(), y), rows[10 + y]) << y;
        }
    }
}

TEST(ChannelRead, RefusesWhatItCannotDecode) {
    CLeakCheck leaks;
    CBitmap bitmap;
    ASSERT_EQ(CreateChannelBitmap(4, 4, 8, 1, 0, bitmap.Out()), ERR_NONE);
    COpenFile file(ChannelFile(kChannelRaw, PatternRows(4, 4)));
    // Rows of negative width: their size is unknown.
    EXPECT_EQ(ReadChannel(file, kChannelRaw, 0, bitmap.Get(), MakeRect(3, 0, 1, 2)), ERR_BAD_FILE);
    EXPECT_EQ(ReadChannel(file, kChannelRaw, 0, 0, MakeRect(0, 0, 4, 4)), ERR_BAD_PARAMETER);
    EXPECT_EQ(ReadChannel(file, 3, 0, bitmap.Get(), MakeRect(0, 0, 4, 4)), ERR_BAD_PARAMETER);
    EXPECT_EQ(file.Reads(), 0u);
}

// Writes a 40-byte header of the given fields into a block of `size`
// bytes.
HGLOBAL HandMadeDib(size_t size, int32_t width, int32_t height, uint16_t depth, uint32_t colours) {
    HGLOBAL block = GlobalAlloc(GHND, size);
    uint8_t* bytes = static_cast<uint8_t*>(GlobalLock(block));
    ByteWriter header;
    header.U32(40).I32(width).I32(height).U16(1).U16(depth).Zeros(12).U32(colours).U32(colours);
    std::memcpy(bytes, header.Data().data(), std::min(size, header.Size()));
    GlobalUnlock(block);
    return block;
}

TEST(ChannelRead, BitmapsThatDoNotHoldTheirRowsAreRefused) {
    CLeakCheck leaks;
    struct SCase {
        const char* name;
        size_t size;
        int32_t width, height;
        uint16_t depth;
        uint32_t colours;
        KelvorErrorCode expected;
    } cases[] = {
        {"ShortHeader", 20, 4, 4, 8, 256, ERR_BAD_PARAMETER},
        {"RowsPastTheBlock", 40 + 1024 + 15, 4, 4, 8, 256, ERR_BAD_PARAMETER},
        {"HugeColourCount", 40 + 16, 4, 1, 8, 0x40000000, ERR_BAD_PARAMETER},
        {"TopDown", 40 + 1024 + 16, 4, -4, 8, 256, ERR_BAD_PARAMETER},
        {"Exact", 40 + 1024 + 16, 4, 4, 8, 256, ERR_NONE},
        {"OtherDepthDecodesNothing", 40, 4, 4, 16, 0, ERR_NONE},
    };
    for (const SCase& c : cases) {
        HGLOBAL dib = HandMadeDib(c.size, c.width, c.height, c.depth, c.colours);
        COpenFile file(ChannelFile(kChannelRaw, PatternRows(4, 4)));
        EXPECT_EQ(ReadChannel(file, kChannelRaw, 0, dib, MakeRect(0, 0, 4, 4)), c.expected)
            << c.name;
        EXPECT_EQ(file.Position(), c.expected == ERR_NONE && c.depth == 8 ? 16u : 0u) << c.name;
        GlobalFree(dib);
    }
}

} // namespace
} // namespace qvxtest
