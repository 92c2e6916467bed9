/*
 * Puts output in place in two stages: a new file beside the destination is filled by the caller's
 * writer, then moved over the name. Each step that fails after the file is created also removes it
 * and describes the failure in SToolFailure. After StageOutputFile succeeds, the caller owes one
 * call of CommitOutputFile or DiscardOutputFile, or the temporary file stays behind.
 */
#include "tools/qvx/output_file.h"

#include <cerrno>

#include "tools/qvx/staged_file.h"

namespace {

// The result is false in every case, so that callers can fill in the failure and return in one
// statement.
bool Fail(SToolFailure* failure, const std::string& reason, int code) {
    failure->reason = reason;
    failure->code = code;
    return false;
}

bool FailExisting(SToolFailure* failure) {
    return Fail(failure, "file exists; give --force to replace it", GWQVX_ERR_OPEN_WRITE);
}

// The temporary name's start: the destination's name, hidden, in the same
// directory, so that the final move never crosses file systems.
std::string StagingPrefix(const std::string& path) {
    // "out/a.ora" gives "out/.a.ora.part-"; without a slash, "a.ora" gives ".a.ora.part-".
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + "." + path.substr(nameStart) + ".part-";
}

bool HasFileName(const std::string& path) {
    return !path.empty() && path.back() != '/';
}

} // namespace

bool CheckOutputPath(const std::string& path, bool force, SToolFailure* failure) {
    if (!HasFileName(path)) {
        return Fail(failure, "not a file name", GWQVX_ERR_OPEN_WRITE);
    }
    int error = 0;
    switch (PathKind(path, &error)) {
    case EPathKind::kAbsent:
        // Absent with error 0 is a free name; any other error means that the lookup itself failed.
        return error == 0 || Fail(failure, "cannot open for writing: " + SystemErrorText(error),
                                  GWQVX_ERR_OPEN_WRITE);
    case EPathKind::kDirectory:
        return Fail(failure, "is a directory", GWQVX_ERR_OPEN_WRITE);
    case EPathKind::kOther:
        return Fail(failure, "is not a regular file", GWQVX_ERR_OPEN_WRITE);
    // A link counts as an existing file whatever it points to.
    case EPathKind::kFile:
    case EPathKind::kLink:
        return force || FailExisting(failure);
    }
    return false;
}

bool StageOutputFile(const std::string& path, bool force, const OutputWriter& write,
                     std::string* staging, SToolFailure* failure) {
    // Nothing has been created up to here, so a refusal needs no cleanup.
    if (!CheckOutputPath(path, force, failure)) {
        return false;
    }
    int error = 0;
    std::FILE* file = CreateStagingFile(StagingPrefix(path), staging, &error);
    if (!file) {
        return Fail(failure, "cannot open for writing: " + SystemErrorText(error),
                    GWQVX_ERR_OPEN_WRITE);
    }
    std::string problem;
    if (!write(file, &problem)) {
        // The writer must leave the stream open, also when it fails, since it is closed here.
        std::fclose(file);
        RemoveStagingFile(*staging);
        return Fail(failure, "cannot write: " + problem, GWQVX_ERR_WRITE);
    }
    if (!FinishStagingFile(file, &error)) {
        RemoveStagingFile(*staging);
        return Fail(failure, "cannot write: " + SystemErrorText(error), GWQVX_ERR_WRITE);
    }
    return true;
}

bool CommitOutputFile(const std::string& staging, const std::string& path, bool force,
                      SToolFailure* failure) {
    int error = 0;
    if (!MoveStagingFile(staging, path, force, &error)) {
        // `error` is a local copy, so the removal cannot change the reason reported below.
        RemoveStagingFile(staging);
        // The name may have been taken since the check; the message is then the same as the
        // check's.
        return error == EEXIST
                   ? FailExisting(failure)
                   : Fail(failure, "cannot write: " + SystemErrorText(error), GWQVX_ERR_WRITE);
    }
    return true;
}

void DiscardOutputFile(const std::string& staging) {
    RemoveStagingFile(staging);
}

bool WriteOutputFile(const std::string& path, bool force, const OutputWriter& write,
                     SToolFailure* failure) {
    std::string staging;
    // A failed staging has already cleaned up after itself, so the move is skipped.
    return StageOutputFile(path, force, write, &staging, failure) &&
           CommitOutputFile(staging, path, force, failure);
}
