#include "tools/qvx/staged_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;

std::string RandomSuffix(std::mt19937& random) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix += kLetters[random() % (sizeof kLetters - 1)];
    }
    return suffix;
}

// No-replace move through a hard link, for file systems without the
// atomic no-replace rename: the link fails when `to` exists.
bool LinkThenRemove(const std::string& from, const std::string& to, int* error) {
    if (link(from.c_str(), to.c_str()) != 0) {
        *error = errno;
        return false;
    }
    unlink(from.c_str());
    return true;
}

// The staging files that exist now, for the removal on a signal. The lock
// is held from a file's creation to its registration, so that the removal
// never misses one.
std::mutex& StagingLock() {
    static std::mutex lock;
    return lock;
}

std::set<std::string>& StagingNames() {
    static std::set<std::string> names;
    return names;
}

void Unregister(const std::string& name) {
    const std::lock_guard<std::mutex> lock(StagingLock());
    StagingNames().erase(name);
}

const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t CleanupSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCleanupSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// Waits for one of the signals, removes the staging files and ends the
// process by that signal, as it would have ended without the wait.
void WaitForSignal(sigset_t set) {
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    StagingLock().lock(); // held to the end: no new staging file after this
    for (const std::string& name : StagingNames()) {
        unlink(name.c_str());
    }
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Moves `from` to `to` in one step, replacing or not.
bool MoveFile(const std::string& from, const std::string& to, bool replace, int* error) {
    if (replace) {
        if (rename(from.c_str(), to.c_str()) != 0) {
            *error = errno;
            return false;
        }
        return true;
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        return LinkThenRemove(from, to, error);
    }
    *error = errno;
    return false;
}

} // namespace

void RemoveStagingFilesOnSignals() {
    sigset_t set = CleanupSignals();
    for (int signal : kCleanupSignals) {
        struct sigaction current;
        // A signal that the caller ignores (nohup) stays ignored.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            sigdelset(&set, signal);
        }
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WaitForSignal, set).detach();
}

EPathKind PathKind(const std::string& path, int* error) {
    struct stat status;
    *error = 0;
    if (lstat(path.c_str(), &status) != 0) {
        *error = errno == ENOENT ? 0 : errno;
        return EPathKind::kAbsent;
    }
    if (S_ISLNK(status.st_mode)) {
        return EPathKind::kLink;
    }
    if (S_ISDIR(status.st_mode)) {
        return EPathKind::kDirectory;
    }
    return S_ISREG(status.st_mode) ? EPathKind::kFile : EPathKind::kOther;
}

std::FILE* CreateStagingFile(const std::string& prefix, std::string* name, int* error) {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = prefix + RandomSuffix(random);
        // O_EXCL with O_NOFOLLOW: a name that exists, a link included, is
        // never opened; the mode follows the umask as for any new file.
        const std::lock_guard<std::mutex> lock(StagingLock());
        int fd =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            *error = errno;
            return nullptr;
        }
        std::FILE* file = fdopen(fd, "wb");
        if (!file) {
            *error = errno;
            close(fd);
            unlink(candidate.c_str());
            return nullptr;
        }
        StagingNames().insert(candidate);
        *name = candidate;
        return file;
    }
    *error = EEXIST;
    return nullptr;
}

bool FinishStagingFile(std::FILE* file, int* error) {
    *error = 0;
    if (std::fflush(file) != 0 || std::ferror(file)) {
        *error = errno ? errno : EIO;
    } else if (fsync(fileno(file)) != 0) {
        *error = errno;
    }
    if (std::fclose(file) != 0 && *error == 0) {
        *error = errno;
    }
    return *error == 0;
}

bool MoveStagingFile(const std::string& from, const std::string& to, bool replace, int* error) {
    if (!MoveFile(from, to, replace, error)) {
        return false;
    }
    Unregister(from);
    return true;
}

bool RemoveStagingFile(const std::string& path) {
    const bool removed = unlink(path.c_str()) == 0;
    Unregister(path);
    return removed;
}

std::string SystemErrorText(int error) {
    return std::strerror(error);
}
