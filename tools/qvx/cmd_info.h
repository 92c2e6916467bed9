// qvx info: what each QVX file holds, one line (or one JSON object) per file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvx/command.h"

extern const SCommand kInfoCommand;

// Runs `qvx info ARGS`: reports on `out`, failures and usage errors on
// `err`. Answers kExitOk, kExitFailed when a file could not be read, or
// kExitUsage.
int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
