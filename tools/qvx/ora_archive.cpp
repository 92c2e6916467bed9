/*
 * Builds a zip archive through libzip, which writes it by way of TargetCallback into a stdio file
 * that the caller owns. The constructor opens an empty archive, Add and AddSpool register sources
 * for entries, and Finish makes libzip read those sources and write the result. Until then the
 * sources refer to buffers in `m_entries` or to temporary files, which must therefore outlive the
 * calls that add them. Failures leave their text in `m_problem`, and a null `m_archive` marks an
 * archive that never started or is already closed.
 */
#include "tools/qvx/ora_archive.h"

#include <cerrno>
#include <cstring>

namespace {

std::string ZipErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "zip error";
}

// libzip's view of the output file: an archive that does not exist yet,
// written, sought and told through stdio. A failed write is left to the
// caller, which removes the file.
zip_int64_t TargetCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* target = static_cast<COraArchive::STarget*>(state);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        // Libzip asks first what the source can do, and the list must include the writing commands
        // for an archive to be written through it. The -1 ends the list.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE,
            ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
            ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:
        // There is no archive to read: a new one is made.
        zip_error_set(&target->error, ZIP_ER_READ, ENOENT);
        // ENOENT together with the read error is how libzip recognises an archive that does not
        // exist; any other error here would make the opening fail.
        return -1;
    case ZIP_SOURCE_ERROR:
        // Hands libzip the error that an earlier command stored in the target before it returned
        // -1.
        return zip_error_to_data(&target->error, data, length);
    case ZIP_SOURCE_WRITE:
        if (std::fwrite(data, 1, size_t(length), target->file) != length) {
            zip_error_set(&target->error, ZIP_ER_WRITE, errno);
            return -1;
        }
        return zip_int64_t(length);
    case ZIP_SOURCE_SEEK_WRITE: {
        // Checks that `data` is large enough for the arguments and sets the error itself when it
        // is not.
        const auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &target->error);
        if (!seek) {
            return -1;
        }
        if (fseeko(target->file, off_t(seek->offset), seek->whence) != 0) {
            zip_error_set(&target->error, ZIP_ER_SEEK, errno);
            return -1;
        }
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t position = ftello(target->file);
        if (position < 0) {
            zip_error_set(&target->error, ZIP_ER_TELL, errno);
        }
        return position;
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        // Stdio may still hold bytes in its buffer, so a full disk can show up only here.
        if (std::fflush(target->file) != 0) {
            zip_error_set(&target->error, ZIP_ER_WRITE, errno);
            return -1;
        }
        return 0;
    default:
        // Opening, reading and closing the archive that is not there,
        // beginning the write, giving it up, removing it: nothing to do.
        return 0;
    }
}

} // namespace

// Libzip keeps the address of `m_target` for its callback, so the object must stay where it is
// while the archive is open.
COraArchive::COraArchive(std::FILE* file) : m_target{file, {}} {
    zip_error_init(&m_target.error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(TargetCallback, &m_target, &error);
    if (source) {
        m_archive = zip_open_from_source(source, ZIP_CREATE, &error);
        if (!m_archive) {
            // A successful open takes over the source; after a failed one it still belongs to this
            // code.
            zip_source_free(source);
        }
    }
    if (!m_archive) {
        m_problem = ZipErrorText(&error);
    }
    zip_error_fini(&error);
}

COraArchive::~COraArchive() {
    if (m_archive) {
        // Drops an unfinished archive without writing it. This comes before the target's error is
        // released, because libzip can still call back with the target while it lets go of the
        // source.
        zip_discard(m_archive);
    }
    zip_error_fini(&m_target.error);
}

// Returns false so that callers can store the reason and leave in one statement.
bool COraArchive::Fail(const std::string& problem) {
    m_problem = problem;
    return false;
}

bool COraArchive::Place(const std::string& name, zip_source_t* source, bool deflate) {
    const zip_int64_t index = zip_file_add(m_archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive owns the source only once the entry is added, so a refused source is freed
        // here; after this point it must not be.
        zip_source_free(source);
        return Fail(zip_strerror(m_archive));
    }
    if (zip_set_file_compression(m_archive, zip_uint64_t(index),
                                 deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0) {
        return Fail(zip_strerror(m_archive));
    }
    return true;
}

bool COraArchive::Add(const std::string& name, std::vector<uint8_t> bytes, bool deflate) {
    if (!m_archive) {
        return false;
    }
    // The bytes are moved into the deque before libzip gets their address. The 0 passed below
    // tells libzip not to free them, and a deque does not move its elements when it grows at the
    // end.
    m_entries.push_back(std::move(bytes));
    const std::vector<uint8_t>& data = m_entries.back();
    zip_source_t* source = zip_source_buffer(m_archive, data.data(), data.size(), 0);
    return source ? Place(name, source, deflate) : Fail(zip_strerror(m_archive));
}

std::FILE* COraArchive::StartSpool() {
    if (!m_archive) {
        return nullptr;
    }
    std::FILE* spool = std::tmpfile();
    if (!spool) {
        Fail(std::string("cannot make a temporary file: ") + std::strerror(errno));
    }
    return spool;
}

bool COraArchive::AbandonSpool(std::FILE* spool, const std::string& reason) {
    // A null spool means that StartSpool failed and has already set the problem, which the empty
    // `reason` must not overwrite.
    if (spool) {
        std::fclose(spool);
        Fail(reason);
    }
    return false;
}

bool COraArchive::AddSpool(const std::string& name, std::FILE* spool) {
    // The position is taken as the size, so the writer must leave the file at its end. The rewind
    // then lets libzip read from the start.
    const off_t size = ftello(spool);
    if (std::fflush(spool) != 0 || size < 0 || fseeko(spool, 0, SEEK_SET) != 0) {
        return AbandonSpool(spool, std::strerror(errno));
    }
    // libzip reads the file when the archive is written and closes it.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(spool, 0, zip_int64_t(size), &error);
    const std::string problem = source ? "" : ZipErrorText(&error);
    zip_error_fini(&error);
    if (!source) {
        return AbandonSpool(spool, problem);
    }
    return Place(name, source, false);
}

bool COraArchive::Finish() {
    if (!m_archive) {
        return false;
    }
    if (zip_close(m_archive) != 0) {
        Fail(zip_strerror(m_archive));
        // A failed zip_close leaves the archive open, so it is discarded here and the pointer
        // cleared, which keeps the destructor from doing it again.
        zip_discard(m_archive);
        m_archive = nullptr;
        return false;
    }
    m_archive = nullptr;
    // The buffers can go only now, since zip_close was what read them.
    m_entries.clear();
    return true;
}
