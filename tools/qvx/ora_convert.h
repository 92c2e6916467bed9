// qvx convert FILE OUT.ora: the layers of a QVX file as an OpenRaster file,
// which Krita and MyPaint open with its layers.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Whether the command line asks for OpenRaster: --format ora, or an output
// name ending in .ora.
bool WantsOpenRaster(const std::vector<std::string>& args);

// Runs `qvx convert ARGS` for OpenRaster output: FILE OUT, with --force,
// --quiet and --png-level. Reports on `out`, warnings (what the file cannot
// keep) and failures on `err`.
int RunOraConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
