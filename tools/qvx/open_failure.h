// Why a path cannot be opened for reading, in the system's words, for the
// person at the terminal.
#pragma once

#include <string>

// "No such file or directory", "Permission denied", "Is a directory",
// "not a regular file"; empty when the path opens as a regular file now.
std::string ReadOpenFailureText(const std::string& path);
