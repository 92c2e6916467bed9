// Every kernel over random rows against the reference implementation, and
// the properties that must hold whatever the row: opacity 0 or a zero mask
// leaves the canvas alone, keepCoverage or a missing coverage row leaves
// the coverage alone, and the opaque fast loop of Normal changes nothing.
#include <gtest/gtest.h>

#include <cfenv>
#include <random>
#include <string>
#include <vector>

#include "assembly/blend_ranges.h"
#include "blend/blend_kernels.h"
#include "blend_fixture.h"
#include "support/reference_kernels.h"

namespace {

using BlendRandomRows = BlendTablesTest;

constexpr int kRowsPerKernel = 1500;

class CRowMaker {
public:
    explicit CRowMaker(uint32_t seed) : m_random(seed) {}

    int Below(int n) { return static_cast<int>(m_random() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

    // Runs of 0, of 255, of random bytes and of a mix of the two extremes,
    // so that block decisions meet every kind of block.
    std::vector<uint8_t> Plane(size_t n) {
        std::vector<uint8_t> plane(n);
        for (size_t i = 0; i < n;) {
            const size_t run = std::min<size_t>(n - i, 1 + Below(Chance(50) ? 40 : 8));
            const int kind = Below(4);
            for (size_t j = i; j < i + run; ++j) {
                plane[j] = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? Byte() : Chance(50) * 255;
            }
            i += run;
        }
        return plane;
    }

    // Pixels that are random, grey, or made of the values where the
    // arithmetic changes branch.
    std::vector<uint8_t> Pixels(size_t n, int bytesPerPixel) {
        static const uint8_t kEdges[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
        std::vector<uint8_t> pixels(n * bytesPerPixel);
        const int kind = Below(3);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t grey = Byte();
            for (int c = 0; c < bytesPerPixel; ++c) {
                pixels[i * bytesPerPixel + c] = kind == 0   ? Byte()
                                                : kind == 1 ? grey
                                                            : kEdges[Below(9)];
            }
        }
        return pixels;
    }

    uint8_t Byte() { return static_cast<uint8_t>(m_random()); }

    // Active ranges: built from random bounds, or tables of random bytes.
    void Ranges(SBlendRanges& ranges) {
        SBlendRangePair entries[5];
        for (auto& e : entries) {
            for (int i = 0; i < 4; ++i) {
                e.source[i] = Chance(50) ? Byte() : (i < 2 ? 0 : 255);
                e.destination[i] = Chance(50) ? Byte() : (i < 2 ? 0 : 255);
            }
        }
        BuildBlendRanges(entries, &ranges);
        if (Chance(30)) {
            // Random tables; now and then one behind an off flag, which only
            // the grey channel heeds.
            const bool strayTables = Chance(20);
            for (int k = 0; k < 5; ++k) {
                const bool srcFull = ranges.srcOff[k] && !strayTables;
                const bool dstFull = ranges.dstOff[k] && !strayTables;
                for (int v = 0; v < 256; ++v) {
                    ranges.srcWeight[k][v] = srcFull ? 255 : Byte();
                    ranges.dstWeight[k][v] = dstFull ? 255 : Byte();
                }
            }
        }
        ranges.count = std::max(ranges.count, 1);
    }

    // A run with every field random; the ranges record lives in `ranges`.
    CBlendRun Run(int bytesPerPixel, SBlendRanges& ranges) {
        const int count = Chance(5) ? -Below(3) : Below(Chance(30) ? 100 : 40);
        const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
        CBlendRun run;
        run.bytesPerPixel = bytesPerPixel;
        run.dst = Pixels(n, bytesPerPixel);
        run.src = Pixels(n, bytesPerPixel);
        if (Chance(80)) {
            run.coverage = Plane(n);
        }
        if (Chance(80)) {
            run.mask = Plane(n);
        }
        run.opacity = Chance(40) ? 255 : Chance(5) ? 0 : Byte();
        const int rangeKind = Below(3);
        if (rangeKind == 1) {
            ranges.count = 0; // present but inactive
            run.ranges = &ranges;
        } else if (rangeKind == 2) {
            Ranges(ranges);
            run.ranges = &ranges;
        }
        run.srcX = Below(300);
        run.srcY = Below(300);
        run.keepCoverage = Chance(20) ? static_cast<uint8_t>(1 + Below(255)) : 0;
        m_count = count;
        return run;
    }

    int32_t LastCount() const { return m_count; }

private:
    std::mt19937 m_random;
    int32_t m_count = 0;
};

struct SKernel {
    int mode;
    int bytesPerPixel;
    BlendRowKernel kernel;
    EDecodePath path;
};

// Every kernel of both decode paths' tables.
std::vector<SKernel> AllKernels() {
    std::vector<SKernel> kernels;
    for (EDecodePath path : {EDecodePath::kFast, EDecodePath::kReference}) {
        for (int mode = 0; mode < kBlendModeCount; ++mode) {
            for (int bytesPerPixel : {1, 3}) {
                if (BlendRowKernel kernel = SelectBlendKernel(mode, bytesPerPixel, path)) {
                    kernels.push_back({mode, bytesPerPixel, kernel, path});
                }
            }
        }
    }
    return kernels;
}

std::string Describe(const SKernel& k, int seed, const CBlendRun& run, int32_t count) {
    return std::string(k.path == EDecodePath::kFast ? "fast" : "reference") + " path, mode " +
           std::to_string(k.mode) + ", " + std::to_string(k.bytesPerPixel) + " bytes, seed " +
           std::to_string(seed) + ", count " + std::to_string(count) + ", opacity " +
           std::to_string(run.opacity) + (run.mask.empty() ? ", no mask" : "") +
           (run.coverage.empty() ? ", no coverage" : "") + (run.ranges ? ", ranges" : "") +
           (run.keepCoverage ? ", keepCoverage" : "");
}

TEST_F(BlendRandomRows, KernelsAgreeWithTheReference) {
    const std::vector<SKernel> kernels = AllKernels();
    // On each path: 13 modes for both pixel sizes, 4 for 3-byte only.
    ASSERT_EQ(kernels.size(), 60u);
    for (const SKernel& k : kernels) {
        for (int seed = 0; seed < kRowsPerKernel; ++seed) {
            CRowMaker maker(seed * 31 + k.mode * 2 + k.bytesPerPixel);
            SBlendRanges ranges;
            CBlendRun run = maker.Run(k.bytesPerPixel, ranges);
            const int32_t count = maker.LastCount();
            CBlendRun want = run;
            const SBlendRow row = run.Row(count);
            k.kernel(&row);
            reference::BlendRow(k.mode, k.bytesPerPixel, want.Row(count));
            ASSERT_EQ(run.dst, want.dst) << Describe(k, seed, run, count);
            ASSERT_EQ(run.coverage, want.coverage) << Describe(k, seed, run, count);
        }
    }
}

// Planes like those of a painted layer over a canvas: long opaque and clear
// stretches joined by ramps (soft edges), and now and then a random stretch.
std::vector<uint8_t> EdgePlane(CRowMaker& maker, size_t n) {
    std::vector<uint8_t> plane(n);
    int level = maker.Chance(50) ? 255 : 0;
    for (size_t i = 0; i < n;) {
        const size_t run = std::min<size_t>(n - i, 1 + maker.Below(60));
        const int kind = maker.Below(4);
        const int target = maker.Chance(50) ? 255 : 0;
        for (size_t j = 0; j < run; ++j) {
            int value = level;
            if (kind == 1) {
                value = level + (target - level) * int(j + 1) / int(run);
            } else if (kind == 2) {
                value = maker.Byte();
            }
            plane[i + j] = static_cast<uint8_t>(value);
        }
        if (kind == 1) {
            level = target;
        }
        i += run;
    }
    return plane;
}

// Every kernel over long rows of soft-edged masks and coverage, at the
// opacities at the ends of the range and in between, each row starting at
// another offset in its buffers so that blocks meet every alignment.
TEST_F(BlendRandomRows, KernelsAgreeWithTheReferenceOnSoftEdgedRows) {
    const std::vector<SKernel> kernels = AllKernels();
    const int kLengths[] = {15, 16, 17, 31, 32, 33, 47, 100, 257};
    const int kOpacities[] = {0, 1, 254, 255, 192, 128};
    for (const SKernel& k : kernels) {
        for (int seed = 0; seed < 108; ++seed) {
            CRowMaker maker(seed * 7919 + k.mode * 2 + k.bytesPerPixel);
            const int count = kLengths[seed % 9];
            const size_t n = static_cast<size_t>(count);
            const size_t at = static_cast<size_t>(maker.Below(16));
            const int N = k.bytesPerPixel;
            // Each buffer ends with the row, so that a read past it is caught
            // by the sanitizer build.
            std::vector<uint8_t> dst = maker.Pixels(at + n, N);
            const std::vector<uint8_t> src = maker.Pixels(at + n, N);
            std::vector<uint8_t> coverage = EdgePlane(maker, at + n);
            const std::vector<uint8_t> mask = EdgePlane(maker, at + n);
            const bool withMask = seed % 5 != 0;
            const bool withCoverage = seed % 7 != 0;
            SBlendRow row = {};
            row.size = sizeof(SBlendRow);
            row.dst = dst.data() + at * N;
            row.dstCoverage = withCoverage ? coverage.data() + at : nullptr;
            row.src = src.data() + at * N;
            row.mask = withMask ? mask.data() + at : nullptr;
            row.count = count;
            row.opacity = kOpacities[(seed / 9) % 6];
            row.keepCoverage = seed % 11 == 3 ? 1 : 0;
            row.srcX = maker.Below(300);
            row.srcY = maker.Below(300);
            row.xStep = 1;
            std::vector<uint8_t> wantDst = dst;
            std::vector<uint8_t> wantCoverage = coverage;
            SBlendRow want = row;
            want.dst = wantDst.data() + at * N;
            want.dstCoverage = withCoverage ? wantCoverage.data() + at : nullptr;
            k.kernel(&row);
            reference::BlendRow(k.mode, k.bytesPerPixel, want);
            const std::string what = "mode " + std::to_string(k.mode) + ", " + std::to_string(N) +
                                     " bytes, seed " + std::to_string(seed) + ", count " +
                                     std::to_string(count) + ", opacity " +
                                     std::to_string(row.opacity);
            ASSERT_EQ(dst, wantDst) << what;
            ASSERT_EQ(coverage, wantCoverage) << what;
        }
    }
}

// One pixel of every mask and coverage pair under each kernel, the rows in
// blocks of 16: every weight the block arithmetic can meet.
void ExpectEveryMaskAndCoverageAgrees(uint32_t seed) {
    CRowMaker maker(seed);
    for (const SKernel& k : AllKernels()) {
        for (int opacity : {1, 100, 192, 254, 255}) {
            CBlendRun run;
            run.bytesPerPixel = k.bytesPerPixel;
            run.dst = maker.Pixels(65536, k.bytesPerPixel);
            run.src = maker.Pixels(65536, k.bytesPerPixel);
            run.coverage.resize(65536);
            run.mask.resize(65536);
            for (size_t i = 0; i < 65536; ++i) {
                run.mask[i] = static_cast<uint8_t>(i);
                run.coverage[i] = static_cast<uint8_t>(i >> 8);
            }
            run.opacity = opacity;
            CBlendRun want = run;
            const SBlendRow row = run.Row();
            k.kernel(&row);
            reference::BlendRow(k.mode, k.bytesPerPixel, want.Row());
            ASSERT_EQ(run.dst, want.dst) << "mode " << k.mode << ", opacity " << opacity;
            ASSERT_EQ(run.coverage, want.coverage) << "mode " << k.mode << ", opacity " << opacity;
        }
    }
}

TEST_F(BlendRandomRows, KernelsAgreeWithTheReferenceForEveryMaskAndCoverage) {
    ExpectEveryMaskAndCoverageAgrees(77);
}

// A host may have set another rounding mode; the block arithmetic that
// goes through single precision must not notice.
TEST_F(BlendRandomRows, KernelsAgreeWithTheReferenceInEveryRoundingMode) {
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::fesetround(mode), 0);
        ExpectEveryMaskAndCoverageAgrees(78);
        std::fesetround(FE_TONEAREST);
    }
}

TEST_F(BlendRandomRows, RangeWeightsAgreeWithTheReference) {
    for (int seed = 0; seed < 3000; ++seed) {
        CRowMaker maker(seed + 300000);
        SBlendRanges ranges;
        maker.Ranges(ranges);
        const std::vector<uint8_t> layer = maker.Pixels(1, 3);
        const std::vector<uint8_t> canvas = maker.Pixels(1, 3);
        const uint8_t mask = maker.Chance(20) ? 0 : maker.Byte();
        const uint8_t cov = maker.Chance(20) ? 0 : maker.Byte();
        const uint8_t value = maker.Byte();
        EXPECT_EQ(BlendRangeWeight3(layer.data(), canvas.data(), &mask, &cov, &ranges, value),
                  reference::RangeWeight(3, ranges, layer.data(), canvas.data(), mask, cov, value))
            << "seed " << seed;
        EXPECT_EQ(BlendRangeWeight1(layer.data(), canvas.data(), &mask, &cov, &ranges, value),
                  reference::RangeWeight(1, ranges, layer.data(), canvas.data(), mask, cov, value))
            << "seed " << seed;
        EXPECT_EQ(BlendRangeWeightOff(layer.data(), canvas.data(), &mask, &cov, &ranges, value),
                  value);
    }
}

TEST_F(BlendRandomRows, NothingToPaintLeavesEverythingAlone) {
    for (const SKernel& k : AllKernels()) {
        for (int seed = 0; seed < 300; ++seed) {
            CRowMaker maker(seed + 100000);
            SBlendRanges ranges;
            CBlendRun run = maker.Run(k.bytesPerPixel, ranges);
            const int32_t count = maker.LastCount();
            const int what = seed % 3;
            if (what == 0) {
                run.opacity = 0;
            } else if (what == 1) {
                run.mask.assign(run.mask.size(), 0);
                if (run.mask.empty()) {
                    continue;
                }
            } else {
                run.keepCoverage = 1;
            }
            const CBlendRun before = run;
            const SBlendRow row = run.Row(count);
            k.kernel(&row);
            if (what != 2) {
                ASSERT_EQ(run.dst, before.dst) << Describe(k, seed, run, count);
            }
            ASSERT_EQ(run.coverage, before.coverage) << Describe(k, seed, run, count);
        }
    }
}

TEST_F(BlendRandomRows, NormalFastLoopEqualsTheGeneralLoop) {
    for (int seed = 0; seed < 20000; ++seed) {
        CRowMaker maker(seed + 200000);
        SBlendRanges ranges;
        CBlendRun run = maker.Run(3, ranges);
        const int32_t count = maker.LastCount();
        if (seed % 4 != 0) {
            run.opacity = 255; // the fast loop's case
            if (run.ranges) {
                ranges.count = seed % 8 == 1 ? 1 : 0;
            }
        }
        CBlendRun general = run;
        const SBlendRow row = run.Row(count);
        BlendNormalRow3(&row);
        const SBlendRow generalRow = general.Row(count);
        BlendNormalRow3General(&generalRow);
        ASSERT_EQ(run.dst, general.dst) << "seed " << seed;
        ASSERT_EQ(run.coverage, general.coverage) << "seed " << seed;
    }
}

} // namespace
