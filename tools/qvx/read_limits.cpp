/*
 * Turns the text of a limit option into a number and keeps the limits in force for the whole
 * process. ParseLimit only converts; SetCommandLineLimits stores a pair, CommandLineLimits copies
 * it out and ApplyReadLimits hands a pair to the library's options. The two values are separate
 * atomics, so a reader gets a matching pair only if no store runs at the same time.
 */
#include "tools/qvx/read_limits.h"

#include <atomic>

namespace {

// Set before a command reads any file, read by its threads.
std::atomic<uint64_t> g_pixelLimit{kDefaultPixelLimit};
std::atomic<uint64_t> g_memoryLimit{kDefaultMemoryLimit};

} // namespace

bool ParseLimit(const std::string& text, bool memory, uint64_t* value, std::string* problem) {
    // The message is written first and cleared on success, so every failing return below leaves it
    // set and `*value` untouched.
    const char* option = memory ? kLimitMemoryOption : kLimitPixelsOption;
    *problem = std::string(option) +
               (memory ? " takes a number of bytes, with K, M or G after it for KiB, MiB or GiB, "
                         "or none"
                       : " takes a number of pixels, or none");
    if (text == "none") {
        *value = 0;
        problem->clear();
        return true;
    }
    size_t digits = text.find_first_not_of("0123456789");
    if (digits == std::string::npos) {
        digits = text.size();
    }
    // Nineteen digits stay below 2^64, so std::stoull cannot throw for range.
    if (digits == 0 || digits > 19) {
        return false;
    }
    unsigned shift = 0;
    const std::string suffix = text.substr(digits);
    if (!suffix.empty()) {
        if (!memory || suffix.size() != 1) {
            return false;
        }
        switch (suffix[0]) {
        case 'K':
        case 'k':
            shift = 10;
            break;
        case 'M':
        case 'm':
            shift = 20;
            break;
        case 'G':
        case 'g':
            shift = 30;
            break;
        default:
            return false;
        }
    }
    const uint64_t number = std::stoull(text.substr(0, digits));
    // Refuses a number whose top bits the shift would lose: with G, 17179869183 is the largest
    // that passes.
    if (number > (UINT64_MAX >> shift)) {
        return false;
    }
    *value = number << shift;
    problem->clear();
    return true;
}

void SetCommandLineLimits(const SReadLimits& limits) {
    g_pixelLimit = limits.pixels;
    g_memoryLimit = limits.memory;
}

SReadLimits CommandLineLimits() {
    SReadLimits limits;
    limits.pixels = g_pixelLimit;
    limits.memory = g_memoryLimit;
    return limits;
}

void ApplyReadLimits(const SReadLimits& limits, gwqvx_options* options) {
    options->max_pixels = limits.pixels;
    options->max_memory = limits.memory;
}
