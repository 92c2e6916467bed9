// The command line of a qvx command: options anywhere among the operands,
// "--" ending them, and "-" alone taken as an operand. A long option takes
// its value as "--name VALUE" or "--name=VALUE", a short one as "-j 8" or
// "-j8".
#pragma once

#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

struct SOptionSpec {
    const char* name; // "--force"
    bool takesValue;  // given as "--alpha FILE" or "--alpha=FILE"
};

struct SArguments {
    std::vector<std::string> operands;
    std::map<std::string, std::string> options; // those given, with their value ("" for a flag)

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::string Value(const std::string& name) const;
};

// Splits `args` by `specs` and the options every command takes
// (--limit-pixels, --limit-memory: read_limits.h), whose values become the
// limits of the files the command reads; false with the problem in words
// ("unknown option '--x'") when an option is not known, lacks its value or
// has one it cannot take.
bool ParseArguments(const std::vector<std::string>& args, std::initializer_list<SOptionSpec> specs,
                    SArguments* parsed, std::string* problem);

// Writes the one line "qvx COMMAND: PROBLEM (see 'qvx COMMAND --help')"
// to `err` and answers kExitUsage.
int UsageError(std::ostream& err, const char* command, const std::string& problem);
