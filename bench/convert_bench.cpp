// qvx convert of a batch: 64 different files of 1024 x 1024 (one 24-bit
// layer, deflate-compressed, no stored composite) converted to PNG with
// -j 8 against -j 1, all files written once per run into a temporary
// directory. The parts of one file's conversion, on one thread, say where
// the time goes: Decode (the picture through the C interface) and PngEncode
// (libpng writing the decoded picture to memory at the tool's deflate level
// and filters), beside PngEncodeLevel6 (zlib's default level with every row
// filter tried, libpng's defaults) for the choice of the level. Items are
// files; PngMiB is the size of one PNG file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "support/layer_model.h"
#include "support/temp_dir.h"
#include "tools/qvx/cmd_convert.h"
#include "tools/qvx/png_writer.h"

namespace {

constexpr int kFiles = 64;
constexpr int32_t kSide = 1024;

// A picture with smooth gradients and some fine texture, as a painting has,
// different for each `seed`.
qvxtest::SLayeredPicture Picture(int seed) {
    qvxtest::SLayeredPicture picture;
    picture.width = kSide;
    picture.height = kSide;
    picture.code = 2;
    qvxtest::SLayerModel model;
    model.layer.rect = RECT{0, 0, kSide, kSide};
    model.saved = {0, 0, kSide, kSide};
    model.layer.image = {kSide, kSide, {}};
    model.layer.image.bytes.reserve(size_t(kSide) * kSide * 3);
    uint32_t noise = 2463534242u + uint32_t(seed);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const uint32_t grain = noise & 7;
            model.layer.image.bytes.push_back(uint8_t((x / 4 + seed * 3) + grain));
            model.layer.image.bytes.push_back(uint8_t((y / 4 + x / 16) + grain));
            model.layer.image.bytes.push_back(uint8_t((x + y) / 8 + seed * 7));
        }
    }
    for (SBlendRangePair& pair : model.layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    picture.layers = {model};
    return picture;
}

struct SBatch {
    CTempDir dir;
    std::vector<std::string> files;
};

SBatch& Batch() {
    static SBatch* batch = [] {
        auto* made = new SBatch;
        for (int i = 0; i < kFiles; ++i) {
            made->files.push_back(made->dir.Write("file" + std::to_string(i) + ".qvx",
                                                  qvxtest::LayeredFileOf(Picture(i)).Data()));
        }
        return made;
    }();
    return *batch;
}

void Convert(benchmark::State& state, const char* threads) {
    SBatch& batch = Batch();
    std::vector<std::string> args = batch.files;
    for (const char* arg : {"-o", "", "-j", threads, "--force", "--quiet"}) {
        args.push_back(arg);
    }
    args[batch.files.size() + 1] = batch.dir.File("out");
    std::filesystem::create_directories(batch.dir.File("out"));
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (RunConvert(args, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.counters["PngMiB"] = 0; // every benchmark has the same counters
}

void ConvertJ1(benchmark::State& state) {
    Convert(state, "1");
}
void ConvertJ8(benchmark::State& state) {
    state.SetLabel("ConvertJ1");
    Convert(state, "8");
}

void Decode(benchmark::State& state) {
    SBatch& batch = Batch();
    for (auto _ : state) {
        gwqvx_file* file = nullptr;
        HGLOBAL dib = 0;
        if (gwqvx_open_path(batch.files[0].c_str(), nullptr, &file, nullptr) != GWQVX_OK ||
            gwqvx_decode_dib(file, GWQVX_ITEM_PICTURE, &dib, nullptr, nullptr) != GWQVX_OK) {
            state.SkipWithError("decode failed");
        }
        GlobalFree(dib);
        gwqvx_close(file);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["PngMiB"] = 0;
}

void Encode(benchmark::State& state, int level) {
    SBatch& batch = Batch();
    gwqvx_file* file = nullptr;
    HGLOBAL dib = 0;
    gwqvx_open_path(batch.files[0].c_str(), nullptr, &file, nullptr);
    gwqvx_decode_dib(file, GWQVX_ITEM_PICTURE, &dib, nullptr, nullptr);
    gwqvx_close(file);
    {
        gwqvx::CLockedDib locked(dib);
        SPngSource source;
        source.image = &locked.View();
        source.deflateLevel = level;
        for (auto _ : state) {
            char* bytes = nullptr;
            size_t size = 0;
            std::FILE* memory = open_memstream(&bytes, &size);
            std::string problem;
            if (!WritePng(source, memory, &problem)) {
                state.SkipWithError(problem.c_str());
            }
            std::fclose(memory);
            state.counters["PngMiB"] = double(size) / (1024.0 * 1024.0);
            std::free(bytes);
        }
    }
    GlobalFree(dib);
    state.SetItemsProcessed(state.iterations());
}

void PngEncode(benchmark::State& state) {
    state.SetLabel("Decode");
    Encode(state, kPngDeflateLevel);
}
void PngEncodeLevel6(benchmark::State& state) {
    state.SetLabel("PngEncode");
    Encode(state, 6);
}

} // namespace

BENCHMARK(ConvertJ1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertJ8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Decode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PngEncodeLevel6)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
