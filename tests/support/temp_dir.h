// A directory of its own for one test, removed with everything in it when
// the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The path of `name` inside the directory, as the disk file takes it.
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    // Creates or replaces `name` with `bytes` and answers its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string Write(const std::string& name, const std::string& text) const {
        return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The bytes `name` holds now (none when there is no such file), and the
    // same as text.
    std::vector<uint8_t> Read(const std::string& name) const;
    std::string Text(const std::string& name) const;
    // The names the directory holds, sorted, so that a file left over shows.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path m_path;
};
