/*
 * Two callbacks that shrink a file to half its recorded size and write it back from the bytes kept
 * in SFileRewrite.
 */
#include "support/file_rewrite.h"

#include <cstdio>
#include <filesystem>

namespace qvxtest {

void CutFileToHalf(void* user) {
    auto* rewrite = static_cast<SFileRewrite*>(user);
    // Rounds down: 7 recorded bytes leave 3.
    std::filesystem::resize_file(rewrite->path, rewrite->bytes.size() / 2);
}

void WriteFileBack(void* user) {
    auto* rewrite = static_cast<SFileRewrite*>(user);
    std::FILE* file = std::fopen(rewrite->path.c_str(), "wb");
    if (file) {
        std::fwrite(rewrite->bytes.data(), 1, rewrite->bytes.size(), file);
        std::fclose(file);
    }
}

} // namespace qvxtest
