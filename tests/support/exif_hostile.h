// Small EXIF fields made to break a careless parser: cycles, offsets past
// the end, counts that wrap in 32-bit arithmetic, truncated directories,
// byte-order marks that lie. Built here, so that no test needs a stored
// blob. Every one must parse to an answer quickly, read nothing outside the
// field and leak nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwqvx::testing {

struct SHostileExif {
    std::string name; // what it exercises, in a few words joined by '-'
    std::vector<uint8_t> field;
};

// Every hostile field, in a fixed order.
const std::vector<SHostileExif>& HostileExifFields();

// The field of that name; fails the test and answers an empty field when
// there is none.
std::vector<uint8_t> HostileExifField(const std::string& name);

} // namespace gwqvx::testing
