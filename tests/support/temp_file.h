// A real file with given bytes for tests of the disk file and the exports,
// removed when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvxtest {

class CTempFile {
public:
    // `name` becomes part of the file name, which is unique per process.
    explicit CTempFile(const std::vector<uint8_t>& bytes, const std::string& name = "test.qvx");
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    const std::string& Path() const { return m_path; }
    const char* c_str() const { return m_path.c_str(); }

private:
    std::string m_path;
};

// One file rewritten for every case of a sweep.
class CSweepFile {
public:
    explicit CSweepFile(const std::string& name = "sweep.qvx");
    // Replaces the file's bytes; answers its path.
    const char* Write(const std::vector<uint8_t>& bytes);

private:
    CTempFile m_file;
};

// Writes `bytes` to the file at `path`, replacing it; answers whether all
// were written.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A directory for a test's files, removed with everything in it.
std::string TestDirectory();

} // namespace qvxtest
