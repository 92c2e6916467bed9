// Failures of the C++ allocator on demand. Linking this file replaces the
// global operator new of the test program with one that counts its calls
// and throws std::bad_alloc where it is told to; until then it only counts.
#pragma once

#include <cstdint>

namespace qvxtest {

// Number of operator new calls (every form) since the program started.
uint64_t NewCalls();

// Makes the n-th operator new call from now fail (1 = the next call), and
// with `fromThenOn` every call after it too; 0 turns failing off.
void FailNthNew(uint64_t n, bool fromThenOn = false);

} // namespace qvxtest
