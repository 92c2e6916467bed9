// The qvx tool's subcommands: each lives in a file of its own and is listed
// in main.cpp.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct SCommand {
    const char* name;
    const char* summary;                              // one line for `qvx --help`
    const char* usage;                                // the text of `qvx NAME --help`
    int (*run)(const std::vector<std::string>& args); // args after the name
};

// Exit codes of every command.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // a file could not be read or written
constexpr int kExitUsage = 2;  // the command line was wrong
