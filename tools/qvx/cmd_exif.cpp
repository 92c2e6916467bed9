#include "tools/qvx/cmd_exif.h"

#include <iostream>

#include "tools/qvx/arguments.h"
#include "tools/qvx/exif_json.h"
#include "tools/qvx/input_file.h"

namespace {

const char kUsage[] =
    "usage: qvx exif FILE\n"
    "\n"
    "Print the EXIF data that the QVX file FILE carries, as one JSON object: the\n"
    "image directories as \"IFD0\", \"IFD1\", ..., each with its tags by their\n"
    "standard names and its sub-directories (\"Exif\", \"GPS\", \"Interop\",\n"
    "\"MakerNote\") inside it. Numbers are numbers, rationals [numerator,\n"
    "denominator], texts strings and other bytes hexadecimal.\n"
    "\n"
    "options:\n"
    "  --help    show this help\n"
    "\n"
    "exit status: 0 printed, 1 FILE could not be read or carries no EXIF data,\n"
    "2 usage error\n";

int RunExifCommand(const std::vector<std::string>& args) {
    return RunExif(args, std::cout, std::cerr);
}

} // namespace

const SCommand kExifCommand = {"exif", "print the EXIF data of a QVX file as JSON", kUsage,
                               RunExifCommand};

int RunExif(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SArguments parsed;
    std::string problem;
    if (!ParseArguments(args, {}, &parsed, &problem)) {
        return UsageError(err, "exif", problem, kUsage);
    }
    if (parsed.operands.size() != 1) {
        return UsageError(err, "exif", "give one QVX file", kUsage);
    }
    const std::string& input = parsed.operands[0];
    CDecodedFile file;
    if (!ReadInputFile(input, {EInputMode::kExif, false}, err, &file)) {
        return kExitFailed;
    }
    if (!file.info.exif_present) {
        err << input << ": carries no EXIF data\n";
        return kExitFailed;
    }
    out << ExifTreeToJson(file.exif) << '\n';
    return kExitOk;
}
