// The library's error codes in words, for the person at the terminal.
#pragma once

#include <string>

#include "conduit/error_codes.h"

// The code's constant name ("ERR_READ"); "ERR_<number>" for a code the
// library does not define.
std::string ErrorName(KelvorErrorCode code);

// What went wrong, in plain words ("file ends early or is damaged").
std::string ErrorReason(KelvorErrorCode code);
