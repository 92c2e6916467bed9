// The image and EXIF commands from the command line: usage errors, output
// protection, unreadable files and files without the item asked for.
#include <gtest/gtest.h>

#include "support/qvx_blocks.h"
#include "support/temp_dir.h"
#include "support/temp_file.h"
#include "tool_fixture.h"
#include "tools/qvx/cmd_exif.h"

namespace {

using namespace qvxtest;

struct SCommandCase {
    const char* name;
    CommandFunction run;
};

const SCommandCase kImageCommands[] = {
    {"convert", Convert}, {"thumbnail", Thumbnail}, {"frame", Frame}};

TEST(ImageCommands, UsageErrorsExitWithTwoAndWriteNothing) {
    CTempDir dir;
    CTempFile input(QvxFile().Data());
    const std::string in = input.Path();
    const std::string png = dir.File("out.png");
    struct SCase {
        const char* name;
        CommandFunction run;
        std::vector<std::string> args;
    };
    const SCase cases[] = {
        {"convert", Convert, {}},
        {"convert", Convert, {in}},
        {"convert", Convert, {in, dir.File("out.gif")}},
        {"convert", Convert, {in, dir.File("out")}},
        {"convert", Convert, {"--forse", in, png}},
        {"convert", Convert, {"--force=yes", in, png}},
        {"convert", Convert, {in, png, dir.File("more.png")}},
        {"thumbnail", Thumbnail, {in, dir.File("out.jpg")}},
        {"frame", Frame, {in, dir.File("out.bmp")}},
        {"frame", Frame, {in, png, "--alpha"}},
        {"frame", Frame, {"--alpha=", in, png}},
        {"frame", Frame, {"--alpha", png, in, png}},
        {"frame", Frame, {"--alpha", dir.File("alpha.bmp"), in, png}},
        {"exif", RunExif, {}},
        {"exif", RunExif, {in, in}},
        {"exif", RunExif, {"--json", in}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " with " << c.args.size() << " arguments");
        const SCommandRun run = RunCommand(c.run, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(std::string("qvx ") + c.name + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(std::string("usage: qvx ") + c.name), std::string::npos);
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// The refusal comes before the file is read: here it does not even exist.
TEST(ImageCommands, AnExistingOutputIsRefusedFirstAndKept) {
    CTempDir dir;
    dir.Write("out.png", "old");
    dir.Write("alpha.png", "old alpha");
    const std::string missing = dir.File("missing.qvx");
    for (const SCommandCase& c : kImageCommands) {
        SCOPED_TRACE(c.name);
        const SCommandRun run = RunCommand(c.run, {missing, dir.File("out.png")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, dir.File("out.png") +
                               ": file exists; give --force to replace it (ERR_OPEN_WRITE)\n");
    }
    const SCommandRun alpha =
        RunCommand(Frame, {missing, dir.File("new.png"), "--alpha", dir.File("alpha.png")});
    EXPECT_EQ(alpha.status, 1);
    EXPECT_EQ(alpha.err, dir.File("alpha.png") +
                             ": file exists; give --force to replace it (ERR_OPEN_WRITE)\n");
    EXPECT_EQ(dir.Text("out.png"), "old");
    EXPECT_EQ(dir.Text("alpha.png"), "old alpha");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"alpha.png", "out.png"}));
}

TEST(ImageCommands, AFileThatCannotBeReadIsNamedWithTheReason) {
    CTempDir dir;
    CTempFile cut(ByteWriter(QvxFile().Data()).Prefix(60), "cut.qvx");
    for (const SCommandCase& c : kImageCommands) {
        SCOPED_TRACE(c.name);
        const std::string missing = dir.File("missing.qvx");
        SCommandRun run = RunCommand(c.run, {missing, dir.File("out.png"), "--force"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, missing + ": cannot open: No such file or directory (ERR_OPEN_READ)\n");
        run = RunCommand(c.run, {cut.Path(), dir.File("out.png")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, cut.Path() + ": file ends early or is damaged (ERR_READ)\n");
        EXPECT_EQ(run.out, "");
    }
    const SCommandRun exif = RunCommand(RunExif, {cut.Path()});
    EXPECT_EQ(exif.status, 1);
    EXPECT_EQ(exif.err, cut.Path() + ": file ends early or is damaged (ERR_READ)\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// A file of nothing but its attributes holds no layer, composite,
// thumbnail or EXIF data.
TEST(ImageCommands, AFileWithoutTheItemSaysSoAndWritesNothing) {
    CTempDir dir;
    CTempFile input(QvxFile().Data());
    struct SCase {
        const char* name;
        CommandFunction run;
        std::vector<std::string> args;
        std::string reason;
    };
    const SCase cases[] = {
        {"convert",
         Convert,
         {input.Path(), dir.File("out.png")},
         "holds no picture (no raster layer and no stored composite)"},
        {"thumbnail", Thumbnail, {input.Path(), dir.File("out.png")}, "stores no thumbnail"},
        {"frame",
         Frame,
         {input.Path(), dir.File("out.png")},
         "has no frame (its top layer is not a raster layer with an image)"},
        {"exif", RunExif, {input.Path()}, "carries no EXIF data"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SCommandRun run = RunCommand(c.run, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, input.Path() + ": " + c.reason + "\n");
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

} // namespace
