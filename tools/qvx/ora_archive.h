// The zip container of an OpenRaster file, made with libzip in memory and
// then written out whole: the "mimetype" entry first and stored, the other
// entries in the order they are added.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

struct zip;

class COraArchive {
public:
    COraArchive();
    ~COraArchive();
    COraArchive(const COraArchive&) = delete;
    COraArchive& operator=(const COraArchive&) = delete;

    // Whether the archive could be started; otherwise Problem() says why.
    bool Ready() const { return m_archive != nullptr; }
    // Adds an entry named `name`: stored as it is (for PNG files, which are
    // compressed already) or deflated. False when libzip refuses it.
    bool Add(const std::string& name, std::vector<uint8_t> bytes, bool deflate);
    // Completes the archive and writes it to `file`; false with Problem()
    // set when any step fails.
    bool WriteTo(std::FILE* file);

    const std::string& Problem() const { return m_problem; }

private:
    bool Fail(const std::string& problem);

    std::deque<std::vector<uint8_t>> m_entries; // the entries' bytes, until written
    struct zip_source* m_buffer = nullptr;       // the archive's bytes
    struct zip* m_archive = nullptr;
    std::string m_problem;
};
