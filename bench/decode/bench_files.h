// The benchmark's files: the same picture (bench_picture.h) with its
// channels raw, run-length encoded and deflate-compressed, written once per
// run into a directory, for eight layers and for the first layer alone.
// Each variant keeps the channel data it stored, in file order, for the
// measurements that decode the streams alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode/bench_picture.h"

namespace bench {

struct SBenchVariant {
    std::string name; // "8 layers/raw", "1 layer/deflate", ...
    uint16_t code = 0;
    int layers = 0;
    std::string path;
    uint64_t fileBytes = 0;
    std::vector<uint8_t> streams;    // every channel's data, one after another
    std::vector<size_t> streamStart; // where each channel's data begins in `streams`
};

// Writes the three files of `layers` layers of `side` x `side` pixels into
// `directory` (raw, run-length, deflate, in that order); raises
// std::runtime_error when a file cannot be written. With `keepStreams`
// clear the channel data is not kept.
std::vector<SBenchVariant> WriteBenchFiles(const std::string& directory, int layers,
                                           int32_t side = kSide, bool keepStreams = true);

} // namespace bench
