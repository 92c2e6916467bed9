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

// A 1-D value noise along a row: random levels every 256 pixels joined by
// straight ramps, as the shapes of a painted layer are.
std::vector<int> RowNoise(int width, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int> lattice(width / 256 + 2);
    for (int& v : lattice) {
        v = int(random() % 256);
    }
    std::vector<int> noise(width);
    for (int i = 0; i < width; ++i) {
        const int k = i / 256;
        const int f = i % 256;
        noise[i] = (lattice[k] * (256 - f) + lattice[k + 1] * f) / 256;
    }
    return noise;
}

uint8_t ClampByte(int value) {
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Rows like those of a large decode's upper layers: a mask of broad opaque
// and clear regions with soft edges, laid on a canvas that is fully covered
// but for soft-edged partly covered and uncovered stretches. Row r of the
// band has its own noise.
struct SEdgeRows {
    std::vector<uint8_t> mask;     // kBand rows
    std::vector<uint8_t> coverage; // kBand rows
};

const SEdgeRows& EdgeRows() {
    static const SEdgeRows rows = [] {
        SEdgeRows r;
        for (int band = 0; band < kBand; ++band) {
            const std::vector<int> shape = RowNoise(kWidth, 100 + band);
            const std::vector<int> covered = RowNoise(kWidth, 200 + band);
            for (int i = 0; i < kWidth; ++i) {
                r.mask.push_back(ClampByte((shape[i] - 112) * 8));
                r.coverage.push_back(ClampByte((covered[i] - 40) * 6));
            }
        }
        return r;
    }();
    return rows;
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

// Row r of the band: the canvas and coverage rows, the layer row and
// `mask` (or none), at full opacity and without ranges.
SBlendRow BandRow(CBench& bench, int r, const uint8_t* mask) {
    SBlendRow row = {};
    row.size = sizeof(SBlendRow);
    row.dst = bench.canvas.data() + r * bench.bytes;
    row.dstCoverage = bench.coverage.data() + r * kWidth;
    row.src = bench.src.data();
    row.mask = mask;
    row.count = kWidth;
    row.opacity = 255;
    row.srcY = r;
    row.xStep = 1;
    return row;
}

void BenchKernel(benchmark::State& state, BlendRowKernel kernel, SCase c) {
    CBench bench(c);
    RunBand(state, bench, [&](int r) {
        SBlendRow row = BandRow(bench, r, c.withMask ? bench.mask.data() : nullptr);
        row.ranges = c.withRanges ? &ActiveRanges() : nullptr;
        kernel(&row);
    });
    state.SetLabel(ReferenceName(c.bytesPerPixel));
}

// A decode-like band (EdgeRows) at `opacity`; 3-byte pixels.
void BenchEdges(benchmark::State& state, BlendRowKernel kernel, int opacity) {
    CBench bench(SCase{3, false, true, false});
    const SEdgeRows& edges = EdgeRows();
    bench.coverageStart = edges.coverage;
    bench.coverage = edges.coverage;
    RunBand(state, bench, [&](int r) {
        SBlendRow row = BandRow(bench, r, edges.mask.data() + r * kWidth);
        row.opacity = opacity;
        kernel(&row);
    });
    state.SetLabel(ReferenceName(3));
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
    for (int mode : {BlendNormal, BlendMultiply, BlendScreen, BlendOverlay, BlendSoftLight}) {
        for (int opacity : {255, 192}) {
            const std::string name = std::string("Edges/") + kModeNames[mode] + "/3byte/opacity" +
                                     std::to_string(opacity);
            benchmark::RegisterBenchmark(name.c_str(), BenchEdges, SelectBlendKernel(mode, 3),
                                         opacity);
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
