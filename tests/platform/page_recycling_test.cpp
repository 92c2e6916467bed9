// The pages of a file's private copy or of a large pixel buffer, let go
// while a CPageRecycling lives on the thread, become the next large pixel
// buffer; only one is kept, none outside such a scope, and what nobody
// took is freed when the scope ends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/pixel_memory.h"
#include "platform/win32.h"
#include "support/mapped_memory.h"
#include "support/temp_file.h"

namespace {

using qvxtest::Mapped;

constexpr size_t kMiB = size_t(1) << 20;

// A view of a file of `bytes` bytes, each byte its offset's low byte.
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

TEST(PageRecycling, ALetGoCopyBecomesTheNextLargeBuffer) {
    for (const size_t wanted : {5 * kMiB, 9 * kMiB + 3, 3 * kMiB}) {
        SCOPED_TRACE(wanted);
        CView view(6 * kMiB + 100);
        ASSERT_NE(view.View(), nullptr);
        EXPECT_EQ(view.View()[6 * kMiB + 99], uint8_t(6 * kMiB + 99));
        uint8_t* pixels = nullptr;
        {
            const CPageRecycling recycling;
            ASSERT_TRUE(UnmapViewOfFile(view.View()));
            pixels = static_cast<uint8_t*>(AllocatePixels(wanted));
            ASSERT_NE(pixels, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels) % 64, 0u);
            // The copy's bytes are there, 64 header bytes on: its pages were taken over.
            EXPECT_EQ(pixels[1000], uint8_t(1000 + 64));
            std::memset(pixels, 0x5A, wanted); // every byte is writable
        }
        EXPECT_EQ(pixels[wanted - 1], 0x5A);
        FreePixels(pixels);
    }
}

// A large pixel buffer freed inside a scope (the disk file's read window)
// is kept the same way; a small one is simply freed.
TEST(PageRecycling, AFreedLargeBufferBecomesTheNextOne) {
    uint8_t* window = static_cast<uint8_t*>(AllocatePixels(5 * kMiB));
    ASSERT_NE(window, nullptr);
    std::memset(window, 0x33, 5 * kMiB);
    const CPageRecycling recycling;
    FreePixels(AllocatePixels(100));
    FreePixels(window);
    EXPECT_TRUE(Mapped(window, 5 * kMiB));
    uint8_t* pixels = static_cast<uint8_t*>(AllocatePixels(8 * kMiB));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[5 * kMiB - 1], 0x33) << "the freed buffer's pages were taken over";
    std::memset(pixels, 0x5A, 8 * kMiB);
    FreePixels(pixels);
}

TEST(PageRecycling, OnlyOneCopyInsideAScopeIsKeptAndTheRestIsFreed) {
    const qvxtest::CMappingParkingOff parkingOff;
    const uint8_t* first = nullptr;
    const uint8_t* second = nullptr;
    {
        CView a(5 * kMiB);
        CView b(5 * kMiB);
        first = a.View();
        second = b.View();
        ASSERT_TRUE(first && second);
        const CPageRecycling recycling;
        ASSERT_TRUE(UnmapViewOfFile(first));
        ASSERT_TRUE(UnmapViewOfFile(second));
        EXPECT_TRUE(Mapped(first, 5 * kMiB)) << "the first copy is kept";
        EXPECT_FALSE(Mapped(second, 5 * kMiB)) << "the second is freed at once";
    }
    EXPECT_FALSE(Mapped(first, 5 * kMiB)) << "what nobody took is freed with the scope";

    CView outside(5 * kMiB);
    ASSERT_NE(outside.View(), nullptr);
    ASSERT_TRUE(UnmapViewOfFile(outside.View()));
    EXPECT_FALSE(Mapped(outside.View(), 5 * kMiB)) << "no scope keeps nothing";
}

} // namespace
