// Writes the demo picture's file (examples/sample.qvx in the tree).
// Usage: make_sample FILE
#include <cstdio>

#include "sample_picture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample FILE\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = sample::SampleFileBytes();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
