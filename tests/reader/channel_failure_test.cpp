// Channels under failure: allocations, reads and seeks failing on every
// path, truncated data, and a sweep of hostile data and rectangles over all
// depths. Nothing may leak, crash, hang or write outside the bitmap.
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "channel_fixture.h"
#include "platform/dib.h"
#include "reader/channels/decompress.h"
#include "support/channel_data.h"
#include "support/leak_check.h"

namespace qvxtest {
namespace {

struct SFailureCase {
    const char* name;
    uint16_t code;
    uint16_t depth;
    uint16_t kind;
    uint32_t width; // pixels; channel rows hold `rowBytes`
    uint32_t rowBytes;
    uint32_t height;
    int level; // deflate only
};

std::vector<uint8_t> CaseData(const SFailureCase& c) {
    ChannelRows rows = PatternRows(c.rowBytes, c.height, c.width);
    return c.code == kChannelDeflate ? DeflateChannel(rows, c.level) : EncodeChannel(c.code, rows);
}

// Makes the case's bitmap and decodes its channel; answers the first
// failure. The bitmap is released before returning.
KelvorErrorCode RunCase(const SFailureCase& c, COpenFile& file) {
    CBitmap bitmap;
    KelvorErrorCode result = CreateChannelBitmap(c.width, c.height, c.depth, 1, 255, bitmap.Out());
    if (result != ERR_NONE) {
        return result;
    }
    RECT rect = MakeRect(0, 0, static_cast<int32_t>(c.width), static_cast<int32_t>(c.height));
    return ReadChannel(file, c.code, c.kind, bitmap.Get(), rect);
}

void PrintTo(const SFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ChannelFailure : public ::testing::TestWithParam<SFailureCase> {};

TEST_P(ChannelFailure, EachAllocationFailureIsOutOfMemory) {
    const SFailureCase& c = GetParam();
    std::vector<uint8_t> data = WithNextHeader(CaseData(c));
    ForEachAllocationFailure([&](uint64_t failing) {
        COpenFile file(data);
        EXPECT_EQ(RunCase(c, file), failing ? ERR_OUT_OF_MEMORY : ERR_NONE);
    });
}

TEST_P(ChannelFailure, EachReadAndSeekFailureIsPassedOn) {
    const SFailureCase& c = GetParam();
    std::vector<uint8_t> data = WithNextHeader(CaseData(c));
    COpenFile counting(data);
    ASSERT_EQ(RunCase(c, counting), ERR_NONE);
    ASSERT_TRUE(AtNextHeader(counting));
    uint64_t reads = counting.Reads() - 1; // the last read looked at the header
    uint64_t seeks = counting.Seeks() - 1;
    for (uint64_t n = 1; n <= reads; ++n) {
        CLeakCheck leaks;
        COpenFile file(data);
        file.FailNthRead(n);
        EXPECT_EQ(RunCase(c, file), ERR_READ) << "read " << n << " of " << reads;
    }
    for (uint64_t n = 1; n <= seeks; ++n) {
        CLeakCheck leaks;
        COpenFile file(data);
        file.FailNthSeek(n);
        EXPECT_EQ(RunCase(c, file), ERR_SEEK) << "seek " << n << " of " << seeks;
    }
}

// Every shorter prefix fails with ERR_READ, except that a deflate stream
// may lose what follows its last row's data (its checksum) and still give
// the right rows.
TEST_P(ChannelFailure, TruncatedDataIsAReadError) {
    const SFailureCase& c = GetParam();
    std::vector<uint8_t> data = CaseData(c);
    CBitmap whole;
    ASSERT_EQ(CreateChannelBitmap(c.width, c.height, c.depth, 1, 255, whole.Out()), ERR_NONE);
    RECT rect = MakeRect(0, 0, static_cast<int32_t>(c.width), static_cast<int32_t>(c.height));
    COpenFile complete(data);
    ASSERT_EQ(ReadChannel(complete, c.code, c.kind, whole.Get(), rect), ERR_NONE);
    ChannelRows expected;
    for (uint32_t y = 0; y < c.height; ++y) {
        expected.push_back(RowBytes(whole.Get(), static_cast<int32_t>(y)));
    }
    for (size_t size = 0; size < data.size(); ++size) {
        CLeakCheck leaks;
        CBitmap bitmap;
        ASSERT_EQ(CreateChannelBitmap(c.width, c.height, c.depth, 1, 255, bitmap.Out()), ERR_NONE);
        COpenFile file(std::vector<uint8_t>(data.begin(), data.begin() + size));
        KelvorErrorCode result = ReadChannel(file, c.code, c.kind, bitmap.Get(), rect);
        if (result == ERR_NONE && c.code == kChannelDeflate) {
            for (uint32_t y = 0; y < c.height; ++y) {
                EXPECT_EQ(RowBytes(bitmap.Get(), static_cast<int32_t>(y)), expected[y]) << size;
            }
        } else {
            EXPECT_EQ(result, ERR_READ) << "prefix of " << size << " bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelFailure,
    ::testing::Values(SFailureCase{"Raw8", kChannelRaw, 8, 0, 700, 700, 4, 0},
                      SFailureCase{"RunLength24", kChannelRunLength, 24, 2, 700, 700, 4, 0},
                      SFailureCase{"RunLength1", kChannelRunLength, 1, 0, 64, 8, 5, 0},
                      SFailureCase{"Deflate4", kChannelDeflate, 4, 0, 40, 20, 30, 6},
                      SFailureCase{"Deflate24", kChannelDeflate, 24, 3, 900, 900, 3, 6},
                      // The checksum lies beyond the read that completes the row.
                      SFailureCase{"DeflateStored", kChannelDeflate, 8, 0, 2041, 2041, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows outside the bitmap cost their bytes, not their number: billions of
// one-byte rows over a small stream that expands to 32 MiB end quickly with
// ERR_READ when the stream runs out.
TEST(ChannelFailure, EndlessRowsOutsideTheBitmapEndWithTheStream) {
    CLeakCheck leaks;
    std::vector<uint8_t> data = DeflateChannel({ChannelRow(32u << 20, 0)}, 9);
    ASSERT_LT(data.size(), 64u * 1024);
    CBitmap bitmap;
    ASSERT_EQ(CreateChannelBitmap(1, 1, 8, 1, 0, bitmap.Out()), ERR_NONE);
    const RECT tall[] = {MakeRect(0, 0, 1, INT32_MAX), MakeRect(0, INT32_MIN, 1, INT32_MAX),
                         MakeRect(5, 0, 6, INT32_MAX)};
    for (const RECT& rect : tall) {
        COpenFile file(data);
        EXPECT_EQ(ReadChannel(file, kChannelDeflate, 0, bitmap.Get(), rect), ERR_READ);
        EXPECT_LT(file.Reads(), 100000u);
    }
}

// The bytes before the pixel rows, as they stand.
std::vector<uint8_t> HeaderAndPalette(HGLOBAL bitmap) {
    CDibView view(bitmap);
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(bitmap));
    std::vector<uint8_t> head(bytes, bytes + 40 + 4 * view.PaletteEntries());
    GlobalUnlock(bitmap);
    return head;
}

// Random and damaged channel data over random rectangles, most of them
// reaching outside the bitmap. AddressSanitizer sees a write past the
// block; the header check sees one before the rows.
TEST(ChannelFuzz, HostileDataStaysInsideTheBitmap) {
    std::mt19937 random(20240611);
    auto pick = [&](uint32_t below) { return static_cast<uint32_t>(random() % below); };
    const uint16_t depths[] = {1, 4, 8, 24};
    for (int round = 0; round < 4000; ++round) {
        uint16_t depth = depths[pick(4)];
        uint16_t code = static_cast<uint16_t>(pick(7) % 4); // mostly 0..2, some unknown
        int32_t width = 1 + static_cast<int32_t>(pick(40));
        int32_t height = 1 + static_cast<int32_t>(pick(12));
        int32_t left = static_cast<int32_t>(pick(width + 20)) - 10;
        int32_t top = static_cast<int32_t>(pick(height + 10)) - 5;
        RECT rect = MakeRect(left, top, left + static_cast<int32_t>(pick(width + 24)) - 2,
                             top + static_cast<int32_t>(pick(height + 8)) - 2);
        if (pick(50) == 0) {
            rect = MakeRect(INT32_MIN + static_cast<int32_t>(pick(3)), INT32_MAX - 3,
                            INT32_MAX - static_cast<int32_t>(pick(3)), INT32_MAX);
        }
        std::vector<uint8_t> data;
        if (pick(3) == 0) {
            data.resize(pick(900));
            for (uint8_t& byte : data) {
                byte = static_cast<uint8_t>(random());
            }
        } else {
            data = EncodeChannel(code < 3 ? code : 2,
                                 PatternRows(1 + pick(3 * width), 1 + pick(height + 4), round));
            for (uint32_t flips = pick(4); flips > 0 && !data.empty(); --flips) {
                data[pick(static_cast<uint32_t>(data.size()))] ^=
                    static_cast<uint8_t>(1 + pick(255));
            }
            data.resize(data.size() - pick(static_cast<uint32_t>(data.size()) / 4 + 1));
        }
        SCOPED_TRACE(::testing::Message() << "round " << round << ": depth " << depth << " code "
                                          << code << " bitmap " << width << "x" << height);
        CLeakCheck leaks;
        CBitmap bitmap;
        ASSERT_EQ(CreateChannelBitmap(width, height, depth, 1, static_cast<uint8_t>(pick(256)),
                                      bitmap.Out()),
                  ERR_NONE);
        std::vector<uint8_t> head = HeaderAndPalette(bitmap.Get());
        COpenFile file(data);
        KelvorErrorCode result =
            ReadChannel(file, code, static_cast<uint16_t>(pick(5)), bitmap.Get(), rect);
        EXPECT_TRUE(result == ERR_NONE || result == ERR_READ || result == ERR_BAD_FILE ||
                    result == ERR_BAD_PARAMETER)
            << result;
        EXPECT_LE(file.Position(), data.size());
        EXPECT_EQ(HeaderAndPalette(bitmap.Get()), head);
    }
}

} // namespace
} // namespace qvxtest
