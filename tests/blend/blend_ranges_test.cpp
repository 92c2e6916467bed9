/*
 * Checks how four bounds become a table of 256 weights, and how five pairs of such bounds become a
 * complete ranges record. Known shapes are compared with hand-computed entries first, then random
 * bounds test that the result depends on nothing but the bounds. The Table helper builds a single
 * table, and the record test at the end uses it as the yardstick for the tables inside the record.
 * The tests share no data, but the floating-point one alters the state of the thread and has to
 * put it back before it leaves.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <random>
#include <vector>

#include "assembly/blend_ranges.h"

namespace {

// The filler 0xAA makes an entry that the builder skips stand out from the expected weights.
std::vector<uint8_t> Table(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    std::vector<uint8_t> table(256, 0xAA);
    BuildRangeTable(table.data(), b0, b1, b2, b3);
    return table;
}

// Entries [first, first + values.size()) of the table.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& table, size_t first, size_t n) {
    return std::vector<uint8_t>(table.begin() + first, table.begin() + first + n);
}

// The rise has 50 - 0 + 1 = 51 steps, so entry i is (i + 1) * 255 / 51: 5 at entry 0 and 255 at
// entry 50. The fall has 255 - 200 + 1 = 56 steps, counted from the far end and cut to whole
// numbers: entry 255 is 255 / 56 = 4, entry 254 is 510 / 56 = 9. Both outer bounds therefore still
// carry some weight.
TEST(BlendRangeTable, Trapezium) {
    const std::vector<uint8_t> t = Table(0, 50, 200, 255);
    EXPECT_EQ(Slice(t, 0, 8), (std::vector<uint8_t>{5, 10, 15, 20, 25, 30, 35, 40}));
    EXPECT_EQ(Slice(t, 50, 151), std::vector<uint8_t>(151, 255));
    EXPECT_EQ(Slice(t, 248, 8), (std::vector<uint8_t>{36, 31, 27, 22, 18, 13, 9, 4}));
}

// Equal bounds on a side make a slope of one step, so the weight jumps from 0 to 255. Both limits
// belong to the band: entries 50 to 200 are 151 values.
TEST(BlendRangeTable, HardEdgedBand) {
    const std::vector<uint8_t> t = Table(50, 50, 200, 200);
    EXPECT_EQ(Slice(t, 0, 50), std::vector<uint8_t>(50, 0));
    EXPECT_EQ(Slice(t, 50, 151), std::vector<uint8_t>(151, 255));
    EXPECT_EQ(Slice(t, 201, 55), std::vector<uint8_t>(55, 0));
}

// With both inner bounds at 128 there is no plateau, and the peak is 254, not 255. The rise has
// 129 steps, so entry 127 is 128 * 255 / 129 = 253. The loops check that the weights never turn
// back on either side of the peak.
TEST(BlendRangeTable, TriangleMeetsBelowFullStrength) {
    const std::vector<uint8_t> t = Table(0, 128, 128, 255);
    EXPECT_EQ(Slice(t, 0, 4), (std::vector<uint8_t>{1, 3, 5, 7}));
    EXPECT_EQ(t[127], 253);
    EXPECT_EQ(t[128], 254);
    EXPECT_EQ(t[254], 3);
    EXPECT_EQ(t[255], 1);
    for (int i = 1; i <= 128; ++i) {
        EXPECT_GE(t[i], t[i - 1]) << i;
    }
    for (int i = 129; i < 256; ++i) {
        EXPECT_LE(t[i], t[i - 1]) << i;
    }
}

// Four equal bounds give zero everywhere, even at the bound itself, unlike the hard-edged band,
// where the two pairs differ.
TEST(BlendRangeTable, CollapsedBoundsPassNothing) {
    for (uint8_t b : {0, 100, 255}) {
        EXPECT_EQ(Table(b, b, b, b), std::vector<uint8_t>(256, 0)) << int(b);
    }
}

TEST(BlendRangeTable, FallingFirstShape) {
    // Bounds past each other: full strength at both ends, nothing between.
    const std::vector<uint8_t> t = Table(200, 255, 0, 50);
    EXPECT_EQ(t[0], 255);
    EXPECT_EQ(t[125], 0);
    EXPECT_EQ(t[255], 255);
    for (int i = 1; i <= 125; ++i) {
        EXPECT_LE(t[i], t[i - 1]) << i;
    }
}

// Bounds come from the file in any order; every table is filled whole and
// nothing beyond it is touched (the sanitizer build checks the latter).
TEST(BlendRangeTable, AnyBoundsFillTheWholeTable) {
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t bits = random();
        // The two tables start from different fillers, so an entry left unwritten would read 0xAA
        // in one and 0x55 in the other and fail the comparison.
        std::vector<uint8_t> table(256, 0xAA);
        std::vector<uint8_t> second(256, 0x55);
        const uint8_t b[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16),
                              uint8_t(bits >> 24)};
        BuildRangeTable(table.data(), b[0], b[1], b[2], b[3]);
        BuildRangeTable(second.data(), b[0], b[1], b[2], b[3]);
        ASSERT_EQ(table, second) << int(b[0]) << "," << int(b[1]) << "," << int(b[2]) << ","
                                 << int(b[3]);
    }
}

// The calling thread's floating-point state is the host's: another rounding
// mode and unmasked exceptions change no table and trap nowhere (any bounds,
// so divisions by zero and undefined slopes included), and the thread gets
// its state back.
TEST(BlendRangeTable, TheCallersFloatingPointStateChangesNothing) {
    // The expected tables are built first, in the state the thread starts with; the later loops
    // rebuild them from the same bounds under each changed state.
    std::mt19937 random(11);
    std::vector<std::vector<uint8_t>> expected;
    std::vector<uint32_t> bounds;
    for (int i = 0; i < 3000; ++i) {
        bounds.push_back(random());
        const uint32_t b = bounds.back();
        expected.push_back(Table(uint8_t(b), uint8_t(b >> 8), uint8_t(b >> 16), uint8_t(b >> 24)));
    }
    const int rounding = std::fegetround();
    for (int mode : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        // From here a division by zero or an invalid operation that reaches the thread's state
        // unmasked ends the process with a signal instead of passing quietly.
        feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        for (size_t i = 0; i < bounds.size(); ++i) {
            const uint32_t b = bounds[i];
            const std::vector<uint8_t> t =
                Table(uint8_t(b), uint8_t(b >> 8), uint8_t(b >> 16), uint8_t(b >> 24));
            if (t != expected[i]) {
                // FAIL returns from the test at once, so the state is put back before it;
                // otherwise later tests would run with traps on.
                fedisableexcept(FE_ALL_EXCEPT);
                std::fesetround(rounding);
                FAIL() << "rounding mode " << mode << ", bounds " << std::hex << b;
            }
        }
        // Both values are read before the reset below, which would otherwise hide a state the
        // builder had failed to give back.
        const int traps = fegetexcept();
        const int now = std::fegetround();
        fedisableexcept(FE_ALL_EXCEPT);
        std::fesetround(rounding);
        EXPECT_EQ(traps, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        EXPECT_EQ(now, mode);
    }
}

TEST(BlendRanges, InactiveRangesKeepTheirTablesFull) {
    SBlendRangePair entries[5];
    for (auto& e : entries) {
        const uint8_t full[4] = {0, 0, 255, 255};
        std::memcpy(e.source, full, 4);
        std::memcpy(e.destination, full, 4);
    }
    SBlendRanges ranges;
    // The filler is neither 0 nor 1, so flags and count pass only if the builder writes them.
    std::memset(&ranges, 0x11, sizeof(ranges));
    EXPECT_EQ(BuildBlendRanges(entries, &ranges), 0);
    EXPECT_EQ(ranges.count, 0);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(ranges.srcOff[k], 1);
        EXPECT_EQ(ranges.dstOff[k], 1);
        EXPECT_EQ(std::vector<uint8_t>(ranges.srcWeight[k], ranges.srcWeight[k] + 256),
                  std::vector<uint8_t>(256, 255));
        EXPECT_EQ(std::vector<uint8_t>(ranges.dstWeight[k], ranges.dstWeight[k] + 256),
                  std::vector<uint8_t>(256, 255));
    }

    // One active source range (red) and one active destination range (grey).
    const uint8_t red[4] = {0, 50, 200, 255};
    const uint8_t grey[4] = {50, 50, 200, 200};
    std::memcpy(entries[1].source, red, 4);
    std::memcpy(entries[0].destination, grey, 4);
    // The record from the first build is reused, so this also checks that old flags and tables are
    // replaced. Each active side counts on its own: the source of channel 1 and the destination of
    // channel 0 make 2.
    EXPECT_EQ(BuildBlendRanges(entries, &ranges), 2);
    EXPECT_EQ(ranges.count, 2);
    EXPECT_EQ(ranges.srcOff[1], 0);
    EXPECT_EQ(ranges.dstOff[0], 0);
    EXPECT_EQ(ranges.srcOff[0] + ranges.dstOff[1], 2);
    EXPECT_EQ(std::vector<uint8_t>(ranges.srcWeight[1], ranges.srcWeight[1] + 256),
              Table(0, 50, 200, 255));
    EXPECT_EQ(std::vector<uint8_t>(ranges.dstWeight[0], ranges.dstWeight[0] + 256),
              Table(50, 50, 200, 200));
    // Channel 1 is active on its source side only, so its destination table must stay full.
    EXPECT_EQ(ranges.dstWeight[1][0], 255);
}

} // namespace
