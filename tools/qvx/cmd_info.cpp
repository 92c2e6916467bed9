#include "tools/qvx/cmd_info.h"

#include <iostream>

#include "api/decode.h"
#include "io/disk_file.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/file_report.h"

namespace {

const char kUsage[] =
    "usage: qvx info [--json] FILE...\n"
    "\n"
    "Print what each QVX file holds: width and height, bit depth, resolution,\n"
    "compression, number of layers, format version, the creator fields that are\n"
    "set and whether it carries EXIF data. A file that cannot be read is named on\n"
    "standard error with the reason; the others are still reported.\n"
    "\n"
    "options:\n"
    "  --json    one JSON object per file, one per line\n"
    "  --help    show this help\n"
    "\n"
    "exit status: 0 all files read, 1 a file could not be read, 2 usage error\n";

struct SInfoOptions {
    bool json = false;
    std::vector<std::string> files;
};

// Options first or among the files; "--" ends them.
bool ParseArguments(const std::vector<std::string>& args, SInfoOptions& options,
                    std::ostream& err) {
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            options.json = true;
        } else {
            err << "qvx info: unknown option '" << arg << "'\n";
            return false;
        }
    }
    if (options.files.empty()) {
        err << "qvx info: no file given\n";
        return false;
    }
    return true;
}

void ReportFailure(std::ostream& err, const std::string& path, const std::string& reason,
                   KelvorErrorCode code) {
    err << path << ": " << reason << " (" << ErrorName(code) << ")\n";
}

// Reads one file and reports it; false when it could not be read. A name the
// library would cut or refuse is refused here, so that only the file named
// is ever read.
bool ReportFile(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    if (path.empty()) {
        ReportFailure(err, path, "empty file name", ERR_BAD_PARAMETER);
        return false;
    }
    if (path.size() > size_t{CKFileDisk::kMaxPath}) {
        ReportFailure(err, path, "file name longer than 512 characters", ERR_BAD_PARAMETER);
        return false;
    }
    SDecodeSettings settings;
    settings.mode = EDecodeMode::kFileInfo;
    SDecodeResult result = DecodeQvxFile(path.c_str(), settings);
    const bool read = result.error == ERR_NONE;
    if (!read) {
        ReportFailure(err, path, FailureReason(path, result.error), result.error);
    } else if (json) {
        out << DescribeFileAsJson(path, result.description) << '\n';
    } else {
        out << path << ": " << DescribeFile(result.description) << '\n';
    }
    ReleaseDecodeResult(result);
    return read;
}

int RunInfoCommand(const std::vector<std::string>& args) {
    return RunInfo(args, std::cout, std::cerr);
}

} // namespace

const SCommand kInfoCommand = {"info", "describe QVX files: size, depth, layers, creator", kUsage,
                               RunInfoCommand};

int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SInfoOptions options;
    if (!ParseArguments(args, options, err)) {
        err << kUsage;
        return kExitUsage;
    }
    bool allRead = true;
    for (const std::string& path : options.files) {
        allRead = ReportFile(path, options.json, out, err) && allRead;
    }
    return allRead ? kExitOk : kExitFailed;
}
