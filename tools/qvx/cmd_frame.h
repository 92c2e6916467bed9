// qvx frame: the top layer of a QVX file with its transparency, and the
// first alpha channel, as PNG files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvx/command.h"

extern const SCommand kFrameCommand;

// Runs `qvx frame ARGS` as RunConvert runs `qvx convert`.
int RunFrame(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool progressBar = false);
