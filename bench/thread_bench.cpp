// Decoding on threads: DecodeQVX of 64 different layered files (256 x 256,
// 24 bits, three layers with transparency, raw, run-length and deflate in
// turn), all one after another on one thread (Serial), and shared out to
// eight threads that each take the next file not yet taken (EightThreads).
// Items are files; EightThreads names Serial as its reference, so its ratio
// is the speed-up, measured in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "support/channel_data.h"
#include "support/layer_blocks.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

constexpr int kFiles = 64;
constexpr int kThreads = 8;
constexpr int32_t kSide = 256;

std::vector<uint8_t> BenchFile(int index) {
    std::vector<SLayerFields> layers;
    for (int l = 0; l < 3; ++l) {
        SLayerFields layer;
        layer.imageRect = {0, 0, kSide, kSide};
        layer.savedRect = {0, 0, kSide, kSide};
        layer.blendMode = uint8_t((index + l) % 17);
        layer.opacity = uint8_t(160 + 40 * l);
        const uint32_t seed = uint32_t(index * 7 + l);
        layer.channels = {{0, 1, PatternRows(kSide, kSide, seed)},
                          {0, 2, PatternRows(kSide, kSide, seed + 1)},
                          {0, 3, PatternRows(kSide, kSide, seed + 2)},
                          {1, 0, PatternRows(kSide, kSide, seed + 3)}};
        layers.push_back(layer);
    }
    const uint16_t code = uint16_t(index % 3);
    return LayeredFile(layers, LayeredAttributes(kSide, kSide, 24, 3, code)).Data();
}

const std::vector<std::unique_ptr<CTempFile>>& BenchFiles() {
    static const std::vector<std::unique_ptr<CTempFile>> files = [] {
        std::vector<std::unique_ptr<CTempFile>> made;
        for (int i = 0; i < kFiles; ++i) {
            made.push_back(std::make_unique<CTempFile>(BenchFile(i)));
        }
        return made;
    }();
    return files;
}

bool Decode(const CTempFile& file) {
    HGLOBAL image = 0;
    if (DecodeQVX(file.c_str(), &image, nullptr) != 0) {
        return false;
    }
    GlobalFree(image);
    return true;
}

void Serial(benchmark::State& state) {
    const auto& files = BenchFiles();
    for (auto _ : state) {
        for (const auto& file : files) {
            if (!Decode(*file)) {
                state.SkipWithError("DecodeQVX failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
    state.SetLabel("");
}

void EightThreads(benchmark::State& state) {
    const auto& files = BenchFiles();
    std::atomic<bool> failed{false};
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = next++; i < kFiles; i = next++) {
                    if (!Decode(*files[size_t(i)])) {
                        failed = true;
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    if (failed) {
        state.SkipWithError("DecodeQVX failed");
        return;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
    state.SetLabel("Serial");
}

BENCHMARK(Serial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EightThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
