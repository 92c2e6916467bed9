// qvx layers: the layers of QVX files, one line each or as JSON, from their
// records alone.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvx/command.h"

extern const SCommand kLayersCommand;

int RunLayers(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
