// What another writer does to a file while the disk file copies it in,
// for CKFileDisk::SetCopyHooks: cut it to half its bytes, and write them
// all back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvxtest {

struct SFileRewrite {
    std::string path;
    std::vector<uint8_t> bytes; // the file as it was, and is written back
};

// Both take an SFileRewrite as `user`.
void CutFileToHalf(void* user);
void WriteFileBack(void* user);

} // namespace qvxtest
