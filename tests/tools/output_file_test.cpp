// Output files: what is refused, what --force replaces, and that a failed
// write leaves the name as it was and no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "tool_fixture.h"
#include "tools/qvx/output_file.h"

namespace {

using namespace qvxtest;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so dir.Names() lists just what that test and the
// code it calls have left behind.
class OutputFileTest : public ::testing::Test {
protected:
    CTempDir dir;
};

// The text is captured by copy, so the writer stays valid however long it is kept. A short fwrite
// comes back as false, a failed write.
OutputWriter Writes(const std::string& text) {
    return [text](std::FILE* file, std::string*) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    };
}

TEST_F(OutputFileTest, ANewFileIsWrittenWhole) {
    SToolFailure failure;
    ASSERT_TRUE(WriteOutputFile(dir.File("new.png"), false, Writes("picture"), &failure));
    EXPECT_EQ(dir.Text("new.png"), "picture");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"new.png"});
}

TEST_F(OutputFileTest, AnExistingNameIsReplacedOnlyWithForce) {
    dir.Write("old.png", "old");
    // fs::exists follows links and calls a dangling one absent, yet the name is taken; the refusal
    // expected below needs a check of the link itself.
    fs::create_symlink(dir.File("target.png"), dir.File("link.png")); // dangling
    dir.Write("kept.png", "kept");
    fs::create_symlink(dir.File("kept.png"), dir.File("to-kept.png")); // to a file
    for (const char* name : {"old.png", "link.png", "to-kept.png"}) {
        SCOPED_TRACE(name);
        SToolFailure failure;
        // The early check and the write must both refuse; the reason and code compared below are
        // those left after the write.
        EXPECT_FALSE(CheckOutputPath(dir.File(name), false, &failure));
        EXPECT_FALSE(WriteOutputFile(dir.File(name), false, Writes("new"), &failure));
        EXPECT_EQ(failure.reason, "file exists; give --force to replace it");
        EXPECT_EQ(failure.code, GWQVX_ERR_OPEN_WRITE);
    }
    EXPECT_EQ(dir.Text("old.png"), "old");
    // A write through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(dir.File("target.png")));

    // With --force the name itself is replaced: a link is not followed.
    for (const char* name : {"old.png", "link.png", "to-kept.png"}) {
        SCOPED_TRACE(name);
        SToolFailure failure;
        ASSERT_TRUE(WriteOutputFile(dir.File(name), true, Writes("new"), &failure))
            << failure.reason;
        EXPECT_EQ(dir.Text(name), "new");
        EXPECT_FALSE(fs::is_symlink(dir.File(name)));
    }
    EXPECT_FALSE(fs::exists(dir.File("target.png")));
    EXPECT_EQ(dir.Text("kept.png"), "kept");
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"kept.png", "link.png", "old.png", "to-kept.png"}));
}

TEST_F(OutputFileTest, NamesThatAreNotFilesAreRefusedEvenWithForce) {
    fs::create_directory(dir.File("folder.png"));
    struct SCase {
        std::string path;
        std::string reason;
    };
    // All cases run with force on, so none of these refusals can come from the name being taken.
    // The last two paths have no final name part, and the missing folder passes on the system's
    // own error text.
    const SCase cases[] = {
        {dir.File("folder.png"), "is a directory"},
        {"/dev/null", "is not a regular file"},
        {dir.File("missing/out.png"), "cannot open for writing: No such file or directory"},
        {dir.File("folder.png") + "/", "not a file name"},
        {"", "not a file name"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        SToolFailure failure;
        EXPECT_FALSE(WriteOutputFile(c.path, true, Writes("x"), &failure));
        EXPECT_EQ(failure.reason, c.reason);
        EXPECT_EQ(failure.code, GWQVX_ERR_OPEN_WRITE);
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"folder.png"});
}

// A writer that fails halfway leaves the old file and no temporary one.
TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFileAndNoPart) {
    dir.Write("out.png", "old");
    // Puts bytes out before failing, so there is partial output to clean up; its message must
    // appear after "cannot write: ".
    const OutputWriter halfway = [](std::FILE* file, std::string* problem) {
        std::fputs("half of it", file);
        *problem = "the image ran out";
        return false;
    };
    // Without force the name is new, with force it would replace out.png: the first must not
    // appear, the second must keep "old".
    for (bool force : {false, true}) {
        SToolFailure failure;
        const std::string name = force ? "out.png" : "fresh.png";
        EXPECT_FALSE(WriteOutputFile(dir.File(name), force, halfway, &failure));
        EXPECT_EQ(failure.reason, "cannot write: the image ran out");
        EXPECT_EQ(failure.code, GWQVX_ERR_WRITE);
    }
    EXPECT_EQ(dir.Text("out.png"), "old");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.png"});
}

} // namespace
