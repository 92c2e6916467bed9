#include "tools/qvx/ora_archive.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <zip.h>

namespace {

std::string ZipErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "zip error";
}

} // namespace

COraArchive::COraArchive() {
    zip_error_t error;
    zip_error_init(&error);
    m_buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_buffer) {
        // The archive is read back from the buffer after zip_close.
        zip_source_keep(m_buffer);
        m_archive = zip_open_from_source(m_buffer, ZIP_TRUNCATE, &error);
    }
    if (!m_archive) {
        m_problem = ZipErrorText(&error);
        if (m_buffer) {
            zip_source_free(m_buffer); // the hold taken above; the destructor frees the rest
        }
    }
    zip_error_fini(&error);
}

COraArchive::~COraArchive() {
    if (m_archive) {
        zip_discard(m_archive);
    }
    if (m_buffer) {
        zip_source_free(m_buffer);
    }
}

bool COraArchive::Fail(const std::string& problem) {
    m_problem = problem;
    return false;
}

bool COraArchive::Add(const std::string& name, std::vector<uint8_t> bytes, bool deflate) {
    if (!m_archive) {
        return false;
    }
    m_entries.push_back(std::move(bytes));
    const std::vector<uint8_t>& data = m_entries.back();
    zip_source_t* source = zip_source_buffer(m_archive, data.data(), data.size(), 0);
    if (!source) {
        return Fail(zip_strerror(m_archive));
    }
    const zip_int64_t index = zip_file_add(m_archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return Fail(zip_strerror(m_archive));
    }
    if (zip_set_file_compression(m_archive, zip_uint64_t(index),
                                 deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0) {
        return Fail(zip_strerror(m_archive));
    }
    return true;
}

bool COraArchive::WriteTo(std::FILE* file) {
    if (!m_archive) {
        return false;
    }
    if (zip_close(m_archive) != 0) {
        Fail(zip_strerror(m_archive));
        zip_discard(m_archive);
        m_archive = nullptr;
        return false;
    }
    m_archive = nullptr;
    m_entries.clear();
    if (zip_source_open(m_buffer) != 0) {
        return Fail(ZipErrorText(zip_source_error(m_buffer)));
    }
    std::vector<uint8_t> chunk(1 << 16);
    bool written = true;
    for (;;) {
        const zip_int64_t count = zip_source_read(m_buffer, chunk.data(), chunk.size());
        if (count < 0) {
            written = Fail(ZipErrorText(zip_source_error(m_buffer)));
            break;
        }
        if (count == 0) {
            break;
        }
        if (std::fwrite(chunk.data(), 1, size_t(count), file) != size_t(count)) {
            written = Fail(std::strerror(errno));
            break;
        }
    }
    zip_source_close(m_buffer);
    return written;
}
