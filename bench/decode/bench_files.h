// The benchmark's three files: the same picture (bench_picture.h) with its
// channels raw, run-length encoded and deflate-compressed, written once per
// run into a directory. Each variant keeps the channel data it stored, in
// file order, for the measurements that decode the streams alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct SBenchVariant {
    std::string name; // "raw", "run-length", "deflate"
    uint16_t code = 0;
    std::string path;
    uint64_t fileBytes = 0;
    std::vector<uint8_t> streams;    // every channel's data, one after another
    std::vector<size_t> streamStart; // where each channel's data begins in `streams`
};

// Writes the files into `directory`; raises std::runtime_error when a file
// cannot be written.
std::vector<SBenchVariant> WriteBenchFiles(const std::string& directory);

} // namespace bench
