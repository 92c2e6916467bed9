// The zip container of an OpenRaster file, written by libzip straight into
// an open file: the "mimetype" entry first and stored, the other entries
// in the order they are added. Each entry's bytes wait in an anonymous
// temporary file (or in memory, for the small ones) until Finish, so that
// memory holds one layer at a time whatever the file's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <zip.h>

class COraArchive {
public:
    // The archive to be written into `file` (open for writing, positioned
    // at its start, which must be seekable).
    explicit COraArchive(std::FILE* file);
    ~COraArchive();
    COraArchive(const COraArchive&) = delete;
    COraArchive& operator=(const COraArchive&) = delete;

    // Whether the archive could be started; otherwise Problem() says why.
    bool Ready() const { return m_archive != nullptr; }
    // Adds an entry of `bytes`, stored or deflated. False when libzip
    // refuses it.
    bool Add(const std::string& name, std::vector<uint8_t> bytes, bool deflate);
    // Adds an entry whose bytes `write` puts into the temporary file it is
    // given, stored as they are (for PNG files, compressed already). False
    // with Problem() set when the file cannot be had or `write` fails (its
    // reason then in Problem()).
    template <typename Write> bool AddWritten(const std::string& name, const Write& write) {
        std::FILE* spool = StartSpool();
        std::string reason;
        if (!spool || !write(spool, &reason)) {
            return AbandonSpool(spool, reason);
        }
        return AddSpool(name, spool);
    }
    // Writes the central directory and everything not yet written; false
    // with Problem() set when any step fails.
    bool Finish();

    const std::string& Problem() const { return m_problem; }

    // The target's state for libzip's callback.
    struct STarget {
        std::FILE* file;
        zip_error_t error;
    };

private:
    bool Fail(const std::string& problem);
    std::FILE* StartSpool();
    bool AbandonSpool(std::FILE* spool, const std::string& reason);
    bool AddSpool(const std::string& name, std::FILE* spool);
    bool Place(const std::string& name, zip_source_t* source, bool deflate);

    STarget m_target;
    std::deque<std::vector<uint8_t>> m_entries; // the small entries' bytes, until written
    zip_t* m_archive = nullptr;
    std::string m_problem;
};
