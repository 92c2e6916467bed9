// qvx convert: the whole picture of a QVX file as a PNG or BMP file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvx/command.h"

extern const SCommand kConvertCommand;

// Runs `qvx convert ARGS`: reports on `out`, failures and usage errors on
// `err`, with a progress bar there when `progressBar` is set (the caller
// found `err` to be a terminal). Answers kExitOk, kExitFailed or
// kExitUsage.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool progressBar = false);
