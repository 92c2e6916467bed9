/*
 * Reports what each QVX file holds, as one line of text or one element of a JSON array per file.
 * The operands are read one after another and each report is written out before the next file is
 * opened, so only one decoded file is held at a time. A file that cannot be read does not stop the
 * run; it only changes the exit status.
 */
#include "tools/qvx/cmd_info.h"

#include <iostream>

#include "tools/qvx/arguments.h"
#include "tools/qvx/file_report.h"
#include "tools/qvx/input_file.h"
#include "tools/qvx/read_limits.h"
#include "tools/qvx/shown_name.h"

namespace {

const char kUsage[] = "usage: qvx info [--json] FILE...\n"
                      "\n"
                      "Print what each QVX file holds: width and height, bit depth and colour\n"
                      "model, resolution, compression, number of layers, whether it stores a\n"
                      "composite and a thumbnail, format version, the creator fields that are set\n"
                      "(title, software, comment, description; number1, number2, number6,\n"
                      "number7) and whether it carries EXIF data. A file that cannot be read is\n"
                      "named on standard error with the reason; the others are still reported.\n"
                      "\n"
                      "options:\n"
                      "  --json    one JSON array with an object for each file, one per line; a\n"
                      "            file that cannot be read has {\"file\", \"error\": {\"code\",\n"
                      "            \"name\", \"message\"}}, and \"hint\" when a limit refused it\n"
                      QVX_LIMIT_OPTIONS_HELP
                      "  --help    show this help\n"
                      "\n"
                      "exit status: 0 all files read, 1 a file could not be read, 2 usage error\n";

// Reads one file and reports it (as an element of the JSON array, after
// `separator`); false when it could not be read.
bool ReportFile(const std::string& path, bool json, const char* separator, std::ostream& out,
                std::ostream& err) {
    CDecodedFile file;
    // ReadInputFile is given `err` to report on, so no message is added here when it fails.
    const bool read = ReadInputFile(path, SInputOptions{}, err, &file);
    if (json) {
        // A failed file still yields an element, which keeps the array at one entry per operand,
        // in order. In text mode a failed file adds nothing to `out`.
        out << separator << "  "
            << (read ? DescribeFileAsJson(path, file.info) : FailureAsJson(path, file.failure));
    } else if (read) {
        out << ShownName(path) << ": " << DescribeFile(file.info) << '\n';
    }
    return read;
}

int RunInfoCommand(const std::vector<std::string>& args) {
    return RunInfo(args, std::cout, std::cerr);
}

} // namespace

const SCommand kInfoCommand = {"info", "describe QVX files: size, depth, layers, creator", kUsage,
                               RunInfoCommand};

int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SArguments parsed;
    std::string problem;
    if (!ParseArguments(args, {{"--json", false}}, &parsed, &problem)) {
        return UsageError(err, "info", problem);
    }
    // Also guarantees that the loop below runs at least once, which the JSON form relies on for
    // its opening bracket.
    if (parsed.operands.empty()) {
        return UsageError(err, "info", "no file given");
    }
    const bool json = parsed.Has("--json");
    bool allRead = true;
    // The opening bracket is the first file's separator and a comma that of each later one: two
    // files give "[", the first object, ",", the second object and "]", with no trailing comma.
    const char* separator = "[\n";
    for (const std::string& path : parsed.operands) {
        // The call stands on the left of && on purpose: the other way round, the first failure
        // would short-circuit it and the remaining files would not be reported.
        allRead = ReportFile(path, json, separator, out, err) && allRead;
        separator = ",\n";
    }
    if (json) {
        // Starts with a line break because elements are written without one after them.
        out << "\n]\n";
    }
    return allRead ? kExitOk : kExitFailed;
}
