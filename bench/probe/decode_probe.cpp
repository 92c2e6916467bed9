// The decode benchmark's probe, for the counts that timing cannot give:
//   decode_probe write DIRECTORY SIDE LAYERS
//                                       writes the files of LAYERS layers (1
//                                       to 8) of SIDE x SIDE pixels in every
//                                       compression; prints their paths
//   decode_probe decode FILE [TIMES]    decodes FILE once (or TIMES times,
//                                       for a profiler) with DecodeQVX
//   decode_probe resident FILE WAY      the process's peak resident
//                                       anonymous memory, sampled from
//                                       /proc/self/statm while FILE is decoded
//                                       once (WAY export: DecodeQVX; api: the
//                                       C interface into RGBA8; none: nothing
//                                       is decoded), less what it held before;
//                                       prints the bytes and the canvas pixels
// Around the decode it makes one failing write of a marker to descriptor
// -1, so that a trace of the process shows which system calls the decode
// made ("gwqvx-decode-begin" to "gwqvx-decode-end").
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "decode/bench_files.h"
#include "gwqvx/api.h"
#include "gwqvx/gwqvx.h"

namespace {

void Mark(const char* text) {
    if (::write(-1, text, std::strlen(text)) >= 0) {
        std::abort(); // descriptor -1 cannot be written
    }
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: decode_probe write DIRECTORY SIDE LAYERS | decode_probe decode FILE [TIMES]\n");
    return 2;
}

// Resident pages not backed by a file (resident less shared), in bytes.
uint64_t ResidentAnonymous() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long size = 0, resident = 0, shared = 0;
    const bool read = statm && std::fscanf(statm, "%lu %lu %lu", &size, &resident, &shared) == 3;
    if (statm) {
        std::fclose(statm);
    }
    return read ? uint64_t(resident - std::min(shared, resident)) * uint64_t(sysconf(_SC_PAGESIZE))
                : 0;
}

// Decodes `path` one way; answers the canvas pixels (0 when nothing was
// decoded or the decode failed).
uint64_t DecodeOneWay(const char* path, const char* way) {
    if (std::strcmp(way, "export") == 0) {
        HGLOBAL image = 0;
        uint64_t pixels = 0;
        if (DecodeQVX(path, &image, nullptr) == 0 && image) {
            const int32_t* header = static_cast<const int32_t*>(GlobalLock(image));
            pixels = uint64_t(header[1]) * uint64_t(header[2] < 0 ? -header[2] : header[2]);
            GlobalUnlock(image);
        }
        if (image) {
            GlobalFree(image);
        }
        return pixels;
    }
    if (std::strcmp(way, "api") == 0) {
        gwqvx_file* file = nullptr;
        gwqvx_image image = GWQVX_IMAGE_INIT;
        uint64_t pixels = 0;
        if (gwqvx_open_path(path, nullptr, &file, nullptr) == GWQVX_OK &&
            gwqvx_decode(file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image) == GWQVX_OK) {
            pixels = uint64_t(image.width) * image.height;
            gwqvx_image_free(&image);
        }
        gwqvx_close(file);
        return pixels;
    }
    return 0;
}

int Resident(const char* path, const char* way) {
    const uint64_t before = ResidentAnonymous();
    std::atomic<bool> done{false};
    std::atomic<uint64_t> peak{before};
    std::thread sampler([&] {
        while (!done.load()) {
            const uint64_t now = ResidentAnonymous();
            if (now > peak.load()) {
                peak = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const uint64_t pixels = DecodeOneWay(path, way);
    done = true;
    sampler.join();
    std::printf("%llu %llu\n", (unsigned long long)(peak.load() - before),
                (unsigned long long)pixels);
    return pixels > 0 || std::strcmp(way, "none") == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "write") == 0) {
        const int side = std::atoi(argv[3]);
        const int layers = std::atoi(argv[4]);
        if (side < 1 || side > bench::kSide || layers < 1 || layers > bench::kLayers) {
            return Usage();
        }
        try {
            for (const bench::SBenchVariant& variant :
                 bench::WriteBenchFiles(argv[2], layers, side, false)) {
                std::printf("%s\t%s\n", variant.name.c_str(), variant.path.c_str());
            }
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "decode_probe: %s\n", failure.what());
            return 1;
        }
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "decode") == 0) {
        const int times = argc == 4 ? std::atoi(argv[3]) : 1;
        if (times < 1) {
            return Usage();
        }
        int result = 0;
        for (int i = 0; i < times && result == 0; ++i) {
            HGLOBAL image = 0;
            Mark("gwqvx-decode-begin");
            result = DecodeQVX(argv[2], &image, nullptr);
            Mark("gwqvx-decode-end");
            if (image) {
                GlobalFree(image);
            }
        }
        return result == 0 ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "resident") == 0) {
        return Resident(argv[2], argv[3]);
    }
    return Usage();
}
