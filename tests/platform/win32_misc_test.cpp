// Rectangles, string length, debug output and sleeping of the portable build.
#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// Compares all four edges, so an empty result passes only when it is exactly kZero; {3, 3, 3, 8},
// though it has no area, would not do.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + "}";
}

constexpr RECT kZero{0, 0, 0, 0};

TEST(RectTest, IntersectRect) {
    struct SCase {
        const char* name;
        RECT a, b;
        bool overlaps;
        RECT want;
    };
    // Right and bottom are exclusive: {0, 0, 10, 10} and {9, 9, 12, 12} share one pixel, while a
    // rectangle starting at 10 shares none. The result takes the larger left and top and the
    // smaller right and bottom, so "overlap" gives {5, 3, 10, 8}. For "empty operand inside the
    // other" that rule alone would give {3, 3, 3, 8}; the call must return all zeros instead.
    const SCase cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 3, 20, 8}, true, {5, 3, 10, 8}},
        {"contained", {-5, -5, 5, 5}, {-1, -2, 1, 2}, true, {-1, -2, 1, 2}},
        {"one pixel", {0, 0, 10, 10}, {9, 9, 12, 12}, true, {9, 9, 10, 10}},
        {"touching left and right edges", {0, 0, 10, 10}, {10, 0, 20, 10}, false, kZero},
        {"touching top and bottom edges", {0, 0, 10, 10}, {0, 10, 10, 20}, false, kZero},
        {"apart", {0, 0, 2, 2}, {5, 5, 8, 8}, false, kZero},
        {"empty operand inside the other", {3, 3, 3, 8}, {0, 0, 10, 10}, false, kZero},
        {"inverted operand", {0, 0, 10, 10}, {8, 8, 2, 2}, false, kZero},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts nonzero so that a case without overlap passes only if the call really writes
        // zeros.
        RECT out{1, 2, 3, 4}; // whatever was there before
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b) != FALSE, c.overlaps);
        EXPECT_TRUE(Same(out, c.want)) << Show(out);
        // The order of the operands must not change the result.
        RECT swapped{1, 2, 3, 4};
        EXPECT_EQ(IntersectRect(&swapped, &c.b, &c.a) != FALSE, c.overlaps);
        EXPECT_TRUE(Same(swapped, c.want)) << Show(swapped);
    }
}

// Callers clip a rectangle in place: IntersectRect(&r, &r, &clip).
TEST(RectTest, IntersectRectIntoOneOfItsOperands) {
    // Here the output is also an input: clearing or half writing it before both operands are read
    // would spoil the result. Left is max(0, 4) = 4, top max(0, -3) = 0, right min(10, 30) = 10,
    // bottom min(10, 6) = 6.
    RECT r{0, 0, 10, 10};
    const RECT clip{4, -3, 30, 6};
    EXPECT_TRUE(IntersectRect(&r, &r, &clip));
    EXPECT_TRUE(Same(r, RECT{4, 0, 10, 6})) << Show(r);
}

TEST(RectTest, IsRectEmpty) {
    struct SCase {
        RECT rect;
        bool empty;
    };
    // A rectangle is empty when right <= left or bottom <= top, so inverted ones count too;
    // negative coordinates alone do not, as {-4, -4, -2, -1} is 2 wide and 3 high.
    const SCase cases[] = {
        {{0, 0, 1, 1}, false}, {{-4, -4, -2, -1}, false}, {{0, 0, 0, 5}, true},
        {{0, 0, 5, 0}, true},  {{5, 0, 2, 5}, true},      {{0, 5, 5, 2}, true},
        {kZero, true},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(IsRectEmpty(&c.rect) != FALSE, c.empty) << Show(c.rect);
    }
    // A null pointer counts as empty.
    EXPECT_TRUE(IsRectEmpty(nullptr));
}

// Offsets wrap at 32 bits as on the 32-bit platform; the sanitizer build
// turns a signed overflow into a failure here.
TEST(RectTest, OffsetRectWrapsAt32Bits) {
    struct SCase {
        const char* name;
        RECT rect;
        int dx, dy;
        RECT want;
    };
    // In "past the largest", INT_MAX - 1 + 3 wraps to INT_MIN + 1 and INT_MAX + 3 to INT_MIN + 2,
    // so left stays below right. In "by the extremes" only left wraps below the range, to INT_MAX,
    // which leaves the rectangle inverted.
    const SCase cases[] = {
        {"plain", {1, 2, 3, 4}, 10, -20, {11, -18, 13, -16}},
        {"past the largest", {INT_MAX - 1, 0, INT_MAX, 1}, 3, 0, {INT_MIN + 1, 0, INT_MIN + 2, 1}},
        {"below the smallest", {0, INT_MIN, 1, INT_MIN + 1}, 0, -2, {0, INT_MAX - 1, 1, INT_MAX}},
        {"by the extremes",
         {-1, 1, 0, 2},
         INT_MIN,
         INT_MAX,
         {INT_MAX, INT_MIN, INT_MIN, INT_MIN + 1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r = c.rect;
        EXPECT_TRUE(OffsetRect(&r, c.dx, c.dy));
        EXPECT_TRUE(Same(r, c.want)) << Show(r);
    }
}

TEST(StringTest, LstrlenA) {
    EXPECT_EQ(lstrlenA(""), 0);
    EXPECT_EQ(lstrlenA("abc"), 3);
    // Counting stops at the first NUL, so the b behind it is not seen.
    EXPECT_EQ(lstrlenA("a\0b"), 1);
    EXPECT_EQ(lstrlenA(nullptr), 0);
}

TEST(DebugOutputTest, SilentUnlessASinkIsInstalled) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    OutputDebugStringA("nobody listens\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    std::vector<std::string> seen;
    // The sink holds a reference to the local vector, so it has to be taken out again before this
    // test returns.
    gwqvx::testing::SetDebugSink([&seen](const char* text) { seen.emplace_back(text); });
    OutputDebugStringA("first\n");
    OutputDebugStringA("second");
    gwqvx::testing::SetDebugSink({});
    OutputDebugStringA("after the sink is gone\n");
    // One entry for each call, its text unchanged: no newline is added to "second", and the call
    // made after the removal leaves no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"first\n", "second"}));
}

TEST(SleepTest, CountedAndSkippable) {
    gwqvx::testing::SkipSleeping(true);
    // The counters run on across calls, so the test compares differences from these starting
    // values.
    uint64_t calls = gwqvx::testing::SleepCalls();
    uint64_t slept = gwqvx::testing::SleptMilliseconds();
    auto start = std::chrono::steady_clock::now();
    Sleep(100);
    Sleep(60000);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(gwqvx::testing::SleepCalls(), calls + 2);
    EXPECT_EQ(gwqvx::testing::SleptMilliseconds(), slept + 60100);
    // Really sleeping 100 + 60000 ms would take over a minute, so ten seconds tells skipping from
    // waiting even on a slow machine.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
}

} // namespace
