/*
 * Gives a test a freshly created directory under the system's temporary path and reads, writes and
 * lists files in it. The constructor puts the test's name and a random number into the directory
 * name, and the destructor removes the whole tree.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace {

// The running test's full name, made fit for a file name.
std::string TestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, and the name falls back to "none".
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char& c : name) {
        // Parameterized tests have slashes in their names, which would otherwise act as path
        // separators.
        if (c == '/') {
            c = '_';
        }
    }
    return name;
}

} // namespace

CTempDir::CTempDir() {
    std::random_device random;
    for (;;) {
        m_path =
            fs::temp_directory_path() / ("gwqvx-" + TestName() + "-" + std::to_string(random()));
        // A false answer means the directory already exists, so another number is tried; other
        // failures throw and end the loop.
        if (fs::create_directory(m_path)) {
            return;
        }
    }
}

CTempDir::~CTempDir() {
    // With an error code remove_all reports failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string CTempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << path;
    return path;
}

std::vector<uint8_t> CTempDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

std::string CTempDir::Text(const std::string& name) const {
    const std::vector<uint8_t> bytes = Read(name);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> CTempDir::Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_path)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}
