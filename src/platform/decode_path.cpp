#include "platform/decode_path.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

EDecodePath FromEnvironment() {
    const char* value = std::getenv("GWQVX_REFERENCE_PATH");
    return value && std::strcmp(value, "1") == 0 ? EDecodePath::kReference : EDecodePath::kFast;
}

std::atomic<EDecodePath>& Path() {
    static std::atomic<EDecodePath> path{FromEnvironment()};
    return path;
}

} // namespace

EDecodePath DecodePath() {
    return Path().load(std::memory_order_relaxed);
}

void SetDecodePath(EDecodePath path) {
    Path().store(path, std::memory_order_relaxed);
}
