/*
 * Writes test files into one directory shared by the whole process. The directory is made on the
 * first call of TestDirectory and goes at program exit, while each CTempFile removes its own file
 * earlier. A counter in front of the name keeps files apart even when they ask for the same name.
 */
#include "support/temp_file.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>

namespace qvxtest {

namespace {

// Atomic, so that files made on several threads still get different numbers.
std::atomic<unsigned> g_counter{0};

// Made on first use, removed with its contents when the test program ends.
class CTestDirectory {
public:
    CTestDirectory()
        : m_path(std::filesystem::temp_directory_path() /
                 ("gwqvx-tests-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(m_path);
    }
    ~CTestDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

} // namespace

std::string TestDirectory() {
    // A local static is constructed once, even when threads arrive together.
    static const CTestDirectory directory;
    return directory.Path();
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a failure in the last write still shows in the answer below.
    out.close();
    return bool(out);
}

CTempFile::CTempFile(const std::vector<uint8_t>& bytes, const std::string& name) {
    m_path = TestDirectory() + "/" + std::to_string(++g_counter) + "-" + name;
    WriteBytes(m_path, bytes);
}

CTempFile::~CTempFile() {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

CSweepFile::CSweepFile(const std::string& name) : m_file(std::vector<uint8_t>{}, name) {}

// Every call truncates and refills the same file; the pointer holds as long as this object lives.
const char* CSweepFile::Write(const std::vector<uint8_t>& bytes) {
    WriteBytes(m_file.Path(), bytes);
    return m_file.c_str();
}

} // namespace qvxtest
