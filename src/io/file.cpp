#include "io/file.h"

vcKFile::~vcKFile() = default;

const uint8_t* vcKFile::InView(uint32_t* available, uint64_t) {
    if (available) {
        *available = 0;
    }
    return nullptr;
}
