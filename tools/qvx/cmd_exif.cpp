/*
 * Reads the EXIF data of each file named and prints one JSON array with an element per file, in
 * the order given. Arguments and the thumbnail's destination are checked before the first file is
 * read. The JSON is built up in memory and printed once at the end, while failures go to the error
 * stream as they occur. One failing file does not stop the run: it becomes an error object in the
 * array and changes the exit status.
 */
#include "tools/qvx/cmd_exif.h"

#include <iostream>

#include "tools/qvx/arguments.h"
#include "tools/qvx/exif_json.h"
#include "tools/qvx/exif_newer.h"
#include "tools/qvx/file_report.h"
#include "tools/qvx/input_file.h"
#include "tools/qvx/json_writer.h"
#include "tools/qvx/output_file.h"
#include "tools/qvx/read_limits.h"
#include "tools/qvx/shown_name.h"

namespace {

const char kUsage[] =
    "usage: qvx exif [--names standard|exiftool] [--thumbnail OUT.jpg] FILE...\n"
    "\n"
    "Print the EXIF data that each QVX file carries, as one JSON array with an\n"
    "object for each file: \"file\", then the image directories as \"IFD0\",\n"
    "\"IFD1\", ..., each with its tags and its sub-directories (\"Exif\", \"GPS\",\n"
    "\"Interop\", \"MakerNote\") inside it. Numbers are numbers, rationals\n"
    "[numerator, denominator], texts, versions (\"0232\") and ASCII user comments\n"
    "strings, other bytes hexadecimal. The tags of EXIF 2.3 and 2.31 (LensModel,\n"
    "OffsetTime, BodySerialNumber...) are in \"Exif\" too. A file that cannot be\n"
    "read or carries no EXIF data has {\"file\", \"error\": {\"code\", \"name\",\n"
    "\"message\"}}.\n"
    "\n"
    "options:\n"
    "  --names N          tag names: standard (the EXIF standard's, the default)\n"
    "                     or exiftool (ModifyDate, ISO, ExposureCompensation,\n"
    "                     ExifIFD...)\n"
    "  --thumbnail OUT    also write the JPEG thumbnail the EXIF data holds to OUT\n"
    "                     (one FILE only; an existing OUT is kept unless --force)\n"
    "  --force            replace OUT if it exists\n"
    QVX_LIMIT_OPTIONS_HELP
    "  --help             show this help\n"
    "\n"
    "exit status: 0 printed, 1 a FILE could not be read or carries no EXIF data\n"
    "(or no thumbnail), 2 usage error\n";

int RunExifCommand(const std::vector<std::string>& args) {
    return RunExif(args, std::cout, std::cerr);
}

// Copies the thumbnail's bytes out as they are, without decoding them. The message names the input
// when there is no thumbnail to write, but the output when writing fails, so that the user sees
// which of the two files is concerned.
bool WriteThumbnail(const std::string& input, HGLOBAL tree, const std::string& output, bool force,
                    std::ostream& err) {
    const std::vector<uint8_t> bytes = ExifThumbnail(tree);
    // Tested before WriteOutputFile is called, so an input without a thumbnail never touches the
    // output path.
    if (bytes.empty()) {
        err << ShownName(input) << ": its EXIF data holds no thumbnail\n";
        return false;
    }
    SToolFailure failure;
    const bool written = WriteOutputFile(
        output, force,
        [&](std::FILE* file, std::string* problem) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
                *problem = "write failed";
                return false;
            }
            return true;
        },
        &failure);
    if (!written) {
        err << FailureLine(output, failure.reason, failure.code);
    }
    return written;
}

} // namespace

const SCommand kExifCommand = {"exif", "print the EXIF data of QVX files as JSON", kUsage,
                               RunExifCommand};

int RunExif(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SArguments parsed;
    std::string problem;
    if (!ParseArguments(args, {{"--names", true}, {"--thumbnail", true}, {"--force", false}},
                        &parsed, &problem)) {
        return UsageError(err, "exif", problem);
    }
    if (parsed.operands.empty()) {
        return UsageError(err, "exif", "no file given");
    }
    // Falls back to "standard" only when the option is absent. An empty value given by the user is
    // kept, and so is refused by the next test.
    const std::string names = parsed.Has("--names") ? parsed.Value("--names") : "standard";
    if (names != "standard" && names != "exiftool") {
        return UsageError(err, "exif", "--names takes standard or exiftool");
    }
    const std::string thumbnail = parsed.Value("--thumbnail");
    // Several inputs would all write to the same OUT, hence the limit to one operand. An empty
    // name is refused here as well, which lets the code below take a non-empty `thumbnail` as the
    // sign that the option was given.
    if (parsed.Has("--thumbnail") && (thumbnail.empty() || parsed.operands.size() != 1)) {
        return UsageError(err, "exif", "--thumbnail takes a file name and goes with one FILE");
    }
    SToolFailure refused;
    // Refuses an unusable destination before any input is read; in that case no JSON is printed at
    // all.
    if (!thumbnail.empty() && !CheckOutputPath(thumbnail, parsed.Has("--force"), &refused)) {
        err << FailureLine(thumbnail, refused.reason, refused.code);
        return kExitFailed;
    }
    const EExifNames naming = names == "exiftool" ? EExifNames::kExiftool : EExifNames::kStandard;
    CJsonWriter json;
    json.Open('[');
    bool allRead = true;
    for (const std::string& input : parsed.operands) {
        CDecodedFile file;
        SInputOptions options;
        options.mode = EInputMode::kExif;
        // The raw bytes are asked for besides the decoded tree because NewerExifTags works from
        // them, while WriteExifMembers and the thumbnail use the tree.
        options.exifBytes = true;
        bool read = ReadInputFile(input, options, err, &file);
        // A file that reads well but has no EXIF data is turned into a failure here. Filling in
        // `file.failure` lets it take the same path as an unreadable file below, with an error
        // object in the array and exit status 1.
        if (read && !file.info.exif_present) {
            file.failure = {"carries no EXIF data", GWQVX_ERR_ABSENT};
            err << ShownName(input) << ": carries no EXIF data\n";
            read = false;
        }
        // Called once per operand, before the branch, so that error objects and normal objects are
        // both array elements.
        json.Item();
        if (!read) {
            json.Raw(FailureAsJson(input, file.failure));
            allRead = false;
            continue;
        }
        json.Open('{');
        json.Key("file");
        json.String(input);
        WriteExifMembers(json, file.exif, naming, NewerExifTags(file.exifBytes, naming));
        json.Close('{');
        // The file's JSON object is already complete at this point. A thumbnail that cannot be
        // written leaves it in the array and only turns the exit status into kExitFailed.
        if (!thumbnail.empty() &&
            !WriteThumbnail(input, file.exif, thumbnail, parsed.Has("--force"), err)) {
            allRead = false;
        }
    }
    json.Close('[');
    out << json.Text() << '\n';
    return allRead ? kExitOk : kExitFailed;
}
