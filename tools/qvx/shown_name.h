// File names and other words from the command line or a file system as the
// tool prints them: never a control character, an escape sequence or a line
// break that would reach the terminal raw.
#pragma once

#include <string>

// `name` as it is when every character is printable; otherwise the whole
// name in the shell's $'...' quoting, as `ls` shows such names: "\n", "\t",
// "\e" and the like for control characters, "\xHH" for bytes that are not
// UTF-8 and for the UTF-8 of the C1 controls (U+0080 to U+009F), "\\" and
// "\'" for a backslash and a quote. A shell that reads the quoted form gets
// the name's bytes back.
std::string ShownName(const std::string& name);

// The same in single quotes: 'name', or the $'...' form.
std::string QuotedName(const std::string& name);
