// What `qvx convert` and `qvx thumbnail` share: FILE OUT [--force], one
// bitmap of the file written to OUT as PNG or BMP by OUT's extension.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvx/input_file.h"

struct SImageCommand {
    const char* name;    // "convert"
    const char* usage;   // the text of `qvx NAME --help`
    EInputMode mode;     // kImage or kThumbnail
    const char* absent;  // why there is nothing to write: "stores no thumbnail"
    bool fileResolution; // give the bitmap the file's resolution
};

// Runs the command on `args`; reports on `out`, failures and usage errors
// on `err`, where a progress bar is drawn when `progressBar` is set.
int RunImageCommand(const SImageCommand& command, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err, bool progressBar);
