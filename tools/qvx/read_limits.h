// The limits every command that reads QVX files puts on one decode, given
// as --limit-pixels and --limit-memory wherever the command line is parsed
// (ParseArguments), so that every command takes them. A tool that users
// point at files from anywhere refuses by default what a few hundred bytes
// could otherwise make it allocate: a canvas, layer or stored item of more
// than 2^28 pixels (16384 x 16384), and more than 4 GiB held by one decode,
// which a picture of 2^28 pixels needs for its layers, composite and output
// bitmaps at once. The library answers GWQVX_ERR_LIMIT for a file beyond
// them before it allocates the large part.
#pragma once

#include <cstdint>
#include <string>

#include "tools/qvx/library.h"

constexpr uint64_t kDefaultPixelLimit = uint64_t(1) << 28;
constexpr uint64_t kDefaultMemoryLimit = uint64_t(4) << 30;

struct SReadLimits {
    uint64_t pixels = kDefaultPixelLimit;  // width times height; 0 none
    uint64_t memory = kDefaultMemoryLimit; // bytes; 0 none
};

// The lines of every command's --help that tell the two options.
#define QVX_LIMIT_OPTIONS_HELP                                                                     \
    "  --limit-pixels N  refuse a file whose canvas, a layer or a stored picture\n"                \
    "                    has more than N pixels (default 268435456, 16384 x\n"                     \
    "                    16384; 0 or none: no limit)\n"                                            \
    "  --limit-memory N  refuse a file whose decode would hold more than N bytes\n"                \
    "                    at once; K, M, G for KiB, MiB, GiB (default 4G; 0 or\n"                   \
    "                    none: no limit)\n"

// The option names, as ParseArguments accepts them for every command.
constexpr const char* kLimitPixelsOption = "--limit-pixels";
constexpr const char* kLimitMemoryOption = "--limit-memory";

// Reads the value of --limit-pixels (a number of pixels) or, with
// `memory`, of --limit-memory (a number of bytes, or with K, M or G after
// it, powers of 1024); "0" and "none" are no limit. False with the problem
// in words when the value is not one of those.
bool ParseLimit(const std::string& text, bool memory, uint64_t* value, std::string* problem);

// The limits of the command line being run: set by ParseArguments, the
// defaults until then; what ReadInputFile opens files with unless told
// otherwise.
void SetCommandLineLimits(const SReadLimits& limits);
SReadLimits CommandLineLimits();

// `limits` in the options the library opens a file with.
void ApplyReadLimits(const SReadLimits& limits, gwqvx_options* options);
