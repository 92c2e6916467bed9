// Files written whole under a temporary name beside their destination and
// then moved into place: a reader of the destination sees
// the old file or the complete new one, never a part. POSIX build only.
#pragma once

#include <cstdio>
#include <string>

// What a name refers to, looked at without following a symbolic link: a
// link, dangling or not, is kLink.
enum class EPathKind { kAbsent, kFile, kDirectory, kLink, kOther };

// What `path` is; kAbsent also when it cannot be looked at, with the
// system's error number in `*error` (0 when the name does not exist).
EPathKind PathKind(const std::string& path, int* error);

// Creates a new file, open for writing, named `prefix` followed by a few
// random characters, that did not exist before (so that nothing another
// program placed there is opened). Its name goes to `*name`. Null with
// the system's error number in `*error` on failure.
std::FILE* CreateStagingFile(const std::string& prefix, std::string* name, int* error);

// Flushes `file` to the disk and closes it; false with the error number
// when any step failed (the file is closed either way).
bool FinishStagingFile(std::FILE* file, int* error);

// Moves the file `from` to the name `to` in one step. Without `replace`
// it fails with EEXIST when `to` exists; with it, whatever `to` named
// (a symbolic link included) is replaced, never written through.
bool MoveStagingFile(const std::string& from, const std::string& to, bool replace, int* error);

// Removes the file `path`; false when it could not be removed.
bool RemoveStagingFile(const std::string& path);

// From now on SIGINT, SIGTERM and SIGHUP (those not ignored) remove every
// staging file that exists, then end the process as the signal would. The
// signals are waited for on a thread of their own: call this once, first
// thing in main, before any other thread starts.
void RemoveStagingFilesOnSignals();

// The system's words for an error number.
std::string SystemErrorText(int error);
