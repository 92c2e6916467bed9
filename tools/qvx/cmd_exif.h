// qvx exif: the EXIF data of a QVX file as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvx/command.h"

extern const SCommand kExifCommand;

// Runs `qvx exif ARGS`: the JSON on `out`, failures and usage errors on
// `err`. Answers kExitOk, kExitFailed (also for a file without EXIF data)
// or kExitUsage.
int RunExif(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
