// The library's in-memory file, over bytes it owns and over bytes it only
// reads, and the test support's file built on it follow the same reading
// rules as the disk file, so reads over them see what a real file would give.
#include <gtest/gtest.h>

#include <list>

#include "io/file_contract.h"
#include "io/memory_file.h"
#include "support/memory_file.h"

namespace {

class OwningFactory : public FileFactory {
public:
    std::unique_ptr<vcKFile> Make(const Bytes& bytes) override {
        return std::make_unique<CKFileMemory>(bytes);
    }
};

// The bytes stay with the factory, which outlives every file it makes.
class ViewFactory : public FileFactory {
public:
    std::unique_ptr<vcKFile> Make(const Bytes& bytes) override {
        m_kept.push_back(bytes);
        m_kept.back().push_back(0); // a view of no bytes still needs an address
        return std::make_unique<CKFileMemory>(m_kept.back().data(), bytes.size());
    }

private:
    std::list<Bytes> m_kept;
};

class TestFactory : public FileFactory {
public:
    std::unique_ptr<vcKFile> Make(const Bytes& bytes) override {
        return std::make_unique<qvxtest::CMemoryFile>(bytes);
    }
};

template <typename Factory> std::unique_ptr<FileFactory> MakeFiles() {
    return std::make_unique<Factory>();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Memory, FileContractTest,
                         ::testing::Values(SFileKind{"Owning", MakeFiles<OwningFactory>},
                                           SFileKind{"View", MakeFiles<ViewFactory>},
                                           SFileKind{"TestSupport", MakeFiles<TestFactory>}),
                         FileKindName);

TEST(MemoryFileView, RefusesWritingAndDeleting) {
    const uint8_t bytes[] = {1, 2, 3};
    CKFileMemory file(bytes, sizeof bytes);
    EXPECT_EQ(RaisedBy([&] { file.Open(2); }), ERR_OPEN_WRITE);
    EXPECT_EQ(RaisedBy([&] { file.Open(3); }), ERR_OPEN_WRITE);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(RaisedBy([&] { file.Delete(); }), ERR_DELETE);
    file.Open(1);
    uint8_t got[3] = {};
    EXPECT_EQ(file.Read(got, 3, 1), 3u);
    EXPECT_EQ(got[2], 3);
    EXPECT_EQ(RaisedBy([&] { CKFileMemory none(nullptr, 0); }), ERR_BAD_PARAMETER);
}

TEST(MemoryFileOwning, DeletedFileCannotBeOpenedForReading) {
    CKFileMemory file(Bytes{1, 2});
    file.Delete();
    EXPECT_EQ(RaisedBy([&] { file.Open(1); }), ERR_OPEN_READ);
    EXPECT_EQ(RaisedBy([&] { file.Delete(); }), ERR_DELETE);
    file.Open(3);
    const uint8_t byte = 9;
    file.Write(&byte, 1);
    EXPECT_EQ(file.Bytes(), Bytes{9});
}
