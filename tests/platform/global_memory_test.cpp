// Global memory of the portable build: zero fill, lock counts, handle
// identity, freeing, sizes, the 2 GiB limit and injected failures (large
// blocks kept for reuse: large_blocks_test.cpp).

#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

using gwqvx::testing::FailNthGlobalAlloc;
using gwqvx::testing::GlobalAllocCalls;
using gwqvx::testing::InvalidGlobalHandleUses;
using gwqvx::testing::LiveGlobalBlocks;

// Exercises the global memory calls together with the testing counters that watch them. Blocks are
// named by handles: a lock gives the address, an unlock takes it back, and a free ends the handle.
// The failure injection and the live, call and invalid-use counters outlast a single test, so
// tests compare them with values taken beforehand rather than with zero. The helper here locks a
// block, compares every byte with a value, and unlocks it again.
bool AllBytesAre(HGLOBAL block, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    size_t size = GlobalSize(block);
    // A failed lock makes the answer false and keeps the loop from reading through a null pointer.
    bool same = bytes != nullptr;
    for (size_t i = 0; same && i < size; ++i) {
        same = bytes[i] == value;
    }
    GlobalUnlock(block);
    return same;
}

class GlobalMemoryTest : public ::testing::Test {
protected:
    void TearDown() override {
        // An injected failure that was never reached would otherwise hit an allocation of the next
        // test.
        FailNthGlobalAlloc(0);
        EXPECT_EQ(LiveGlobalBlocks(), m_liveAtStart) << "a block was left alive";
    }

    // Read while the fixture is constructed, before the test body runs; GoogleTest builds a new
    // fixture for each test.
    size_t m_liveAtStart = LiveGlobalBlocks();
};

// A freed block's memory is usually handed out again at once; dirty it first
// so that a zero-filled block is zero because of the flag.
TEST_F(GlobalMemoryTest, ZeroInitFlagsFillWithZeros) {
    // GHND is GMEM_MOVEABLE and GMEM_ZEROINIT together, so both ways of asking for zeros are
    // tried.
    for (unsigned flags : {unsigned(GMEM_ZEROINIT), unsigned(GHND)}) {
        SCOPED_TRACE(flags);
        HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, 4096);
        ASSERT_NE(dirty, 0u);
        std::memset(GlobalLock(dirty), 0xA5, 4096);
        GlobalUnlock(dirty);
        GlobalFree(dirty);

        HGLOBAL block = GlobalAlloc(flags, 4096);
        ASSERT_NE(block, 0u);
        EXPECT_TRUE(AllBytesAre(block, 0));
        GlobalFree(block);
    }
}

TEST_F(GlobalMemoryTest, UnlockAnswersNonZeroWhileStillLocked) {
    HGLOBAL block = GlobalAlloc(GHND, 16);
    void* first = GlobalLock(block);
    ASSERT_NE(first, nullptr);
    // The second lock gives the same address and raises the count to 2. The unlocks then leave 1,
    // answered as non-zero, and 0; one more stays at 0.
    EXPECT_EQ(GlobalLock(block), first);
    EXPECT_NE(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalUnlock(block), 0) << "unlocking an unlocked block";
    EXPECT_EQ(GlobalFree(block), 0u);
}

TEST_F(GlobalMemoryTest, HandlesAreNeverZeroAndNotReusedWhileAlive) {
    std::vector<HGLOBAL> live;
    std::set<HGLOBAL> seen;
    // Half the handles survive into the next round: 200 made and 100 kept, then 300 and 150, 350
    // and 175, 375 and 187.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 200; ++i) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
            ASSERT_NE(block, 0u);
            EXPECT_TRUE(seen.insert(block).second) << "handle " << block << " given twice";
            live.push_back(block);
        }
        // Free every other block: the handles that stay alive must not come
        // back in the next round.
        std::vector<HGLOBAL> kept;
        for (size_t i = 0; i < live.size(); ++i) {
            if (i % 2 == 0) {
                ASSERT_EQ(GlobalFree(live[i]), 0u);
                // A freed handle may be given out again, so it leaves the set; only handles still
                // alive must stay unique.
                seen.erase(live[i]);
            } else {
                kept.push_back(live[i]);
            }
        }
        live.swap(kept);
    }
    for (HGLOBAL block : live) {
        GlobalFree(block);
    }
}

TEST_F(GlobalMemoryTest, CallsOnAFreedHandleFailAndAreCounted) {
    HGLOBAL block = GlobalAlloc(GHND, 32);
    ASSERT_EQ(GlobalFree(block), 0u);

    struct SCase {
        const char* call;
        bool (*failsOn)(HGLOBAL);
    };
    // Each call has its own sign of failure; GlobalFree answers with the handle itself, where
    // success gives 0.
    const SCase cases[] = {
        {"GlobalFree", [](HGLOBAL h) { return GlobalFree(h) == h; }},
        {"GlobalLock", [](HGLOBAL h) { return GlobalLock(h) == nullptr; }},
        {"GlobalUnlock", [](HGLOBAL h) { return GlobalUnlock(h) == 0; }},
        {"GlobalSize", [](HGLOBAL h) { return GlobalSize(h) == 0; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.call);
        uint64_t before = InvalidGlobalHandleUses();
        EXPECT_TRUE(c.failsOn(block));
        // The counter is needed as well as the answer: GlobalUnlock also gives 0 for a good block
        // whose last lock goes.
        EXPECT_EQ(InvalidGlobalHandleUses(), before + 1);
    }
}

TEST_F(GlobalMemoryTest, SizeIsTheRequestedSize) {
    // A request for 0 bytes still gives a real handle, and 4097 is reported exactly, not rounded
    // up to a page or allocation unit.
    for (size_t bytes : {size_t(0), size_t(1), size_t(4097)}) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        ASSERT_NE(block, 0u);
        EXPECT_EQ(GlobalSize(block), bytes);
        GlobalFree(block);
    }
}

// More than the 32-bit platform can give fails at once; a real attempt at
// such sizes would take gigabytes (or abort under the address sanitizer).
TEST_F(GlobalMemoryTest, RequestAboveTwoGiBFailsLikeAnyAllocationFailure) {
    // The first size is one byte above 2^31; SIZE_MAX would wrap to a small number if anything
    // were added to it.
    for (size_t bytes : {(size_t(1) << 31) + 1, SIZE_MAX}) {
        SCOPED_TRACE(bytes);
        uint64_t calls = GlobalAllocCalls();
        EXPECT_EQ(GlobalAlloc(GHND, bytes), 0u);
        // A refused request still counts as a call, though it adds no live block.
        EXPECT_EQ(GlobalAllocCalls(), calls + 1);
        EXPECT_EQ(LiveGlobalBlocks(), m_liveAtStart);
    }
}

TEST_F(GlobalMemoryTest, FailNthFailsExactlyThatCall) {
    for (uint64_t n : {1, 2, 5}) {
        SCOPED_TRACE(n);
        FailNthGlobalAlloc(n);
        std::vector<HGLOBAL> blocks;
        // Three calls follow the failing one to show that the injection works once. For n = 2,
        // five calls are made, the second fails and four blocks remain to be freed.
        for (uint64_t call = 1; call <= n + 3; ++call) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
            EXPECT_EQ(block == 0, call == n) << "call " << call;
            if (block) {
                blocks.push_back(block);
            }
        }
        for (HGLOBAL block : blocks) {
            GlobalFree(block);
        }
    }
}

TEST_F(GlobalMemoryTest, FailNthZeroOrANewRequestCancelsThePendingOne) {
    FailNthGlobalAlloc(1);
    FailNthGlobalAlloc(0);
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_NE(first, 0u);

    // The later request replaces the earlier one. Were both pending, the allocation of second
    // would fail as well as that of third.
    FailNthGlobalAlloc(1);
    FailNthGlobalAlloc(2);
    HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 4);
    HGLOBAL third = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_NE(second, 0u);
    EXPECT_EQ(third, 0u);
    GlobalFree(first);
    GlobalFree(second);
}

TEST_F(GlobalMemoryTest, LiveBlocksCountsAllocationsAndFrees) {
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 4);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(LiveGlobalBlocks(), m_liveAtStart + 2);
    FailNthGlobalAlloc(1);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 4), 0u);
    EXPECT_EQ(LiveGlobalBlocks(), m_liveAtStart + 2) << "a failed allocation counts no block";
    GlobalFree(a);
    EXPECT_EQ(LiveGlobalBlocks(), m_liveAtStart + 1);
    // The handle is dead by now, so the count must not drop a second time while b is still alive.
    GlobalFree(a);
    EXPECT_EQ(LiveGlobalBlocks(), m_liveAtStart + 1) << "a second free changes nothing";
    GlobalFree(b);
}

TEST_F(GlobalMemoryTest, PeakBytesFollowTheMostHeldAtOnce) {
    // Brings the peak down to what is held now, so that larger amounts held by earlier tests
    // cannot hide this one's.
    gwqvx::testing::ResetPeakGlobalBytes();
    uint64_t base = gwqvx::testing::LiveGlobalBytes();
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 1000);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 500);
    GlobalFree(a);
    HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, 200);
    // 1000 + 500 gives the peak of 1500. Freeing a leaves 500, and c brings it to 700, which does
    // not move the peak.
    EXPECT_EQ(gwqvx::testing::LiveGlobalBytes(), base + 700);
    EXPECT_EQ(gwqvx::testing::PeakGlobalBytes(), base + 1500);
    GlobalFree(b);
    GlobalFree(c);
    gwqvx::testing::ResetPeakGlobalBytes();
    // A reset sets the peak to the bytes still held, not to zero.
    EXPECT_EQ(gwqvx::testing::PeakGlobalBytes(), base);
}

} // namespace
