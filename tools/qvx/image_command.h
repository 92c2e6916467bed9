// What `qvx convert`, `qvx thumbnail` and `qvx frame` share: one bitmap of
// each QVX file written as PNG, BMP, JPEG or TIFF, either FILE OUT or many
// files at once (FILE... -o DIR or -o PATTERN) decoded on several threads,
// standard input and output as "-".
#pragma once

#include <ostream>
#include <string>
#include <vector>

enum class EImageItem { kPicture, kThumbnail, kFrame };

struct SImageCommand {
    const char* name; // "convert"
    EImageItem item;
    const char* absent; // why there is nothing to write: "stores no thumbnail"
};

// Runs the command on `args`; reports on `out`, failures, usage errors and
// the summary on `err`, where progress is drawn when `terminal` is set.
int RunImageCommand(const SImageCommand& command, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err, bool terminal);

// The output name of `input` for `-o PATTERN`: every "%s" in the pattern
// replaced by the input's name without its folder and last extension; a
// pattern without "%s" is a folder, the name then going into it with
// `extension`.
std::string OutputNameFor(const std::string& pattern, const std::string& input,
                          const char* extension);
