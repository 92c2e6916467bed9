// The in-memory file of the test support follows the same reading rules as
// the disk file, so reader tests over it see what a real file would give.
#include "io/file_contract.h"
#include "support/memory_file.h"

namespace {

class MemoryFactory : public FileFactory {
public:
    std::unique_ptr<vcKFile> Make(const Bytes& bytes) override {
        return std::make_unique<qvxtest::CMemoryFile>(bytes);
    }
};

std::unique_ptr<FileFactory> MakeMemoryFiles() {
    return std::make_unique<MemoryFactory>();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Memory, FileContractTest,
                         ::testing::Values(SFileKind{"Memory", MakeMemoryFiles}), FileKindName);
