// qvx extract: each raster layer of a QVX file as a PNG file at its own
// size, its mask beside it, and layers.json with every layer's place and
// properties, all inside one folder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvx/command.h"

extern const SCommand kExtractCommand;

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
