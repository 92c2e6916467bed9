// The decode benchmark's probe, for the counts that timing cannot give:
//   decode_probe write DIRECTORY SIDE LAYERS
//                                       writes the files of LAYERS layers (1
//                                       to 8) of SIDE x SIDE pixels in every
//                                       compression; prints their paths
//   decode_probe decode FILE [TIMES]    decodes FILE once (or TIMES times,
//                                       for a profiler) with DecodeQVX
// Around the decode it makes one failing write of a marker to descriptor
// -1, so that a trace of the process shows which system calls the decode
// made ("gwqvx-decode-begin" to "gwqvx-decode-end").
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "decode/bench_files.h"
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
    return Usage();
}
