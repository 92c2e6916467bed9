// Large mappings let go are parked for the next request they fit: the
// smallest that fits is taken and cut to length, zeroed when asked; at
// most a few (and a bounded number of bytes) are parked, the oldest making
// room; a request none fits unmaps them all before fresh memory is mapped;
// a global block freed outside any decode comes back the same way.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/posix/huge_mapping.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "support/mapped_memory.h"

namespace {

using gwqvx::testing::ParkedMappings;
using qvxtest::Mapped;

constexpr size_t kMiB = size_t(1) << 20;

// Starts and ends each test with nothing parked.
class HugeMappingTest : public ::testing::Test {
protected:
    void SetUp() override { UnmapParkedMappings(); }
    void TearDown() override { UnmapParkedMappings(); }
};

// A mapping of `bytes` with every byte set to `value`.
uint8_t* Filled(size_t bytes, uint8_t value) {
    auto* area = static_cast<uint8_t*>(TakeHugeMapping(bytes, false));
    if (area) {
        std::memset(area, value, HugePageLength(bytes));
    }
    return area;
}

bool AllZero(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(HugeMappingTest, TheSmallestParkedMappingThatFitsIsTakenAndCut) {
    uint8_t* large = Filled(10 * kMiB, 0x11);
    uint8_t* middle = Filled(6 * kMiB, 0x22);
    uint8_t* small = Filled(2 * kMiB, 0x33);
    ASSERT_TRUE(large && middle && small);
    ReleaseHugeMapping(large, 10 * kMiB);
    ReleaseHugeMapping(middle, 6 * kMiB);
    ReleaseHugeMapping(small, 2 * kMiB);
    EXPECT_EQ(ParkedMappings(), 3u);
    EXPECT_TRUE(Mapped(middle, 6 * kMiB)) << "a parked mapping stays mapped";

    auto* taken = static_cast<uint8_t*>(TakeHugeMapping(3 * kMiB + 1, true));
    EXPECT_EQ(taken, middle) << "the smallest that holds 4 MiB";
    EXPECT_FALSE(Mapped(middle + 4 * kMiB, 2 * kMiB)) << "cut to its length";
    EXPECT_TRUE(AllZero(taken, 4 * kMiB)) << "zeroed when asked";
    EXPECT_EQ(ParkedMappings(), 2u);

    auto* again = static_cast<uint8_t*>(TakeHugeMapping(8 * kMiB, false));
    EXPECT_EQ(again, large);
    std::memset(again, 0x44, 8 * kMiB); // writable whatever it held
    ReleaseHugeMapping(taken, 4 * kMiB);
    ReleaseHugeMapping(again, 8 * kMiB);
}

TEST_F(HugeMappingTest, ARequestNoneFitsUnmapsEveryParkedOneFirst) {
    uint8_t* a = Filled(2 * kMiB, 1);
    uint8_t* b = Filled(4 * kMiB, 2);
    ASSERT_TRUE(a && b);
    ReleaseHugeMapping(a, 2 * kMiB);
    ReleaseHugeMapping(b, 4 * kMiB);
    auto* fresh = static_cast<uint8_t*>(TakeHugeMapping(6 * kMiB, false));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(ParkedMappings(), 0u);
    EXPECT_TRUE(AllZero(fresh, 6 * kMiB)) << "fresh memory comes zeroed";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fresh) % kHugePage, 0u);
    ReleaseHugeMapping(fresh, 6 * kMiB);
}

TEST_F(HugeMappingTest, TheParkIsBoundedAndKeepsTheNewest) {
    std::vector<uint8_t*> areas;
    for (int i = 0; i <= kMostParkedMappings; ++i) {
        areas.push_back(Filled(2 * kMiB, uint8_t(i)));
        ASSERT_NE(areas.back(), nullptr);
    }
    for (uint8_t* area : areas) {
        ReleaseHugeMapping(area, 2 * kMiB);
    }
    EXPECT_EQ(ParkedMappings(), size_t(kMostParkedMappings));
    EXPECT_FALSE(Mapped(areas[0], 2 * kMiB)) << "the oldest made room";
    EXPECT_TRUE(Mapped(areas.back(), 2 * kMiB));

    // Too many bytes: the one let go last stays, the older ones make room.
    const size_t big = HugePageLength(kMostParkedBytes / 2 + 1);
    uint8_t* first = Filled(big, 5);
    uint8_t* second = Filled(big, 6);
    ASSERT_TRUE(first && second);
    ReleaseHugeMapping(first, big);
    ReleaseHugeMapping(second, big);
    EXPECT_EQ(ParkedMappings(), 1u);
    EXPECT_FALSE(Mapped(first, big));
    EXPECT_TRUE(Mapped(second, big));

    // Not a whole mapping of its own: unmapped at once.
    auto* other = static_cast<uint8_t*>(
        mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(other, MAP_FAILED);
    ReleaseHugeMapping(other, 3 * 4096);
    EXPECT_FALSE(Mapped(other, 3 * 4096));
    EXPECT_EQ(ParkedMappings(), 1u);
}

TEST_F(HugeMappingTest, AGlobalBlockFreedOutsideADecodeIsTakenByTheNextOfItsSize) {
    const size_t bytes = 8 * kMiB + 3;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    ASSERT_NE(block, 0u);
    void* memory = GlobalLock(block);
    std::memset(memory, 0x5A, bytes);
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(ParkedMappings(), 1u);

    HGLOBAL next = GlobalAlloc(GHND, bytes);
    ASSERT_NE(next, 0u);
    const auto* bytesOfNext = static_cast<const uint8_t*>(GlobalLock(next));
    EXPECT_EQ(bytesOfNext, memory);
    EXPECT_TRUE(AllZero(bytesOfNext, bytes)) << "zeroed as the flags ask";
    GlobalUnlock(next);
    GlobalFree(next);
}

} // namespace
