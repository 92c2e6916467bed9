/*
 * Lists the layers of QVX files as text lines or as one JSON array, working from their layer
 * records. RunLayers checks the arguments and calls ReportFile for each operand, which opens the
 * file, fetches its records and prints them or the failure. A file that fails does not stop the
 * run; it only turns the exit status into kExitFailed. The array's brackets and commas come from
 * RunLayers, partly passed down as a separator, while LayersAsJson builds the object of one file.
 */
#include "tools/qvx/cmd_layers.h"

#include <iostream>

#include "tools/qvx/arguments.h"
#include "tools/qvx/file_report.h"
#include "tools/qvx/input_file.h"
#include "tools/qvx/json_writer.h"
#include "tools/qvx/layer_records.h"
#include "tools/qvx/read_limits.h"
#include "tools/qvx/shown_name.h"

namespace {

const char kUsage[] =
    "usage: qvx layers [--json] FILE...\n"
    "\n"
    "List the layers of each QVX file, bottom layer first, one line each: index,\n"
    "name, kind (raster, vector, or adjustment with its type), blend mode,\n"
    "opacity (0 to 255), shown or hidden, and when they apply: transparency\n"
    "protection, link group, the image rectangle (left,top widthxheight), the\n"
    "mask rectangle with its outside-visible and disabled flags, whether the\n"
    "layer has a transparency plane and blend ranges. Only the layers' records\n"
    "are read, no pixels. With several files each list follows a line \"FILE:\".\n"
    "\n"
    "options:\n"
    "  --json    one JSON array with an object for each file: {\"file\",\n"
    "            \"layers\": [...]}; a file that cannot be read has {\"file\",\n"
    "            \"error\": {\"code\", \"name\", \"message\"}}\n"
    QVX_LIMIT_OPTIONS_HELP
    "  --help    show this help\n"
    "\n"
    "exit status: 0 all files read, 1 a file could not be read, 2 usage error\n";

std::string LayersAsJson(const std::string& path, const std::vector<gwqvx_layer>& layers) {
    CJsonWriter json(EJsonLayout::kOneLine);
    json.Open('{');
    json.Key("file");
    json.String(path);
    json.Key("layers");
    json.Open('[');
    for (uint32_t index = 0; index < layers.size(); ++index) {
        json.Item();
        json.Open('{');
        WriteLayerMembers(json, index, layers[index]);
        json.Close('{');
    }
    json.Close('[');
    json.Close('{');
    return json.Text();
}

// Lists one file's layers; false when they could not be read.
bool ReportFile(const std::string& path, bool json, bool named, const char* separator,
                std::ostream& out, std::ostream& err) {
    CDecodedFile file;
    bool read = ReadInputFile(path, SInputOptions{}, err, &file);
    std::vector<gwqvx_layer> layers;
    if (read) {
        // Needs the open file and the layer count that ReadInputFile filled in, so it runs only
        // after a successful read. A failure here goes to `err` and is also kept in
        // `file.failure`, where the JSON branch picks it up.
        const int status = ReadLayerRecords(file.file, file.info.layer_count, &layers);
        if (status != GWQVX_OK) {
            file.failure = CallFailure(path, file.file, file.limits, status);
            err << FailureLine(path, file.failure);
            read = false;
        }
    }
    if (json) {
        out << separator << "  "
            << (read ? LayersAsJson(path, layers) : FailureAsJson(path, file.failure));
        return read;
    }
    // In text mode a failed file leaves nothing on `out`, not even its "FILE:" line. JSON mode has
    // returned above with an error object, so its array has an entry for every operand.
    if (!read) {
        return false;
    }
    if (named) {
        out << ShownName(path) << ":\n";
    }
    for (uint32_t index = 0; index < layers.size(); ++index) {
        out << (named ? "  " : "") << DescribeLayer(index, layers[index]) << '\n';
    }
    return true;
}

int RunLayersCommand(const std::vector<std::string>& args) {
    return RunLayers(args, std::cout, std::cerr);
}

} // namespace

const SCommand kLayersCommand = {"layers", "list the layers of QVX files from their records",
                                 kUsage, RunLayersCommand};

int RunLayers(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SArguments parsed;
    std::string problem;
    if (!ParseArguments(args, {{"--json", false}}, &parsed, &problem)) {
        return UsageError(err, "layers", problem);
    }
    if (parsed.operands.empty()) {
        return UsageError(err, "layers", "no file given");
    }
    const bool json = parsed.Has("--json");
    const bool named = parsed.operands.size() > 1;
    bool allRead = true;
    // Written before each file's object, so two files give `[`, object, `,`, object and then the
    // closing `]`. The check for missing operands above guarantees that the opening bracket is
    // written.
    const char* separator = "[\n";
    for (const std::string& path : parsed.operands) {
        // ReportFile must stand left of &&: the other way round, the first failure would
        // short-circuit and the remaining files would be skipped.
        allRead = ReportFile(path, json, named, separator, out, err) && allRead;
        separator = ",\n";
    }
    if (json) {
        out << "\n]\n";
    }
    return allRead ? kExitOk : kExitFailed;
}
