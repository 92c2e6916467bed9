// Decode of large layered files: DecodeQVX of a 4096 x 4096 24-bit picture
// of eight full-size layers and of its first layer alone, each layer with
// a transparency plane, stored raw, run-length encoded and
// deflate-compressed (bench/decode/bench_files.h), all written once per run
// into a temporary directory.
//
// The references, measured in the same run, for each layer count L:
//   Bound/L     libdeflate inflating the deflate file's 4 L channel streams
//               from memory, each in one call into a fresh plane: what
//               inflating alone costs;
//   PngRead/L   libpng reading the decoded picture stored as an RGB PNG;
//   Zlib/L      zlib inflating the same streams, each in one call.
// Each DecodeQVX figure names Bound/L and PngRead/L as its references;
// DecodeQVX/.../threads:4/uncapped inflates all four planes of a deflate
// layer ahead at once also above the bottom layer, beside threads:4 what
// the cap costs; DecodeQVX/.../threads:N holds the decode to N threads
// (DecodeQVX alone uses as many as the process may run on);
// DecodeQVXReference runs the reference path (every read through the
// system, zlib in 1 KiB steps). The reader over the disk file through a
// counting file shows the file calls a decode makes on the fast path.
// ApiRgba decodes each file through the C interface into RGBA8 pixels
// (open, decode into new pixels, free, close), ApiRgbaInto the same into
// one buffer used again, as a viewer would; both name DecodeQVX of the same
// file as their reference; ApiRgbaAgainstExport runs the export and
// ApiRgba's round by turns, the ratio of their fastest rounds as a
// counter. Items are canvas pixels. Counters: PeakBytesPerPixel, the most
// global memory alive at once during a decode per canvas pixel; Reads,
// BackwardSeeks, Seeks and MiBRead, the file calls of one decode; FileMiB,
// the file's size.
#include <benchmark/benchmark.h>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/exports_on_path.h"
#include "decode/bench_files.h"
#include "decode/bench_picture.h"
#include "decode/counting_file.h"
#include "decode/png_reference.h"
#include "gwqvx/gwqvx.h"
#include "io/disk_file.h"
#include "platform/decode_path.h"
#include "platform/testing.h"
#include "platform/thread_pool.h"
#include "reader/channels/channel.h"
#include "reader/channels/inflate_ahead.h"
#include "support/conduit_run.h"
#include "support/memory_file.h"
#include "support/temp_file.h"

namespace {

using bench::SBenchVariant;

constexpr double kPixels = double(bench::kSide) * bench::kSide;
constexpr double kMiB = 1024.0 * 1024.0;

// The files of one layer count and the PNG of their picture.
struct SBenchSet {
    int layers = 0;
    std::vector<SBenchVariant> variants; // raw, run-length, deflate
    std::string pngPath;
};

struct SBenchSetup {
    std::vector<SBenchSet> sets;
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
    state.counters["ApiOverExport"] = 0; // ApiRgbaAgainstExport's own
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

// DecodeQVX's work on the decode path `way`.
void TimeDecodeQvx(benchmark::State& state, const SBenchVariant* variant, EDecodePath way) {
    uint64_t peak = 0;
    for (auto _ : state) {
        const uint64_t before = gwqvx::testing::LiveGlobalBytes();
        gwqvx::testing::ResetPeakGlobalBytes();
        HGLOBAL image = 0;
        if (DecodeQvxOnPath(way, variant->path.c_str(), &image, nullptr) != 0) {
            state.SkipWithError("DecodeQVX failed");
            break;
        }
        peak = std::max(peak, gwqvx::testing::PeakGlobalBytes() - before);
        GlobalFree(image);
    }
    SetCounters(state, double(peak), {}, double(variant->fileBytes));
}

void DecodeQvxExport(benchmark::State& state, const SBenchVariant* variant) {
    TimeDecodeQvx(state, variant, EDecodePath::kFast);
}

// DecodeQVX with the pool held to a number of threads (the calling one
// included): 1 is the decode on the calling thread alone.
template <unsigned kThreads>
void DecodeQvxThreads(benchmark::State& state, const SBenchVariant* variant) {
    SetPoolThreadsForTests(kThreads);
    TimeDecodeQvx(state, variant, EDecodePath::kFast);
    SetPoolThreadsForTests(0);
}

// Four threads with all four planes of every layer inflated ahead at once
// (the bottom layer's share): what the cap on the layers above costs.
void DecodeQvxUncapped(benchmark::State& state, const SBenchVariant* variant) {
    SetInflateAheadBytesPerPixelForTests(4);
    DecodeQvxThreads<4>(state, variant);
    SetInflateAheadBytesPerPixelForTests(0);
}

void DecodeQvxReference(benchmark::State& state, const SBenchVariant* variant) {
    TimeDecodeQvx(state, variant, EDecodePath::kReference);
}

// The C interface's whole round: open the file (which reads its
// description), decode the picture into RGBA8, free it, close.
void ApiRgba(benchmark::State& state, const SBenchVariant* variant) {
    for (auto _ : state) {
        gwqvx_file* file = nullptr;
        gwqvx_image image = GWQVX_IMAGE_INIT;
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
        gwqvx_image image = GWQVX_IMAGE_INIT;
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

// Listing the layers as a layer panel does: open the file (its description
// and the layers' records, no pixel), ask for every layer's record, close.
void ListLayers(benchmark::State& state, const SBenchVariant* variant) {
    for (auto _ : state) {
        gwqvx_file* file = nullptr;
        gwqvx_info info = GWQVX_INFO_INIT;
        bool listed = gwqvx_open_path(variant->path.c_str(), nullptr, &file, nullptr) == GWQVX_OK &&
                      gwqvx_get_info(file, &info) == GWQVX_OK;
        for (uint32_t i = 0; listed && i < info.layer_count; ++i) {
            gwqvx_layer layer = GWQVX_LAYER_INIT;
            listed = gwqvx_get_layer(file, i, &layer) == GWQVX_OK;
            benchmark::DoNotOptimize(layer.name);
        }
        gwqvx_close(file);
        if (!listed) {
            state.SkipWithError("listing the layers failed");
            break;
        }
    }
    SetCounters(state, 0, {}, double(variant->fileBytes));
}

// DecodeQVX and the C interface's round into RGBA8 by turns, each timed on
// its own, so that both see the same machine: the counter ApiOverExport is
// the C interface's fastest round over the export's fastest, the rounds
// that others on a shared machine disturbed least.
void ApiRgbaAgainstExport(benchmark::State& state, const SBenchVariant* variant) {
    using Clock = std::chrono::steady_clock;
    Clock::duration exportTime = Clock::duration::max();
    Clock::duration apiTime = Clock::duration::max();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        HGLOBAL dib = 0;
        const bool exported = DecodeQVX(variant->path.c_str(), &dib, nullptr) == 0;
        GlobalFree(dib);
        const Clock::time_point middle = Clock::now();
        gwqvx_file* file = nullptr;
        gwqvx_image image = GWQVX_IMAGE_INIT;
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
        exportTime = std::min(exportTime, middle - start);
        apiTime = std::min(apiTime, end - middle);
    }
    SetCounters(state, 0, {}, double(variant->fileBytes));
    state.counters["ApiOverExport"] = exportTime != Clock::duration::max()
                                          ? double(apiTime.count()) / double(exportTime.count())
                                          : 0;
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

void ZlibAlone(benchmark::State& state, const SBenchVariant* deflate) {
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

// The bound: each stream inflated by libdeflate in one call into a plane
// of its own, freshly allocated (its pages are new, as a decode's are).
void LibdeflateBound(benchmark::State& state, const SBenchVariant* deflate) {
    const std::vector<size_t>& start = deflate->streamStart;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        for (size_t i = 0; i < start.size(); ++i) {
            const size_t end = i + 1 < start.size() ? start[i + 1] : deflate->streams.size();
            std::unique_ptr<uint8_t[]> plane(new uint8_t[size_t(kPixels)]);
            size_t produced = 0;
            if (libdeflate_zlib_decompress(inflater, &deflate->streams[start[i]], end - start[i],
                                           plane.get(), size_t(kPixels),
                                           &produced) != LIBDEFLATE_SUCCESS ||
                produced != size_t(kPixels)) {
                state.SkipWithError("libdeflate failed");
            }
            benchmark::DoNotOptimize(plane.get());
        }
    }
    libdeflate_free_decompressor(inflater);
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
HGLOBAL DecodeOrFail(const SBenchVariant& variant, EDecodePath way = DefaultDecodePath()) {
    HGLOBAL image = 0;
    if (DecodeQvxOnPath(way, variant.path.c_str(), &image, nullptr) != 0) {
        throw std::runtime_error("DecodeQVX failed on " + variant.path);
    }
    return image;
}

uLong Checksum(HGLOBAL dib) {
    const uLong sum = crc32(0, static_cast<const Bytef*>(GlobalLock(dib)), uInt(GlobalSize(dib)));
    GlobalUnlock(dib);
    return sum;
}

// The files of `layers` layers, checked to decode to one picture on both
// paths, and that picture as a PNG.
SBenchSet WriteSet(const std::string& directory, int layers) {
    SBenchSet set;
    set.layers = layers;
    set.variants = bench::WriteBenchFiles(directory, layers);
    HGLOBAL picture = DecodeOrFail(set.variants.back());
    const uLong sum = Checksum(picture);
    for (EDecodePath path : {EDecodePath::kReference, EDecodePath::kFast}) {
        for (const SBenchVariant& variant : set.variants) {
            HGLOBAL other = DecodeOrFail(variant, path);
            const bool same = Checksum(other) == sum;
            GlobalFree(other);
            if (!same) {
                GlobalFree(picture);
                throw std::runtime_error("the " + variant.name +
                                         " file decodes to another picture");
            }
        }
    }
    set.pngPath = directory + "/flattened-" + std::to_string(layers) + ".png";
    bench::WriteDibAsPng(picture, set.pngPath);
    GlobalFree(picture);
    return set;
}

SBenchSetup Setup() {
    SBenchSetup setup;
    const std::string directory = qvxtest::TestDirectory();
    for (int layers : {1, int(bench::kLayers)}) {
        setup.sets.push_back(WriteSet(directory, layers));
    }
    return setup;
}

template <typename Function, typename Argument>
benchmark::internal::Benchmark* Register(const std::string& name, const std::string& label,
                                         Function function, const Argument* argument) {
    return benchmark::RegisterBenchmark(name.c_str(),
                                        [=](benchmark::State& state) {
                                            function(state, argument);
                                            state.SetLabel(label);
                                        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void RegisterAll(const SBenchSetup& setup) {
    for (const SBenchSet& set : setup.sets) {
        const SBenchVariant* deflate = &set.variants.back();
        const std::string l = std::to_string(set.layers);
        const std::string references = "Bound/" + l + " PngRead/" + l;
        Register("Bound/" + l, "", LibdeflateBound, deflate);
        Register("PngRead/" + l, "", PngRead, &set.pngPath);
        Register("Zlib/" + l, "Bound/" + l, ZlibAlone, deflate);
        for (const SBenchVariant& variant : set.variants) {
            Register("DecodeQVX/" + variant.name, references, DecodeQvxExport, &variant);
            Register("DecodeQVX/" + variant.name + "/threads:1", references, DecodeQvxThreads<1>,
                     &variant);
            Register("DecodeQVX/" + variant.name + "/threads:4", references, DecodeQvxThreads<4>,
                     &variant);
            Register("ApiRgba/" + variant.name, "DecodeQVX/" + variant.name, ApiRgba, &variant);
            Register("ApiRgbaInto/" + variant.name, "DecodeQVX/" + variant.name, ApiRgbaInto,
                     &variant);
            Register("ListLayers/" + variant.name, "DecodeQVX/" + variant.name, ListLayers,
                     &variant);
            // Enough pairs for the fastest of each to be an undisturbed one.
            Register("ApiRgbaAgainstExport/" + variant.name, "", ApiRgbaAgainstExport, &variant)
                ->Iterations(set.layers == 1 ? 12 : 4);
        }
        Register("DecodeQVX/" + deflate->name + "/threads:4/uncapped", references,
                 DecodeQvxUncapped, deflate);
        Register("DecodeQVXReference/" + deflate->name, references, DecodeQvxReference, deflate);
        Register("ReaderOverDisk/" + deflate->name, references, ReaderOverDisk, deflate);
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
