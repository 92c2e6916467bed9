// Decode of a large layered file: DecodeQVX of a 4096 x 4096 24-bit picture
// of eight full-size layers, each with a transparency plane, stored raw,
// run-length encoded and deflate-compressed (bench/decode/bench_files.h),
// all written once per run into a temporary directory.
//
// Besides the export, each variant is decoded through the C interface into
// RGBA8 pixels (ApiRgba: open, decode into new pixels, free, close;
// ApiRgbaInto: the same into one buffer used again, as a viewer would;
// both compared with DecodeQVX of the same file; ApiRgbaAgainstExport: the
// export and ApiRgba's round by turns, their ratio as a counter), by the
// reader through the
// read conduit over the disk file and over the same bytes in memory (the
// difference is what the file's reads and seeks cost), and its channel
// streams alone are decoded from memory with the library's channel decoder.
// The references, measured in the same run:
//   InflateAlone  zlib inflating the deflate variant's channel streams from
//                 memory, each stream in one call;
//   PngRead       libpng reading the flattened picture stored as a PNG.
// Each label names the benchmarks a figure is compared with; items are
// canvas pixels. Counters: PeakBytesPerPixel, the most global memory alive
// at once during a decode per canvas pixel; Reads, BackwardSeeks, Seeks
// and MiBRead, the file calls of one decode; FileMiB, the file's size.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "decode/bench_files.h"
#include "decode/bench_picture.h"
#include "decode/counting_file.h"
#include "decode/png_reference.h"
#include "gwqvx/gwqvx.h"
#include "io/disk_file.h"
#include "platform/testing.h"
#include "reader/channel.h"
#include "support/conduit_run.h"
#include "support/memory_file.h"
#include "support/temp_file.h"

namespace {

using bench::SBenchVariant;

constexpr double kPixels = double(bench::kSide) * bench::kSide;
constexpr double kMiB = 1024.0 * 1024.0;

struct SBenchSetup {
    std::vector<SBenchVariant> variants;
    std::string pngPath;
};

// Every benchmark reports the same counters (the CSV output has one set of
// columns); those that do not apply stay 0.
void SetCounters(benchmark::State& state, double peakBytes, const SFileUse& use, double fileBytes) {
    state.counters["PeakBytesPerPixel"] = peakBytes / kPixels;
    state.counters["Reads"] = double(use.reads);
    state.counters["BackwardSeeks"] = double(use.backwardSeeks);
    state.counters["Seeks"] = double(use.seeks);
    state.counters["MiBRead"] = double(use.bytesRead) / kMiB;
    state.counters["FileMiB"] = fileBytes / kMiB;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void DecodeQvxExport(benchmark::State& state, const SBenchVariant* variant) {
    uint64_t peak = 0;
    for (auto _ : state) {
        const uint64_t before = gwqvx::testing::LiveGlobalBytes();
        gwqvx::testing::ResetPeakGlobalBytes();
        HGLOBAL image = 0;
        if (DecodeQVX(variant->path.c_str(), &image, nullptr) != 0) {
            state.SkipWithError("DecodeQVX failed");
            break;
        }
        peak = std::max(peak, gwqvx::testing::PeakGlobalBytes() - before);
        GlobalFree(image);
    }
    SetCounters(state, double(peak), {}, double(variant->fileBytes));
}

// The C interface's whole round: open the file (which reads its
// description), decode the picture into RGBA8, free it, close.
void ApiRgba(benchmark::State& state, const SBenchVariant* variant) {
    for (auto _ : state) {
        gwqvx_file* file = nullptr;
        gwqvx_image image;
        if (gwqvx_open_path(variant->path.c_str(), nullptr, &file, nullptr) != GWQVX_OK ||
            gwqvx_decode(file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image) != GWQVX_OK) {
            gwqvx_close(file);
            state.SkipWithError("the C interface failed");
            break;
        }
        benchmark::DoNotOptimize(image.pixels);
        gwqvx_image_free(&image);
        gwqvx_close(file);
    }
    SetCounters(state, 0, {}, double(variant->fileBytes));
}

// The same round into one RGBA8 buffer of the caller's, used again.
void ApiRgbaInto(benchmark::State& state, const SBenchVariant* variant) {
    std::vector<uint8_t> buffer(size_t(kPixels) * 4);
    for (auto _ : state) {
        gwqvx_file* file = nullptr;
        gwqvx_image image;
        if (gwqvx_open_path(variant->path.c_str(), nullptr, &file, nullptr) != GWQVX_OK ||
            gwqvx_decode_into(file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, buffer.data(), 0,
                              buffer.size(), &image) != GWQVX_OK) {
            gwqvx_close(file);
            state.SkipWithError("the C interface failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        gwqvx_close(file);
    }
    SetCounters(state, 0, {}, double(variant->fileBytes));
}

// DecodeQVX and the C interface's round into RGBA8 by turns, each timed on
// its own, so that both see the same machine: the counter ApiOverExport is
// the C interface's time over the export's, summed over the iterations.
void ApiRgbaAgainstExport(benchmark::State& state, const SBenchVariant* variant) {
    using Clock = std::chrono::steady_clock;
    Clock::duration exportTime{};
    Clock::duration apiTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        HGLOBAL dib = 0;
        const bool exported = DecodeQVX(variant->path.c_str(), &dib, nullptr) == 0;
        GlobalFree(dib);
        const Clock::time_point middle = Clock::now();
        gwqvx_file* file = nullptr;
        gwqvx_image image;
        const bool decoded =
            gwqvx_open_path(variant->path.c_str(), nullptr, &file, nullptr) == GWQVX_OK &&
            gwqvx_decode(file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image) == GWQVX_OK;
        if (decoded) {
            benchmark::DoNotOptimize(image.pixels);
            gwqvx_image_free(&image);
        }
        gwqvx_close(file);
        const Clock::time_point end = Clock::now();
        if (!exported || !decoded) {
            state.SkipWithError("a decode failed");
            break;
        }
        exportTime += middle - start;
        apiTime += end - middle;
    }
    SetCounters(state, 0, {}, double(variant->fileBytes));
    state.counters["ApiOverExport"] =
        exportTime.count() ? double(apiTime.count()) / double(exportTime.count()) : 0;
}

// The reader over `file` as the exports run it; the file's use is counted.
void ReadThrough(benchmark::State& state, vcKFile& file, const SBenchVariant* variant) {
    SFileUse use;
    for (auto _ : state) {
        CCountingFile counting(file);
        qvxtest::CConduitRun run(counting);
        if (run.Run() != ERR_NONE) {
            state.SkipWithError("the read failed");
            break;
        }
        use = counting.Use();
    }
    SetCounters(state, 0, use, double(variant->fileBytes));
}

void ReaderOverDisk(benchmark::State& state, const SBenchVariant* variant) {
    CKFileDisk file(variant->path.c_str());
    ReadThrough(state, file, variant);
}

void ReaderOverMemory(benchmark::State& state, const SBenchVariant* variant) {
    qvxtest::CMemoryFile file(ReadWholeFile(variant->path));
    ReadThrough(state, file, variant);
}

// The variant's channel streams one after another, each decoded over a
// whole 8-bit plane by ReadChannel: the channel decoder's cost alone.
void ChannelsOverMemory(benchmark::State& state, const SBenchVariant* variant) {
    qvxtest::CMemoryFile file(variant->streams);
    HGLOBAL plane = 0;
    if (CreateChannelBitmap(bench::kSide, bench::kSide, 8, 1, 0, &plane) != ERR_NONE) {
        state.SkipWithError("no memory for the plane");
        return;
    }
    const RECT whole{0, 0, bench::kSide, bench::kSide};
    for (auto _ : state) {
        file.Open(1);
        for (size_t i = 0; i < variant->streamStart.size(); ++i) {
            if (ReadChannel(file, variant->code, 0, plane, whole) != ERR_NONE) {
                state.SkipWithError("a channel failed");
            }
        }
        file.Close();
    }
    GlobalFree(plane);
    SetCounters(state, 0, {}, 0);
}

bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = uInt(size);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END && stream.total_out == out.size();
}

void InflateAlone(benchmark::State& state, const SBenchVariant* deflate) {
    std::vector<uint8_t> out(static_cast<size_t>(kPixels));
    const std::vector<size_t>& start = deflate->streamStart;
    for (auto _ : state) {
        for (size_t i = 0; i < start.size(); ++i) {
            const size_t end = i + 1 < start.size() ? start[i + 1] : deflate->streams.size();
            if (!Inflate(&deflate->streams[start[i]], end - start[i], out)) {
                state.SkipWithError("inflate failed");
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, 0, {}, 0);
}

void PngRead(benchmark::State& state, const std::string* path) {
    for (auto _ : state) {
        std::vector<uint8_t> rgb;
        uint32_t width = 0;
        uint32_t height = 0;
        if (!bench::ReadPng(*path, rgb, width, height) || width != bench::kSide) {
            state.SkipWithError("libpng could not read the picture");
        }
        benchmark::DoNotOptimize(rgb.data());
    }
    SetCounters(state, 0, {}, 0);
}

// The flattened picture of each variant; they must all be the same.
HGLOBAL DecodeOrFail(const SBenchVariant& variant) {
    HGLOBAL image = 0;
    if (DecodeQVX(variant.path.c_str(), &image, nullptr) != 0) {
        throw std::runtime_error("DecodeQVX failed on " + variant.path);
    }
    return image;
}

uLong Checksum(HGLOBAL dib) {
    const uLong sum = crc32(0, static_cast<const Bytef*>(GlobalLock(dib)), uInt(GlobalSize(dib)));
    GlobalUnlock(dib);
    return sum;
}

SBenchSetup Setup() {
    SBenchSetup setup;
    const std::string directory = qvxtest::TestDirectory();
    setup.variants = bench::WriteBenchFiles(directory);
    HGLOBAL picture = DecodeOrFail(setup.variants.back());
    const uLong sum = Checksum(picture);
    for (const SBenchVariant& variant : setup.variants) {
        HGLOBAL other = DecodeOrFail(variant);
        const bool same = Checksum(other) == sum;
        GlobalFree(other);
        if (!same) {
            GlobalFree(picture);
            throw std::runtime_error("the " + variant.name + " file decodes to another picture");
        }
    }
    setup.pngPath = directory + "/flattened.png";
    bench::WriteDibAsPng(picture, setup.pngPath);
    GlobalFree(picture);
    return setup;
}

template <typename Function, typename Argument>
void Register(const std::string& name, const std::string& label, Function function,
              const Argument* argument) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [=](benchmark::State& state) {
                                     function(state, argument);
                                     state.SetLabel(label);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void RegisterAll(const SBenchSetup& setup) {
    const SBenchVariant* deflate = &setup.variants.back();
    Register("InflateAlone", "", InflateAlone, deflate);
    Register("PngRead", "", PngRead, &setup.pngPath);
    for (const SBenchVariant& variant : setup.variants) {
        const std::string& v = variant.name;
        Register("DecodeQVX/" + v, "InflateAlone PngRead", DecodeQvxExport, &variant);
        Register("ApiRgba/" + v, "DecodeQVX/" + v, ApiRgba, &variant);
        Register("ApiRgbaInto/" + v, "DecodeQVX/" + v, ApiRgbaInto, &variant);
        Register("ApiRgbaAgainstExport/" + v, "", ApiRgbaAgainstExport, &variant);
        Register("ReaderOverDisk/" + v, "ReaderOverMemory/" + v, ReaderOverDisk, &variant);
        Register("ReaderOverMemory/" + v, "InflateAlone PngRead", ReaderOverMemory, &variant);
        Register("ChannelsOverMemory/" + v, "InflateAlone", ChannelsOverMemory, &variant);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SBenchSetup setup;
    try {
        setup = Setup();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "decode_bench: %s\n", failure.what());
        return 1;
    }
    RegisterAll(setup);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
