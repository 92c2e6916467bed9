// qvx thumbnail: the thumbnail a QVX file stores, as a PNG or BMP file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvx/command.h"

extern const SCommand kThumbnailCommand;

// Runs `qvx thumbnail ARGS` as RunConvert runs `qvx convert`.
int RunThumbnail(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool progressBar = false);
