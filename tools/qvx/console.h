// The terminal: whether a stream is shown to a person.
#pragma once

#include <cstdio>
#include <ostream>

// True when `stream` is connected to a terminal.
bool IsTerminal(std::FILE* stream);

// True when `out` is the program's standard output and that is a terminal.
bool IsTerminalStream(const std::ostream& out);
