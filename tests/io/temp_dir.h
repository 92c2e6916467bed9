// A directory of its own for one test, removed with everything in it when
// the object goes.
#pragma once

#include <filesystem>
#include <string>

#include "file_contract.h"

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
    std::string Write(const std::string& name, const Bytes& bytes) const;
    // The bytes `name` holds now.
    Bytes Read(const std::string& name) const;

private:
    std::filesystem::path m_path;
};
