// Blend kernel throughput: every kernel over a 4096-pixel layer row laid on
// a band of canvas rows, with the canvas fully or partly covered, with and
// without a mask row, with and without active blend ranges; and memcpy of
// the same rows as the bandwidth reference.
//
// Each benchmark's label names the benchmark it is to be compared with
// (scripts/bench.sh prints the ratio); items are pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "assembly/blend_ranges.h"
#include "blend/blend.h"
#include "blend/blend_tables.h"

namespace {

constexpr int kWidth = 4096;
constexpr int kBand = 16; // canvas rows per pass; restored between passes

const char* const kModeNames[kBlendModeCount] = {
    "Normal",    "Darken",     "Lighten", "Hue",      "Saturation", "Color",
    "Luminance", "Multiply",   "Screen",  "Dissolve", "Overlay",    "HardLight",
    "SoftLight", "Difference", "Dodge",   "Burn",     "Exclusion"};

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

// A mask of opaque, transparent and soft-edged runs: per 256 pixels, 96
// opaque, a 32-pixel ramp down, 96 transparent and a 32-pixel ramp up.
std::vector<uint8_t> RunMask() {
    std::vector<uint8_t> mask(kWidth);
    for (int i = 0; i < kWidth; ++i) {
        const int p = i % 256;
        mask[i] = p < 96 ? 255 : p < 128 ? 255 - (p - 96) * 8 : p < 224 ? 0 : (p - 224) * 8;
    }
    return mask;
}

// A grey source range and a red destination range, both with soft edges.
const SBlendRanges& ActiveRanges() {
    static SBlendRanges ranges;
    static bool built = false;
    if (!built) {
        SBlendRangePair entries[5];
        for (auto& e : entries) {
            const uint8_t full[4] = {0, 0, 255, 255};
            std::memcpy(e.source, full, 4);
            std::memcpy(e.destination, full, 4);
        }
        const uint8_t grey[4] = {0, 20, 230, 255};
        const uint8_t red[4] = {10, 40, 255, 255};
        std::memcpy(entries[0].source, grey, 4);
        std::memcpy(entries[1].destination, red, 4);
        BuildBlendRanges(entries, &ranges);
        built = true;
    }
    return ranges;
}

struct SCase {
    int bytesPerPixel;
    bool partlyCovered;
    bool withMask;
    bool withRanges;
};

// The layer row, the band of canvas rows and their pristine copies.
struct CBench {
    explicit CBench(const SCase& c) : bytes(kWidth * c.bytesPerPixel) {
        src = RandomBytes(bytes, 1);
        mask = RunMask();
        canvasStart = RandomBytes(bytes * kBand, 2);
        coverageStart = c.partlyCovered ? RandomBytes(kWidth * kBand, 3)
                                        : std::vector<uint8_t>(kWidth * kBand, 255);
        canvas = canvasStart;
        coverage = coverageStart;
    }
    void Restore() {
        std::memcpy(canvas.data(), canvasStart.data(), canvas.size());
        std::memcpy(coverage.data(), coverageStart.data(), coverage.size());
    }

    size_t bytes;
    std::vector<uint8_t> src, mask, canvas, coverage, canvasStart, coverageStart;
};

// Runs `pass` over the band once per iteration, restoring the band (not
// timed) before each pass.
template <class Pass> void RunBand(benchmark::State& state, CBench& bench, Pass pass) {
    for (auto _ : state) {
        state.PauseTiming();
        bench.Restore();
        state.ResumeTiming();
        for (int r = 0; r < kBand; ++r) {
            pass(r);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kBand);
}

std::string ReferenceName(int bytesPerPixel) {
    return "memcpy/" + std::to_string(bytesPerPixel) + "byte";
}

void BenchKernel(benchmark::State& state, BlendRowKernel kernel, SCase c) {
    CBench bench(c);
    RunBand(state, bench, [&](int r) {
        SBlendRow row = {};
        row.size = sizeof(SBlendRow);
        row.dst = bench.canvas.data() + r * bench.bytes;
        row.dstCoverage = bench.coverage.data() + r * kWidth;
        row.src = bench.src.data();
        row.mask = c.withMask ? bench.mask.data() : nullptr;
        row.count = kWidth;
        row.opacity = 255;
        row.ranges = c.withRanges ? &ActiveRanges() : nullptr;
        row.srcY = r;
        row.xStep = 1;
        kernel(&row);
    });
    state.SetLabel(ReferenceName(c.bytesPerPixel));
}

void BenchMemcpy(benchmark::State& state, SCase c) {
    CBench bench(c);
    RunBand(state, bench, [&](int r) {
        std::memcpy(bench.canvas.data() + r * bench.bytes, bench.src.data(), bench.bytes);
    });
}

void RegisterAll() {
    for (int bytesPerPixel : {1, 3}) {
        benchmark::RegisterBenchmark(ReferenceName(bytesPerPixel).c_str(), BenchMemcpy,
                                     SCase{bytesPerPixel, false, false, false});
    }
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        for (int bytesPerPixel : {1, 3}) {
            const BlendRowKernel kernel = SelectBlendKernel(mode, bytesPerPixel);
            if (!kernel) {
                continue;
            }
            for (int variant = 0; variant < 8; ++variant) {
                const SCase c{bytesPerPixel, (variant & 4) != 0, (variant & 2) != 0,
                              (variant & 1) != 0};
                const std::string name = std::string(kModeNames[mode]) + "/" +
                                         std::to_string(bytesPerPixel) + "byte/" +
                                         (c.partlyCovered ? "cov-part" : "cov-full") + "/" +
                                         (c.withMask ? "mask" : "no-mask") + "/" +
                                         (c.withRanges ? "ranges" : "no-ranges");
                benchmark::RegisterBenchmark(name.c_str(), BenchKernel, kernel, c);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    BuildBlendTables();
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
