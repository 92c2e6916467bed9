// The library's error codes in words, for the person at the terminal.
#pragma once

#include <string>
#include <utility>

#include "tools/qvx/library.h"

// The code's constant name ("ERR_READ"); "ERR_<number>" for a code the
// library does not define.
std::string ErrorName(int code);

// What went wrong, in plain words ("file ends early or is damaged").
std::string ErrorReason(int code);

// Why a command could not read or write a file, and the code that names
// the kind of failure.
struct SToolFailure {
    SToolFailure() = default;
    SToolFailure(std::string why, int what, std::string raise = std::string())
        : reason(std::move(why)), code(what), hint(std::move(raise)) {}

    std::string reason;
    int code = GWQVX_OK;
    std::string hint; // what would let the file through: "--limit-pixels raises it"
};

// The line a command writes about a file it could not read or write:
// "NAME: REASON (ERR_NAME)" and a line end.
std::string FailureLine(const std::string& name, const std::string& reason, int code);

// The same for `failure`, its hint after the code's name:
// "NAME: REASON (ERR_LIMIT; --limit-pixels raises it)".
std::string FailureLine(const std::string& name, const SToolFailure& failure);
