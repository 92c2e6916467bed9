// A mixed set of small files that between them hold every kind of block
// and channel of both version families: layered pictures of every depth and
// compression, a stored composite bank with a thumbnail, a selection and
// alpha channels, EXIF data in the extended data, block 11, version-3
// layered files with their composite-image block, and damaged files. The
// tests that run many files at once (threads, failing allocations) and the
// fuzz targets' seed corpus take their files from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvxtest {

struct SSampleFile {
    std::string name; // a short identifier, usable as a file name
    std::vector<uint8_t> bytes;
};

// The set for `seed`: the same seed gives the same files; different seeds
// give different pictures of the same kinds.
std::vector<SSampleFile> MixedSampleFiles(uint32_t seed = 1);

// A small EXIF block (IFD0 with a maker and a model, an EXIF directory with
// an exposure time), as the extended data's EXIF field holds it.
std::vector<uint8_t> SmallExifData();

} // namespace qvxtest
