/*
 * Tests through isatty whether a stream is a terminal; a null FILE is not.
 */
#include "tools/qvx/console.h"

#include <iostream>

#include <unistd.h>

bool IsTerminal(std::FILE* stream) {
    return stream && isatty(fileno(stream)) == 1;
}

bool IsTerminalStream(const std::ostream& out) {
    return &out == &std::cout && IsTerminal(stdout);
}
