// The one allocator of large memory: the smallest kept block that fits is
// taken and cut to length, zeroed when asked; a request none fits moves the
// largest kept block into a fresh mapping and leaves the others kept; at
// most kKeptBytes are kept, the oldest going first; global blocks, pixel
// buffers and file copies all let go into it and take from it; and many
// threads taking and letting go at once neither share a block nor keep
// more than the cap.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/pixel_memory.h"
#include "platform/posix/large_blocks.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "support/mapped_memory.h"
#include "support/temp_file.h"

namespace {

using gwqvx::testing::KeptLargeBlocks;
using gwqvx::testing::UnmapKeptLargeBlocks;
using qvxtest::Mapped;

constexpr size_t kMiB = size_t(1) << 20;

// Starts and ends each test with nothing kept.
class LargeBlocksTest : public ::testing::Test {
protected:
    void SetUp() override { UnmapKeptLargeBlocks(); }
    void TearDown() override { UnmapKeptLargeBlocks(); }
};

// A block of `bytes` with every byte set to `value`.
uint8_t* Filled(size_t bytes, uint8_t value) {
    auto* block = static_cast<uint8_t*>(TakeLargeBlock(bytes, false));
    if (block) {
        std::memset(block, value, LargeBlockLength(bytes));
    }
    return block;
}

bool AllZero(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

bool Aligned(const void* block) {
    return reinterpret_cast<uintptr_t>(block) % kHugePage == 0;
}

TEST_F(LargeBlocksTest, TheSmallestKeptBlockThatFitsIsTakenCutAndZeroedWhenAsked) {
    uint8_t* large = Filled(10 * kMiB, 0x11);
    uint8_t* middle = Filled(6 * kMiB, 0x22);
    uint8_t* small = Filled(2 * kMiB, 0x33);
    ASSERT_TRUE(large && middle && small);
    EXPECT_TRUE(Aligned(large) && Aligned(middle) && Aligned(small));
    KeepOrUnmapLargeBlock(large, 10 * kMiB);
    KeepOrUnmapLargeBlock(middle, 6 * kMiB);
    KeepOrUnmapLargeBlock(small, 2 * kMiB);
    EXPECT_EQ(KeptLargeBlocks().count, 3u);
    EXPECT_EQ(KeptLargeBlocks().bytes, 18 * kMiB);
    EXPECT_TRUE(Mapped(middle, 6 * kMiB)) << "a kept block stays mapped";

    auto* taken = static_cast<uint8_t*>(TakeLargeBlock(3 * kMiB + 1, true));
    EXPECT_EQ(taken, middle) << "the smallest that holds 4 MiB";
    EXPECT_FALSE(Mapped(middle + 4 * kMiB, 2 * kMiB)) << "cut to its length";
    EXPECT_TRUE(AllZero(taken, 3 * kMiB + 1)) << "zeroed when asked";
    EXPECT_EQ(KeptLargeBlocks().bytes, 12 * kMiB);

    auto* again = static_cast<uint8_t*>(TakeLargeBlock(8 * kMiB, false));
    EXPECT_EQ(again, large);
    std::memset(again, 0x44, 8 * kMiB); // writable whatever it held
    KeepOrUnmapLargeBlock(taken, 4 * kMiB);
    KeepOrUnmapLargeBlock(again, 8 * kMiB);
}

// No kept block holds the request: the largest moves into the front of a
// fresh mapping (kept memory never sits beside fresh memory of a growing
// decode), and the others stay kept for whoever let them go.
TEST_F(LargeBlocksTest, ARequestNoneFitsTakesOverTheLargestAndLeavesTheRest) {
    for (const bool zeroed : {true, false}) {
        SCOPED_TRACE(zeroed);
        uint8_t* a = Filled(2 * kMiB, 1);
        uint8_t* b = Filled(4 * kMiB, 2);
        ASSERT_TRUE(a && b);
        KeepOrUnmapLargeBlock(a, 2 * kMiB);
        KeepOrUnmapLargeBlock(b, 4 * kMiB);
        auto* grown = static_cast<uint8_t*>(TakeLargeBlock(6 * kMiB + 5, zeroed));
        ASSERT_NE(grown, nullptr);
        EXPECT_TRUE(Aligned(grown));
        EXPECT_FALSE(Mapped(b, 4 * kMiB)) << "the largest was taken over";
        EXPECT_EQ(KeptLargeBlocks().count, 1u);
        EXPECT_TRUE(Mapped(a, 2 * kMiB)) << "the other stays kept";
        if (zeroed) {
            EXPECT_TRUE(AllZero(grown, 6 * kMiB + 5));
        } else {
            EXPECT_TRUE(AllZero(grown + 4 * kMiB, 4 * kMiB)) << "the fresh part is zero";
        }
        std::memset(grown, 0x5A, 8 * kMiB);
        KeepOrUnmapLargeBlock(grown, 8 * kMiB);
        UnmapKeptLargeBlocks();
    }
    auto* fresh = static_cast<uint8_t*>(TakeLargeBlock(3 * kMiB, false));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Aligned(fresh));
    EXPECT_TRUE(AllZero(fresh, 4 * kMiB)) << "fresh memory comes zeroed";
    KeepOrUnmapLargeBlock(fresh, 4 * kMiB);
}

TEST_F(LargeBlocksTest, AtMostTheCapIsKeptAndTheOldestGoesFirst) {
    // Untouched blocks: mapped, but nothing resident. All are taken before
    // any is let go, so that each is fresh.
    void* half = TakeLargeBlock(kKeptBytes / 2, false);
    void* huge = TakeLargeBlock(kKeptBytes + 1, false);
    ASSERT_TRUE(half && huge);
    std::vector<void*> blocks;
    for (size_t kept = 0; kept <= kKeptBytes; kept += 2 * kMiB) {
        blocks.push_back(TakeLargeBlock(2 * kMiB, false));
        ASSERT_NE(blocks.back(), nullptr);
    }
    for (void* block : blocks) {
        KeepOrUnmapLargeBlock(block, 2 * kMiB);
    }
    EXPECT_EQ(KeptLargeBlocks().bytes, kKeptBytes);
    EXPECT_FALSE(Mapped(blocks[0], 2 * kMiB)) << "the oldest made room";
    EXPECT_TRUE(Mapped(blocks[1], 2 * kMiB));
    EXPECT_TRUE(Mapped(blocks.back(), 2 * kMiB));

    // Half the cap more: the oldest half goes, the newest stay.
    const size_t kept = KeptLargeBlocks().count;
    KeepOrUnmapLargeBlock(half, kKeptBytes / 2);
    EXPECT_EQ(KeptLargeBlocks().bytes, kKeptBytes);
    EXPECT_EQ(KeptLargeBlocks().count, kept - kKeptBytes / (4 * kMiB) + 1);
    EXPECT_FALSE(Mapped(blocks[kKeptBytes / (4 * kMiB)], 2 * kMiB));
    EXPECT_TRUE(Mapped(blocks[kKeptBytes / (4 * kMiB) + 1], 2 * kMiB));

    // More than the cap, or not a whole block: unmapped at once.
    KeepOrUnmapLargeBlock(huge, LargeBlockLength(kKeptBytes + 1));
    EXPECT_FALSE(Mapped(huge, kKeptBytes));
    auto* other = static_cast<uint8_t*>(
        mmap(nullptr, 3 * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(other, MAP_FAILED);
    KeepOrUnmapLargeBlock(other, 3 * 4096);
    EXPECT_FALSE(Mapped(other, 3 * 4096));
    EXPECT_EQ(KeptLargeBlocks().bytes, kKeptBytes);
}

// A file of `bytes` bytes, each byte its offset's low byte, and its view.
class CView {
public:
    explicit CView(size_t bytes) : m_file(Pattern(bytes)) {
        m_handle = CreateFileA(m_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        m_mapping = CreateFileMappingA(m_handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
        m_view = static_cast<const uint8_t*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    }
    ~CView() {
        CloseHandle(m_mapping);
        CloseHandle(m_handle);
    }
    const uint8_t* View() const { return m_view; }

private:
    static std::vector<uint8_t> Pattern(size_t bytes) {
        std::vector<uint8_t> pattern(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            pattern[i] = uint8_t(i);
        }
        return pattern;
    }
    qvxtest::CTempFile m_file;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    HANDLE m_mapping = nullptr;
    const uint8_t* m_view = nullptr;
};

void* AddressOf(HGLOBAL block) {
    void* memory = GlobalLock(block);
    GlobalUnlock(block);
    return memory;
}

// A file's copy let go becomes a pixel buffer, that buffer let go a global
// block (zeroed as its flags ask), and that block let go a pixel buffer.
TEST_F(LargeBlocksTest, FileCopiesPixelBuffersAndGlobalBlocksShareTheKeptBlocks) {
    const uint8_t* copy = nullptr;
    {
        CView view(6 * kMiB + 100);
        copy = view.View();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy[6 * kMiB + 99], uint8_t(6 * kMiB + 99));
        ASSERT_TRUE(UnmapViewOfFile(copy));
    }
    EXPECT_EQ(KeptLargeBlocks().count, 1u);
    auto* pixels = static_cast<uint8_t*>(AllocatePixels(5 * kMiB));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels, copy + 64) << "the copy's pages, behind the buffer's header";
    std::memset(pixels, 0x5A, 5 * kMiB); // writable again
    FreePixels(pixels);

    HGLOBAL block = GlobalAlloc(GHND, 5 * kMiB + 7);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(AddressOf(block), copy);
    const auto* bytes = static_cast<const uint8_t*>(AddressOf(block));
    EXPECT_TRUE(AllZero(bytes, 5 * kMiB + 7)) << "zeroed as the flags ask";
    GlobalFree(block);
    EXPECT_EQ(KeptLargeBlocks().count, 1u);

    HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, 64 * 1024);
    GlobalFree(small);
    FreePixels(AllocatePixels(100));
    EXPECT_EQ(KeptLargeBlocks().count, 1u) << "small ones come from the heap";
}

// The resident 4 KiB pages of the `length` bytes at `at`.
size_t ResidentPages(const uint8_t* at, size_t length) {
    std::vector<unsigned char> pages(length / 4096);
    if (::mincore(const_cast<uint8_t*>(at), length, pages.data()) != 0) {
        return 0;
    }
    size_t resident = 0;
    for (unsigned char page : pages) {
        resident += page & 1;
    }
    return resident;
}

// A bitmap of whole megabytes and a header is a block with a last 2 MiB
// it hardly uses: a byte written there makes one small page resident, not
// a huge page of 2 MiB, in a fresh block and in one grown from a kept one.
// (Where the system gives no huge pages the figures hold too.)
TEST_F(LargeBlocksTest, TheLastPartlyUsedHugePageOfABlockKeepsSmallPages) {
    const size_t bytes = 4 * kMiB + 64;
    for (const bool grown : {false, true}) {
        SCOPED_TRACE(grown ? "grown from a kept block" : "fresh");
        if (grown) {
            uint8_t* kept = Filled(2 * kMiB, 0x44);
            ASSERT_NE(kept, nullptr);
            KeepOrUnmapLargeBlock(kept, 2 * kMiB);
        }
        auto* block = static_cast<uint8_t*>(TakeLargeBlock(bytes, false));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(KeptLargeBlocks().count, 0u);
        std::memset(block + 4 * kMiB, 0x55, 64);
        EXPECT_EQ(ResidentPages(block + 4 * kMiB, 2 * kMiB), 1u);
        std::memset(block, 0x66, 4 * kMiB); // the whole pages still serve
        KeepOrUnmapLargeBlock(block, LargeBlockLength(bytes));
        UnmapKeptLargeBlocks();
    }
}

// A read's window and the channel pieces it works on are just under a
// megabyte; from the C heap, each thread's arena would keep them after the
// thread ends, so that a host decoding on many fresh threads grows.
TEST_F(LargeBlocksTest, BuffersOfHalfAMegabyteOnAreLargeBlocks) {
    void* window = AllocatePixels(960 * 1024);
    HGLOBAL piece = GlobalAlloc(GMEM_MOVEABLE, 512 * 1024);
    FreePixels(window);
    GlobalFree(piece);
    EXPECT_EQ(KeptLargeBlocks().count, 2u);
    FreePixels(AllocatePixels(512 * 1024 - 65));
    GlobalFree(GlobalAlloc(GMEM_MOVEABLE, 512 * 1024 - 1));
    EXPECT_EQ(KeptLargeBlocks().count, 2u) << "smaller ones come from the heap";
}

// Threads taking and letting go of blocks of many sizes, through each of
// the allocator's users: no block is handed to two at once (each thread's
// marks survive until it lets go), zeroed ones are zero, and after the
// threads end no more than the cap is kept and no block is left alive.
TEST_F(LargeBlocksTest, ManyThreadsTakeAndLetGoAtOnce) {
    constexpr int kThreads = 12;
    constexpr int kRounds = 40;
    const size_t liveAtStart = gwqvx::testing::LiveGlobalBlocks();
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults] {
            for (int round = 0; round < kRounds; ++round) {
                const size_t bytes = kMiB + size_t((t * 7 + round * 13) % 11) * kMiB / 2 + 3;
                const int way = (t + round) % 3;
                const bool zeroed = way == 0 && round % 2 == 0;
                HGLOBAL handle = 0;
                uint8_t* memory = nullptr;
                if (way == 0) {
                    handle = GlobalAlloc(zeroed ? GHND : GMEM_MOVEABLE, bytes);
                    memory = static_cast<uint8_t*>(AddressOf(handle));
                } else if (way == 1) {
                    memory = static_cast<uint8_t*>(AllocatePixels(bytes));
                } else {
                    memory = static_cast<uint8_t*>(TakeLargeBlock(bytes, false));
                }
                if (!memory) {
                    ++faults[size_t(t)];
                    continue;
                }
                for (size_t at = 0; at < bytes; at += 4096) {
                    if (zeroed && memory[at] != 0) {
                        ++faults[size_t(t)];
                    }
                    memory[at] = uint8_t(t + 1);
                }
                std::this_thread::yield();
                for (size_t at = 0; at < bytes; at += 4096) {
                    if (memory[at] != uint8_t(t + 1)) {
                        ++faults[size_t(t)];
                    }
                }
                if (way == 0) {
                    GlobalFree(handle);
                } else if (way == 1) {
                    FreePixels(memory);
                } else {
                    KeepOrUnmapLargeBlock(memory, LargeBlockLength(bytes));
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(faults[size_t(t)], 0) << "thread " << t;
    }
    EXPECT_LE(KeptLargeBlocks().bytes, kKeptBytes);
    EXPECT_GT(KeptLargeBlocks().count, 0u);
    EXPECT_EQ(gwqvx::testing::LiveGlobalBlocks(), liveAtStart);
}

} // namespace
