// The resident memory a process keeps after threads that decode large files
// end: 32 threads at a time each decode DecodeQVX files of 0.5 to 6 MB of
// pixels (24 bits, three layers with transparency, every compression), in
// rounds of fresh threads. After each round, with every thread joined and
// no block of the library live, it prints the process's resident size, the
// most it held, what the C library's heaps hold (free or not) and what the
// large-block allocator keeps for the next decode, in MB, so that memory
// kept by the threads' heaps, or growing from round to round, shows.
//   thread_memory_probe [ROUNDS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "platform/testing.h"
#include "support/channel_data.h"
#include "support/layer_blocks.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

constexpr int kThreads = 32;
constexpr int kFilesPerThread = 3;

std::vector<uint8_t> LargeFile(int index) {
    // Sides from 420 to 1420 pixels: canvases of 0.5 to 6 MB, planes of a
    // third of that, so that blocks fall on both sides of every size the
    // library's memory treats apart.
    const int32_t side = 420 + (index * 97) % 1001;
    std::vector<SLayerFields> layers;
    for (int l = 0; l < 3; ++l) {
        SLayerFields layer;
        const int32_t inset = 40 * l;
        layer.imageRect = {inset, inset, side - inset, side};
        const int32_t w = side - 2 * inset;
        const int32_t h = side - inset;
        layer.savedRect = {0, 0, w, h};
        layer.blendMode = uint8_t((index + l) % 17);
        layer.opacity = uint8_t(160 + 40 * l);
        const uint32_t seed = uint32_t(index * 7 + l);
        layer.channels = {{0, 1, PatternRows(uint32_t(w), uint32_t(h), seed)},
                          {0, 2, PatternRows(uint32_t(w), uint32_t(h), seed + 1)},
                          {0, 3, PatternRows(uint32_t(w), uint32_t(h), seed + 2)},
                          {1, 0, PatternRows(uint32_t(w), uint32_t(h), seed + 3)}};
        layers.push_back(layer);
    }
    return LayeredFile(layers, LayeredAttributes(side, side, 24, 3, uint16_t(index % 3))).Data();
}

// The value of `field` (kB) in /proc/self/status, in MB.
double StatusMegabytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    char line[256];
    double mb = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            mb = std::atof(line + length + 1) / 1024.0;
        }
    }
    std::fclose(status);
    return mb;
}

// The C library's heaps: the bytes they hold from the system, free or not.
double HeapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.arena + info.hblkhd) / (1024.0 * 1024.0);
}

void PrintRound(const char* round) {
    std::printf("%-6s %12.1f %10.1f %10.1f %8.1f %6zu\n", round, StatusMegabytes("VmRSS"),
                StatusMegabytes("VmHWM"), HeapMegabytes(),
                double(gwqvx::testing::KeptLargeBlocks().bytes) / (1024.0 * 1024.0),
                gwqvx::testing::LiveGlobalBlocks());
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    std::vector<std::unique_ptr<CTempFile>> files;
    for (int i = 0; i < kThreads * kFilesPerThread; ++i) {
        files.push_back(std::make_unique<CTempFile>(LargeFile(i)));
    }
    std::printf("%-6s %12s %10s %10s %8s %6s\n", "round", "resident MB", "peak MB", "heaps MB",
                "kept MB", "live");
    PrintRound("before");
    int failures = 0;
    for (int round = 1; round <= rounds; ++round) {
        std::vector<std::thread> threads;
        std::vector<int> failed(kThreads, 0);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int k = 0; k < kFilesPerThread; ++k) {
                    const CTempFile& file =
                        *files[size_t((t * kFilesPerThread + k + round) % int(files.size()))];
                    HGLOBAL image = 0;
                    if (DecodeQVX(file.c_str(), &image, nullptr) != 0) {
                        ++failed[size_t(t)];
                        continue;
                    }
                    GlobalFree(image);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int f : failed) {
            failures += f;
        }
        PrintRound(std::to_string(round).c_str());
    }
    if (failures != 0) {
        std::fprintf(stderr, "thread_memory_probe: %d decodes failed\n", failures);
        return 1;
    }
    return 0;
}
