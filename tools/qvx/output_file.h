// The commands' output files. A name where anything exists is refused
// unless the command was given --force, a directory or a special file
// always. A file is written under a temporary name beside its destination
// and moved into place only once it is complete, so that a failed write
// leaves neither part of a file nor a damaged old one, and a symbolic link
// at the name is replaced, never written through.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "tools/qvx/error_text.h"

// Whether `path` may be written; false with the reason otherwise. Commands
// ask before they read their input, so that a refusal comes at once; the
// write itself checks again.
bool CheckOutputPath(const std::string& path, bool force, SToolFailure* failure);

// Writes the file's bytes to `file`; false with the reason when it could
// not.
using OutputWriter = std::function<bool(std::FILE* file, std::string* problem)>;

// Writes `path` with `write` as described above; false with the reason
// when the name is refused or any step fails, `path` then being left as
// it was.
bool WriteOutputFile(const std::string& path, bool force, const OutputWriter& write,
                     SToolFailure* failure);

// The two steps of WriteOutputFile, for a command that writes several
// files at once and moves them into place in order: the complete file
// under its temporary name (in `*staging`), then the move.
bool StageOutputFile(const std::string& path, bool force, const OutputWriter& write,
                     std::string* staging, SToolFailure* failure);
// Moves the file staged for `path` into place; removes it on failure.
bool CommitOutputFile(const std::string& staging, const std::string& path, bool force,
                      SToolFailure* failure);
// Removes a staged file that will not be moved into place.
void DiscardOutputFile(const std::string& staging);
