/*
 * Supplies the default of having nothing in view, and turns a seek request into a checked 32-bit
 * position for files that keep their own.
 */
#include "io/file.h"

#include <algorithm>

#include "platform/kelvor_error.h"

vcKFile::~vcKFile() = default;

const uint8_t* vcKFile::InView(uint32_t* available, uint64_t) {
    if (available) {
        *available = 0;
    }
    return nullptr;
}

uint32_t SeekTarget(uint64_t position, uint64_t size, int32_t distance, int32_t origin) {
    int64_t base = 0;
    switch (origin) {
    case 0:
        break;
    case 1:
        base = int64_t(std::min<uint64_t>(position, INT64_MAX));
        break;
    case 2:
        base = int64_t(std::min<uint64_t>(size, INT64_MAX));
        break;
    default:
        RaiseError(ERR_SEEK);
    }
    // Keeps base + distance from overflowing, as distance is at most INT32_MAX.
    if (base > INT64_MAX - INT32_MAX) {
        RaiseError(ERR_SEEK);
    }
    const int64_t target = base + distance;
    // With size 100 and origin 2, a distance of -10 gives 90 and -101 raises; the largest answer
    // is 0xFFFFFFFE.
    if (target < 0 || target >= 0xFFFFFFFFll) {
        RaiseError(ERR_SEEK);
    }
    return uint32_t(target);
}
