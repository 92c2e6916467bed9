// The disk file: the shared file cases over real files, and what only a file
// on disk has: paths, missing files and directories, writing, deleting, and
// the warning of a file left open.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "file_contract.h"
#include "io/disk_file.h"
#include "platform/decode_path.h"
#include "platform/testing.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A disk file opened on the reference path: read through the system, not
// mapped.
class CReadThroughDiskFile : public CKFileDisk {
public:
    explicit CReadThroughDiskFile(const char* path) : CKFileDisk(path, EDecodePath::kReference) {}
};

// A disk file whose view is made as soon as it is open, so that every read
// and seek of the contract goes through the view.
class CViewedDiskFile : public CKFileDisk {
public:
    using CKFileDisk::CKFileDisk;
    void Open(int32_t mode) override {
        CKFileDisk::Open(mode);
        uint32_t available = 0;
        InView(&available, 0);
    }
};

// A disk file read through a window of three bytes from the start, so that
// the contract's reads and seeks cross the window's edges.
class CWindowedDiskFile : public CKFileDisk {
public:
    using CKFileDisk::CKFileDisk;
    void Open(int32_t mode) override {
        CKFileDisk::SetWindowing(0, 3);
        try {
            CKFileDisk::Open(mode);
            uint32_t available = 0;
            InView(&available, 0);
        } catch (...) {
            CKFileDisk::ResetWindowing();
            throw;
        }
        CKFileDisk::ResetWindowing();
    }
};

template <class TFile> class CDiskFiles : public FileFactory {
public:
    std::unique_ptr<vcKFile> Make(const Bytes& bytes) override {
        std::string name = "file" + std::to_string(m_made++);
        return std::make_unique<TFile>(m_dir.Write(name, bytes).c_str());
    }

private:
    CTempDir m_dir;
    int m_made = 0;
};

// The file viewed whole and through a window (the fast path) and the file
// read through the system keep the same contract.
INSTANTIATE_TEST_SUITE_P(
    Disk, FileContractTest,
    ::testing::Values(
        SFileKind{"DiskMapped",
                  [] { return std::unique_ptr<FileFactory>(new CDiskFiles<CViewedDiskFile>); }},
        SFileKind{"DiskWindowed",
                  [] { return std::unique_ptr<FileFactory>(new CDiskFiles<CWindowedDiskFile>); }},
        SFileKind{
            "DiskReadThrough",
            [] { return std::unique_ptr<FileFactory>(new CDiskFiles<CReadThroughDiskFile>); }}),
    FileKindName);

const Bytes kTen = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

Bytes BytesOf(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

// Every test sees the debug output the disk file writes.
class DiskFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        gwqvx::testing::SetDebugSink([this](const char* text) { m_debug.emplace_back(text); });
    }
    void TearDown() override { gwqvx::testing::SetDebugSink({}); }

    CTempDir m_dir;
    std::vector<std::string> m_debug;
};

// Opened for reading, a file of some bytes is mapped when a reader first
// asks for bytes in view, and shows them from the position on; an empty
// file, and a file opened for writing, are not.
TEST_F(DiskFileTest, AFileOpenForReadingIsInView) {
    CKFileDisk file(m_dir.Write("ten", kTen).c_str());
    file.Open(1);
    EXPECT_FALSE(file.Viewed()) << "nothing asked for the view yet";
    uint32_t available = 0;
    file.Seek(3, 0);
    const uint8_t* view = file.InView(&available, 0);
    ASSERT_TRUE(file.Viewed());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(available, 7u);
    EXPECT_EQ(view[0], '3');
    file.Seek(20, 0);
    EXPECT_NE(file.InView(&available, 0), nullptr);
    EXPECT_EQ(available, 0u) << "past the end nothing is in view";
    file.Close();
    EXPECT_EQ(file.InView(&available, 0), nullptr);

    CKFileDisk empty(m_dir.Write("empty", Bytes{}).c_str());
    empty.Open(1);
    EXPECT_EQ(empty.InView(&available, 0), nullptr);
    EXPECT_FALSE(empty.Viewed());
    uint8_t byte = 0;
    EXPECT_EQ(empty.Read(&byte, 1, 0), 0u);
    empty.Close();

    CKFileDisk both(m_dir.Write("both", kTen).c_str());
    both.Open(2);
    EXPECT_EQ(both.InView(&available, 0), nullptr);
    EXPECT_FALSE(both.Viewed());
    both.Close();
}

// A file cut short by another writer while it is in view: the view keeps
// the bytes it was made with, and reading them neither fails nor crashes.
TEST_F(DiskFileTest, AFileCutShortWhileInViewKeepsItsBytes) {
    std::string path = m_dir.Write("cut", kTen);
    CKFileDisk file(path.c_str());
    file.Open(1);
    uint32_t available = 0;
    ASSERT_NE(file.InView(&available, 0), nullptr);
    fs::resize_file(path, 0);
    uint8_t bytes[10] = {};
    EXPECT_EQ(file.Read(bytes, 10, 1), 10u);
    EXPECT_EQ(bytes[9], '9');
    file.Close();
}

// A file larger than a whole view is read through a window: a reader that
// wants bytes in view gets at least those it wants (as far as the file
// goes), the window moves on as reads pass its end, and reads straddling
// it, or larger than it, get every byte.
TEST_F(DiskFileTest, ALargeFileIsInViewThroughAWindow) {
    Bytes hundred(100);
    for (size_t i = 0; i < hundred.size(); ++i) {
        hundred[i] = uint8_t(i);
    }
    CKFileDisk::SetWindowing(50, 8);
    CKFileDisk file(m_dir.Write("hundred", hundred).c_str());
    file.Open(1);
    uint32_t available = 0;
    const uint8_t* view = file.InView(&available, 0);
    CKFileDisk::ResetWindowing();
    ASSERT_TRUE(file.Windowed());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(available, 8u);
    EXPECT_EQ(view[7], 7);
    file.Seek(5, 0);
    view = file.InView(&available, 40);
    ASSERT_NE(view, nullptr);
    EXPECT_GE(available, 40u);
    EXPECT_EQ(view[39], 44);
    file.Seek(93, 0);
    view = file.InView(&available, 40);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(available, 7u) << "no further than the file goes";
    EXPECT_EQ(view[6], 99);

    struct SRead {
        uint32_t at, count, got;
    };
    for (SRead r : {SRead{0, 3, 3}, SRead{6, 5, 5}, SRead{20, 30, 30}, SRead{95, 9, 5},
                    SRead{100, 1, 0}, SRead{150, 4, 0}}) {
        SCOPED_TRACE(r.at);
        uint8_t bytes[40] = {};
        file.Seek(int32_t(r.at), 0);
        EXPECT_EQ(file.Read(bytes, r.count, 0), r.got);
        for (uint32_t i = 0; i < r.got; ++i) {
            EXPECT_EQ(bytes[i], r.at + i);
        }
        EXPECT_EQ(file.Seek(0, 1), r.at + r.got);
    }
    EXPECT_EQ(file.GetSize(), 100u);
    file.Seek(-4, 2);
    view = file.InView(&available, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 96);
    file.Close();
    EXPECT_FALSE(file.Viewed());
}

// A file cut short by another writer while a window of it is in view: what
// the window holds stays, reads beyond it come up short, nothing fails.
TEST_F(DiskFileTest, AFileCutShortWhileWindowedReadsShort) {
    CKFileDisk::SetWindowing(0, 4);
    const std::string path = m_dir.Write("cut", kTen);
    CKFileDisk file(path.c_str());
    file.Open(1);
    uint32_t available = 0;
    ASSERT_NE(file.InView(&available, 0), nullptr);
    CKFileDisk::ResetWindowing();
    fs::resize_file(path, 6);
    uint8_t bytes[10] = {};
    EXPECT_EQ(file.Read(bytes, 10, 0), 6u);
    EXPECT_EQ(bytes[5], '5');
    EXPECT_EQ(file.Read(bytes, 1, 0), 0u);
    EXPECT_EQ(RaisedBy([&] { file.Read(bytes, 1, 1); }), ERR_READ);
    file.Seek(8, 0);
    EXPECT_EQ(file.InView(&available, 2), nullptr) << "the bytes are gone";
    file.Close();
}

// The view is made at the position the system's reads reached.
TEST_F(DiskFileTest, AViewMadeAfterReadsStartsWhereTheyStopped) {
    CKFileDisk file(m_dir.Write("ten", kTen).c_str());
    file.Open(1);
    uint8_t bytes[4] = {};
    EXPECT_EQ(file.Read(bytes, 4, 1), 4u);
    uint32_t available = 0;
    const uint8_t* view = file.InView(&available, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(available, 6u);
    EXPECT_EQ(view[0], '4');
    EXPECT_EQ(file.Seek(0, 1), 4u);
    file.Close();
}

TEST_F(DiskFileTest, MissingFileFailsToOpenAndMayBeTriedAgain) {
    std::string path = m_dir.File("later");
    CKFileDisk file(path.c_str());
    EXPECT_EQ(RaisedBy([&] { file.Open(1); }), ERR_OPEN_READ);
    EXPECT_EQ(file.Mode(), 0);
    uint8_t byte;
    EXPECT_EQ(RaisedBy([&] { file.Read(&byte, 1, 0); }), ERR_BAD_PARAMETER);
    EXPECT_EQ(RaisedBy([&] { file.Open(1); }), ERR_OPEN_READ) << "a second try fails alike";

    m_dir.Write("later", BytesOf("x"));
    file.Open(1);
    EXPECT_EQ(file.Mode(), 1);
    EXPECT_EQ(file.Read(&byte, 1, 1), 1u);
    EXPECT_EQ(byte, 'x');
    file.Close();
}

TEST_F(DiskFileTest, DirectoryCannotBeOpened) {
    fs::create_directory(m_dir.Path() / "folder");
    std::string path = m_dir.File("folder");
    CKFileDisk file(path.c_str());
    struct SCase {
        int32_t mode;
        KelvorErrorCode raised;
    };
    for (SCase c : {SCase{1, ERR_OPEN_READ}, SCase{2, ERR_OPEN_WRITE}, SCase{3, ERR_OPEN_WRITE}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(RaisedBy([&] { file.Open(c.mode); }), c.raised);
        EXPECT_EQ(file.Mode(), 0);
    }
    EXPECT_TRUE(fs::is_directory(path));
}

// A FIFO that has no writer and a character device are refused for reading
// at once: the open does not wait, and no read can.
TEST_F(DiskFileTest, OnlyARegularFileOpensForReading) {
    const std::string fifo = m_dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        CKFileDisk file(path.c_str());
        EXPECT_EQ(RaisedBy([&] { file.Open(1); }), ERR_OPEN_READ);
        EXPECT_EQ(file.Mode(), 0);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(DiskFileTest, PathOfAtMost512Characters) {
    std::string longest(CKFileDisk::kMaxPath, 'p');
    CKFileDisk accepted(longest.c_str());
    EXPECT_EQ(std::string(accepted.Path()), longest);
    EXPECT_EQ(accepted.Mode(), 0);
    EXPECT_EQ(RaisedBy([&] { accepted.Open(1); }), ERR_OPEN_READ) << "no such file";

    std::string tooLong(CKFileDisk::kMaxPath + 1, 'p');
    EXPECT_EQ(RaisedBy([&] { CKFileDisk refused(tooLong.c_str()); }), ERR_BAD_PARAMETER);
    EXPECT_EQ(RaisedBy([&] { CKFileDisk refused(nullptr); }), ERR_BAD_PARAMETER);
}

TEST_F(DiskFileTest, EmptyPathCannotBeOpenedOrDeleted) {
    CKFileDisk file("");
    EXPECT_EQ(RaisedBy([&] { file.Open(1); }), ERR_BAD_PARAMETER);
    EXPECT_EQ(RaisedBy([&] { file.Delete(); }), ERR_BAD_PARAMETER);
}

TEST_F(DiskFileTest, WriteModeCreatesOrTruncates) {
    std::string fresh = m_dir.File("fresh");
    std::string old = m_dir.Write("old", kTen);
    for (const std::string& path : {fresh, old}) {
        SCOPED_TRACE(path);
        CKFileDisk file(path.c_str());
        file.Open(3);
        file.Write("ab", 2);
        file.Write("c", 1);
        file.Flush();
        file.Close();
        EXPECT_EQ(m_dir.Read(fs::path(path).filename().string()), BytesOf("abc"));
    }
}

TEST_F(DiskFileTest, ReadWriteModeKeepsTheContentAndCreatesAMissingFile) {
    std::string path = m_dir.Write("both", kTen);
    CKFileDisk file(path.c_str());
    file.Open(2);
    uint8_t head[2];
    EXPECT_EQ(file.Read(head, 2, 1), 2u);
    file.Write("XY", 2);
    file.Flush();
    EXPECT_EQ(file.Seek(0, 1), 4u);
    file.Close();
    EXPECT_EQ(m_dir.Read("both"), BytesOf("01XY456789"));

    std::string missing = m_dir.File("new");
    CKFileDisk created(missing.c_str());
    created.Open(2);
    EXPECT_EQ(created.GetSize(), 0u);
    created.Close();
    EXPECT_TRUE(fs::exists(missing));
}

TEST_F(DiskFileTest, OperationsOutsideTheirModesRaiseBadParameter) {
    std::string path = m_dir.Write("modes", kTen);
    CKFileDisk file(path.c_str());
    uint8_t buffer[4];
    struct SCase {
        const char* what;
        int32_t mode; // 0: left closed
        void (*call)(CKFileDisk&, uint8_t*);
    };
    const SCase cases[] = {
        {"Write when closed", 0, [](CKFileDisk& f, uint8_t* b) { f.Write(b, 1); }},
        {"Flush when closed", 0, [](CKFileDisk& f, uint8_t*) { f.Flush(); }},
        {"Write for reading", 1, [](CKFileDisk& f, uint8_t* b) { f.Write(b, 1); }},
        {"Flush for reading", 1, [](CKFileDisk& f, uint8_t*) { f.Flush(); }},
        {"Read for writing", 3, [](CKFileDisk& f, uint8_t* b) { f.Read(b, 1, 0); }},
        {"Write of nothing", 2, [](CKFileDisk& f, uint8_t*) { f.Write(nullptr, 1); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mode != 0) {
            file.Open(c.mode);
        }
        EXPECT_EQ(RaisedBy([&] { c.call(file, buffer); }), ERR_BAD_PARAMETER);
        EXPECT_EQ(file.Mode(), c.mode) << "the file stays as it was";
        file.Close();
    }
}

TEST_F(DiskFileTest, FailedWriteRaisesWriteError) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no device that is always full";
    }
    CKFileDisk file("/dev/full");
    file.Open(3);
    uint8_t byte = 0;
    EXPECT_EQ(RaisedBy([&] { file.Write(&byte, 1); }), ERR_WRITE);
    file.Close();
}

TEST_F(DiskFileTest, DeleteClosesAndRemovesTheFile) {
    std::string path = m_dir.Write("gone", kTen);
    {
        CKFileDisk file(path.c_str());
        file.Open(1);
        file.Delete();
        EXPECT_EQ(file.Mode(), 0);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(RaisedBy([&] { file.Delete(); }), ERR_DELETE) << "nothing left to delete";
    }
    EXPECT_TRUE(m_debug.empty()) << "a deleted file is closed";
}

TEST_F(DiskFileTest, DestroyingAnOpenFileWarnsOnce) {
    std::string path = m_dir.Write("open", kTen);
    struct SCase {
        const char* what;
        bool open, closed;
        size_t warnings;
    };
    const SCase cases[] = {
        {"never opened", false, false, 0},
        {"opened and closed", true, true, 0},
        {"left open", true, false, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_debug.clear();
        {
            CKFileDisk file(path.c_str());
            if (c.open) {
                file.Open(1);
            }
            if (c.closed) {
                file.Close();
            }
        }
        ASSERT_EQ(m_debug.size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(m_debug[0],
                      "Warning (CKFileDisk): File not closed. Closing in destructor.\n");
        }
    }
}

} // namespace

namespace {

// What another writer does to a file while its view is copied.
struct SChange {
    const char* name;
    void (*beforeCopy)(const std::string& path, const Bytes& bytes);
    void (*afterCopy)(const std::string& path, const Bytes& bytes);
};

void WriteWhole(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

struct SChangeRun {
    const SChange* change;
    std::string path;
    Bytes bytes;
};

void RunBefore(void* user) {
    auto* run = static_cast<SChangeRun*>(user);
    if (run->change->beforeCopy) {
        run->change->beforeCopy(run->path, run->bytes);
    }
}

void RunAfter(void* user) {
    auto* run = static_cast<SChangeRun*>(user);
    if (run->change->afterCopy) {
        run->change->afterCopy(run->path, run->bytes);
    }
}

} // namespace

// A file truncated and written back, grown, or cut while its view is
// copied: every read from then on fails, the position stays where the
// system has it, and no zero of a cut is ever taken as data. A file left
// alone reads as before.
TEST_F(DiskFileTest, AFileChangedWhileItsViewIsCopiedFailsToRead) {
    Bytes bytes(5000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = uint8_t(i % 251 + 1);
    }
    const SChange changes[] = {
        {"left alone", nullptr, nullptr},
        {"cut before the copy, written back after",
         [](const std::string& path, const Bytes&) { fs::resize_file(path, 1000); }, WriteWhole},
        {"grown before the copy",
         [](const std::string& path, const Bytes& b) { fs::resize_file(path, b.size() + 10); },
         nullptr},
        {"cut before the copy",
         [](const std::string& path, const Bytes&) { fs::resize_file(path, 1000); }, nullptr},
        {"cut after the copy", nullptr,
         [](const std::string& path, const Bytes&) { fs::resize_file(path, 1000); }},
        {"cut to nothing after the copy", nullptr,
         [](const std::string& path, const Bytes&) { fs::resize_file(path, 0); }},
    };
    for (const SChange& change : changes) {
        SCOPED_TRACE(change.name);
        SChangeRun run{&change, m_dir.Write("changing", bytes), bytes};
        CKFileDisk::SetCopyHooks(RunBefore, RunAfter, &run);
        CKFileDisk file(run.path.c_str());
        file.Open(1);
        uint8_t head[4] = {};
        EXPECT_EQ(file.Read(head, 4, 1), 4u);
        uint32_t available = 0;
        const uint8_t* view = file.InView(&available, 0);
        CKFileDisk::SetCopyHooks(nullptr, nullptr, nullptr);
        Bytes got(bytes.size());
        if (change.beforeCopy || change.afterCopy) {
            EXPECT_EQ(view, nullptr);
            EXPECT_EQ(RaisedBy([&] { file.Read(got.data(), 10, 0); }), ERR_READ);
            EXPECT_EQ(RaisedBy([&] { file.Read(got.data(), 10, 1); }), ERR_READ);
            EXPECT_EQ(file.Seek(0, 1), 4u);
        } else {
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(available, bytes.size() - 4);
            EXPECT_EQ(file.Read(got.data() + 4, uint32_t(bytes.size() - 4), 1), bytes.size() - 4);
            std::copy(head, head + 4, got.begin());
            EXPECT_EQ(got, bytes);
        }
        file.Close();
        file.Open(1);
        const uint32_t left = uint32_t(std::min<uintmax_t>(fs::file_size(run.path), 4));
        EXPECT_EQ(file.Read(got.data(), 4, 0), left) << "opened again, the file reads";
        file.Close();
    }
}
