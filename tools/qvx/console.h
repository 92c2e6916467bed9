// The terminal: whether a stream is shown to a person.
#pragma once

#include <cstdio>

// True when `stream` is connected to a terminal.
bool IsTerminal(std::FILE* stream);
