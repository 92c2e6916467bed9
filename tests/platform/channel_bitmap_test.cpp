// Channel bitmaps: header, colour table and fill of each depth, empty ones
// included, in fresh and in used memory; the sizes and depths that are
// refused.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dib.h"
#include "platform/testing.h"
#include "reader/channel_fixture.h"
#include "support/composite_blocks.h"
#include "support/leak_check.h"

namespace qvxtest {
namespace {

// Makes bitmaps with CreateChannelBitmap and inspects the global memory block behind the handle.
// In an SBitmapCase, width to fill are the arguments, while stride and colours are the layout
// expected back; the parameterised test derives the image size, block size, colour table and rows
// from them. The tests after it cover a reused block, refused arguments, excessive sizes and
// failed allocations. Where no bitmap is made, the handle passed in must still be 0.
struct SBitmapCase {
    const char* name;
    int64_t width;
    int64_t height;
    uint16_t depth;
    uint8_t grey;
    uint8_t fill;
    uint32_t stride;
    uint32_t colours;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SBitmapCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const SBitmapCase& c, std::ostream* out) {
    *out << c.name;
}

class ChannelBitmapTest : public ::testing::TestWithParam<SBitmapCase> {};

TEST_P(ChannelBitmapTest, HeaderPaletteAndFill) {
    const SBitmapCase& c = GetParam();
    // Declared before the bitmap and so destroyed after it, once the bitmap's own destructor has
    // run.
    CLeakCheck leaks;
    CBitmap bitmap;
    ASSERT_EQ(CreateChannelBitmap(c.width, c.height, c.depth, c.grey, c.fill, bitmap.Out()),
              ERR_NONE);
    CDibView view(bitmap.Get());
    ASSERT_TRUE(view.Valid());
    EXPECT_EQ(view.Width(), c.width);
    EXPECT_EQ(view.Height(), c.height);
    EXPECT_EQ(view.BitCount(), c.depth);
    // Planes and bit count are two 16-bit fields that share this word; the mask keeps the lower
    // one, planes.
    EXPECT_EQ(view.Field32(12) & 0xFFFF, 1u) << "planes";
    EXPECT_EQ(view.Field32(16), 0u) << "compression";
    EXPECT_EQ(view.Field32(20), c.stride * c.height) << "image size";
    EXPECT_EQ(view.XPelsPerMeter(), 0);
    EXPECT_EQ(view.YPelsPerMeter(), 0);
    EXPECT_EQ(view.ColoursUsed(), c.colours);
    EXPECT_EQ(view.Field32(36), c.colours) << "colours important";
    EXPECT_EQ(view.Stride(), c.stride);
    // A 40-byte header, 4 bytes per colour, then the rows. GreyRamp gives 40 + 1024 + 8 * 2 =
    // 1080, and NoRows24 is the header alone.
    EXPECT_EQ(GlobalSize(bitmap.Get()), 40 + 4 * c.colours + c.stride * c.height);

    for (uint32_t i = 0; i < c.colours; ++i) {
        // Black is the default, which entry 0 of a one-bit table and all entries of a four-bit
        // table keep. The fourth byte is 0 in every entry.
        std::array<uint8_t, 4> expected{0, 0, 0, 0};
        if (c.depth == 1 && i == 1) {
            expected = {255, 255, 255, 0};
        } else if (c.depth == 8 && c.grey) {
            uint8_t level = static_cast<uint8_t>(i);
            expected = {level, level, level, 0};
        }
        EXPECT_EQ(view.Palette(i), expected) << "entry " << i;
    }
    for (int32_t y = 0; y < view.Height(); ++y) {
        // The whole stride is compared, so the fill must also cover the row ends: OneBitWhite has
        // 10 bits of pixels per row, yet all 4 bytes are 0xFF.
        EXPECT_EQ(RowBytes(bitmap.Get(), y), std::vector<uint8_t>(c.stride, c.fill)) << "row " << y;
    }
}

// Strides are rounded up to whole 4-byte units: 33 one-bit pixels need 8 bytes, and 3 pixels of 24
// bits need 9, so 12. NoRows24 keeps its stride of 16 although it has no row.
INSTANTIATE_TEST_SUITE_P(
    Depths, ChannelBitmapTest,
    ::testing::Values(SBitmapCase{"OneBitWhite", 10, 3, 1, 0, 0xFF, 4, 2},
                      SBitmapCase{"OneBitWide", 33, 2, 1, 0, 0, 8, 2},
                      SBitmapCase{"FourBit", 5, 2, 4, 0, 0x11, 4, 16},
                      SBitmapCase{"GreyRamp", 6, 2, 8, 1, 0, 8, 256},
                      SBitmapCase{"EightBitZeroPalette", 4, 1, 8, 0, 7, 4, 256},
                      SBitmapCase{"White24", 3, 2, 24, 0, 255, 12, 0},
                      SBitmapCase{"Black24", 1, 1, 24, 0, 0, 4, 0},
                      // An empty rectangle's bitmap: header and colour table,
                      // no pixel.
                      SBitmapCase{"NoColumns", 0, 4, 8, 1, 0, 0, 256},
                      SBitmapCase{"NoRows24", 5, 0, 24, 0, 255, 16, 0},
                      SBitmapCase{"NothingOneBit", 0, 0, 1, 0, 0, 0, 2}),
    [](const ::testing::TestParamInfo<SBitmapCase>& info) { return info.param.name; });

// A bitmap with a fill, made in memory that held other bytes (a large
// block freed and taken again by the next block of its size), is the same
// block byte for byte as one made in fresh memory: header, colour table,
// pixels and row ends.
TEST(ChannelBitmap, AFilledBitmapInUsedMemoryIsTheSameAsInFreshMemory) {
    struct SCase {
        int64_t width, height;
        uint16_t depth;
        uint8_t grey, fill;
    };
    // The widths leave row ends to compare: 1401 * 3 = 4203 bytes round up to 4204, and 2101 to
    // 2104. The smallest block is 4204 * 1000 + 40 = 4204040 bytes, just above the 4194304 asked
    // for below.
    for (SCase c :
         {SCase{1401, 1000, 24, 0, 255}, SCase{2101, 2100, 8, 0, 7}, SCase{2101, 2100, 8, 1, 9}}) {
        SCOPED_TRACE(c.depth * 10 + c.grey);
        CLeakCheck leaks;
        CBitmap fresh;
        ASSERT_EQ(CreateChannelBitmap(c.width, c.height, c.depth, c.grey, c.fill, fresh.Out()),
                  ERR_NONE);
        const size_t size = GlobalSize(fresh.Get());
        ASSERT_GE(size, size_t(4) << 20) << "large enough to be kept";
        CBitmap used;
        {
            gwqvx::testing::UnmapKeptLargeBlocks(); // so that the block below is taken
            HGLOBAL before = GlobalAlloc(GMEM_MOVEABLE, size);
            void* memory = GlobalLock(before);
            ASSERT_NE(memory, nullptr);
            // Any byte that the creation leaves unwritten would still be 0x5A and differ from the
            // fresh bitmap, unless that byte is 0x5A there too.
            std::memset(memory, 0x5A, size);
            GlobalUnlock(before);
            GlobalFree(before);
            ASSERT_EQ(CreateChannelBitmap(c.width, c.height, c.depth, c.grey, c.fill, used.Out()),
                      ERR_NONE);
            // Without the same address the comparison below would say nothing about used memory.
            // The old pointer is only compared here, not read through.
            EXPECT_EQ(GlobalLock(used.Get()), memory) << "the freed block was taken again";
            GlobalUnlock(used.Get());
        }
        EXPECT_TRUE(GlobalBytes(used.Get()) == GlobalBytes(fresh.Get()));
    }
}

TEST(ChannelBitmap, RefusesDepthsAndSizesItCannotMake) {
    CLeakCheck leaks;
    uint64_t allocations = gwqvx::testing::GlobalAllocCalls();
    HGLOBAL handle = 0;
    for (uint16_t depth : {0, 2, 16, 32}) {
        EXPECT_EQ(CreateChannelBitmap(4, 4, depth, 0, 0, &handle), ERR_BAD_PARAMETER) << depth;
    }
    // A negative side is refused even when the other is 0, so the check may not be skipped for
    // empty bitmaps. The last two sizes are one above INT32_MAX.
    const int64_t sizes[][2] = {
        {-1, 4}, {4, -5}, {-1, 0}, {0, -1}, {int64_t(1) << 31, 1}, {1, int64_t(1) << 31}};
    for (const auto& size : sizes) {
        EXPECT_EQ(CreateChannelBitmap(size[0], size[1], 8, 1, 0, &handle), ERR_BAD_PARAMETER)
            << size[0] << " x " << size[1];
    }
    EXPECT_EQ(CreateChannelBitmap(4, 4, 8, 1, 0, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(handle, 0u);
    // An unchanged count shows that the arguments are checked before any memory is taken.
    EXPECT_EQ(gwqvx::testing::GlobalAllocCalls(), allocations) << "nothing was allocated";
}

TEST(ChannelBitmap, TooLargeIsOutOfMemory) {
    CLeakCheck leaks;
    HGLOBAL handle = 0;
    // Beyond 32 bits: refused before allocating.
    EXPECT_EQ(CreateChannelBitmap(INT32_MAX, INT32_MAX, 24, 0, 255, &handle), ERR_OUT_OF_MEMORY);
    // The pixels alone take 2^32 bytes, which would wrap to 0 in 32-bit arithmetic and pass for a
    // tiny bitmap.
    EXPECT_EQ(CreateChannelBitmap(65536, 65536, 8, 1, 0, &handle), ERR_OUT_OF_MEMORY);
    // Within 32 bits but more than global memory gives.
    EXPECT_EQ(CreateChannelBitmap(50000, 50000, 8, 1, 0, &handle), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(handle, 0u);
}

TEST(ChannelBitmap, FailedAllocationLeavesNothing) {
    // A nonzero argument means that an allocation fails in this run, and 0 that the call must
    // succeed. Only success may set the handle, and that bitmap is freed here.
    ForEachAllocationFailure([](uint64_t failing) {
        HGLOBAL handle = 0;
        KelvorErrorCode result = CreateChannelBitmap(7, 5, 8, 1, 3, &handle);
        EXPECT_EQ(result, failing ? ERR_OUT_OF_MEMORY : ERR_NONE);
        EXPECT_EQ(handle != 0, result == ERR_NONE);
        if (handle) {
            GlobalFree(handle);
        }
    });
}

} // namespace
} // namespace qvxtest
