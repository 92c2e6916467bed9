/*
 * Picks the default decode path once from the environment; unset or anything but exactly "1" gives
 * the fast path.
 */
#include "platform/decode_path.h"

#include <cstdlib>
#include <cstring>

namespace {

EDecodePath FromEnvironment() {
    const char* value = std::getenv("GWQVX_REFERENCE_PATH");
    return value && std::strcmp(value, "1") == 0 ? EDecodePath::kReference : EDecodePath::kFast;
}

} // namespace

EDecodePath DefaultDecodePath() {
    static const EDecodePath path = FromEnvironment();
    return path;
}
