// The image and EXIF commands from the command line: usage errors, output
// protection, unreadable files and files without the item asked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/layer_blocks.h"
#include "support/qvx_blocks.h"
#include "support/temp_dir.h"
#include "support/temp_file.h"
#include "tool_fixture.h"
#include "tools/qvx/cmd_exif.h"
#include "tools/qvx/cmd_info.h"
#include "tools/qvx/shown_name.h"

namespace {

using namespace qvxtest;

struct SCommandCase {
    const char* name;
    CommandFunction run;
};

// These three take an input and an output in the same way, so the tests below can run them in one
// loop. RunExif and RunInfo are called on their own.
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
    // The command lines are refused for their form: a name without a known extension, a misspelt
    // option, a value given to a switch, a number out of range, an option of another command.
    // Others clash with themselves: the same input twice with -o would write one output name
    // twice, and --alpha with the name of the picture would write both to one file.
    const SCase cases[] = {
        {"convert", Convert, {}},
        {"convert", Convert, {in}},
        {"convert", Convert, {in, dir.File("out.gif")}},
        {"convert", Convert, {in, dir.File("out")}},
        {"convert", Convert, {"--forse", in, png}},
        {"convert", Convert, {"--force=yes", in, png}},
        {"convert", Convert, {in, png, dir.File("more.png")}},
        {"convert", Convert, {"-j", "0", in, png}},
        {"convert", Convert, {"--quality", "101", in, png}},
        {"convert", Convert, {"--format", "gif", in, png}},
        {"convert", Convert, {"--size", "8", in, png}},
        {"convert", Convert, {"-o", dir.Path()}},
        {"convert", Convert, {"-", "-", "-o", dir.Path()}},
        {"convert", Convert, {in, in, "-o", dir.Path()}},
        {"convert", Convert, {in, "-o", "-"}},
        {"convert", Convert, {in, "-o", dir.File("%s.gif")}},
        {"thumbnail", Thumbnail, {"--size", "0", in, png}},
        {"thumbnail", Thumbnail, {in, dir.File("out.gif")}},
        {"frame", Frame, {in, dir.File("out.bmp")}},
        {"frame", Frame, {in, dir.File("out.jpg")}},
        {"frame", Frame, {"--alpha", dir.File("a.png"), in, "-o", dir.Path()}},
        {"frame", Frame, {in, png, "--alpha"}},
        {"frame", Frame, {"--alpha=", in, png}},
        {"frame", Frame, {"--alpha", png, in, png}},
        {"frame", Frame, {"--alpha", dir.File("alpha.bmp"), in, png}},
        {"exif", RunExif, {}},
        {"exif", RunExif, {"--json", in}},
        {"exif", RunExif, {"--names", "exiv2", in}},
        {"exif", RunExif, {"--thumbnail", dir.File("t.jpg"), in, in}},
    };
    for (const SCase& c : cases) {
        // Several cases share a command name, so the number of arguments helps to find the one
        // that failed.
        SCOPED_TRACE(::testing::Message() << c.name << " with " << c.args.size() << " arguments");
        const SCommandRun run = RunCommand(c.run, c.args);
        // Status 2 stands for a wrong command line; files that cannot be read or written give 1 in
        // the tests below.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // One line, and where to look.
        EXPECT_EQ(run.err.rfind(std::string("qvx ") + c.name + ": ", 0), 0u) << run.err;
        const std::string hint = std::string(" (see 'qvx ") + c.name + " --help')\n";
        // The subtraction in the next check is unsigned, so a message shorter than the hint has to
        // stop the test here.
        ASSERT_GE(run.err.size(), hint.size());
        EXPECT_EQ(run.err.substr(run.err.size() - hint.size()), hint);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // None of the refused commands may have created an output, even those whose output name was
    // good.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// The refusal comes before the file is read: here it does not even exist.
TEST(ImageCommands, AnExistingOutputIsRefusedFirstAndKept) {
    CTempDir dir;
    dir.Write("out.png", "old");
    dir.Write("alpha.png", "old alpha");
    // If a command read its input first, the message would be about this file and not about the
    // output.
    const std::string missing = dir.File("missing.qvx");
    for (const SCommandCase& c : kImageCommands) {
        SCOPED_TRACE(c.name);
        const SCommandRun run = RunCommand(c.run, {missing, dir.File("out.png")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, dir.File("out.png") +
                               ": file exists; give --force to replace it (ERR_OPEN_WRITE)\n");
    }
    // new.png does not exist, so the alpha file alone causes the refusal. The listing at the end
    // shows that new.png was not started either.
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
    // The first 60 bytes of a good file, enough to be known as QVX but not to be read to the end.
    CTempFile cut(ByteWriter(QvxFile().Data()).Prefix(60), "cut.qvx");
    for (const SCommandCase& c : kImageCommands) {
        SCOPED_TRACE(c.name);
        const std::string missing = dir.File("missing.qvx");
        // --force takes the check of the output out of the way, so the missing input is what gets
        // reported.
        SCommandRun run = RunCommand(c.run, {missing, dir.File("out.png"), "--force"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, missing + ": cannot open: No such file or directory (ERR_OPEN_READ)\n");
        // Here --force is left out on purpose of no other check: had the run before, or the
        // command before, left an out.png, the message would be that the file exists.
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

// A file of nothing but its attributes (naming no layer) holds no layer,
// composite, thumbnail or EXIF data.
TEST(ImageCommands, AFileWithoutTheItemSaysSoAndWritesNothing) {
    CTempDir dir;
    SAttributesFields noLayers;
    // The attributes have to state zero layers. Naming a layer that is not there makes the file a
    // damaged one, as attributes.qvx in the Messages tests shows.
    noLayers.layerCount = 0;
    CTempFile input(QvxFile({}, noLayers).Data());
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
        // A missing item is a failure of the file (1), not of the command line (2).
        EXPECT_EQ(run.status, 1);
        // exif's JSON array holds the file's error record.
        EXPECT_EQ(run.out, c.run == nullptr || std::string(c.name) != "exif"
                               ? ""
                               : "[\n  {\"file\":\"" + input.Path() +
                                     "\",\"error\":{\"code\":700,\"name\":\"ERR_ABSENT\","
                                     "\"message\":\"carries no EXIF data\"}}\n]\n");
        EXPECT_EQ(run.err, input.Path() + ": " + c.reason + "\n");
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// Short options take their value attached, and -q is --quiet.
TEST(ImageCommands, ShortOptionsTakeAttachedValues) {
    CTempDir dir;
    SLayerFields layer;
    layer.channels = {{0, 1, Rows(4, 3, 1)}, {0, 2, Rows(4, 3, 2)}, {0, 3, Rows(4, 3, 3)}};
    // A second directory, so that its listing holds the output and not the input.
    CTempDir into;
    const std::string input =
        dir.Write("pic.qvx", LayeredFile({layer}, LayeredAttributes(4, 3, 24, 1)).Data());
    // Both options are in their short form, and no "wrote" line may appear.
    SCommandRun run = RunCommand(Convert, {"-j8", "-q", input, dir.File("one.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The folder is joined to -o without a space, and -q stands after the input: options need not
    // come first.
    run = RunCommand(Convert, {"-j2", input, "-o" + into.Path().string(), "-q"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(into.Names(), std::vector<std::string>{"pic.png"});
    // The attached 0 must be read as the value of -j and refused, like the separate "-j", "0" in
    // the usage errors.
    run = RunCommand(Convert, {"-j0", input, dir.File("two.png")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("-j takes a number of threads"), std::string::npos) << run.err;
}

// Takes the characters without a terminating zero.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// An 8-bit layer of `size` x `size` pixels whose channel covers its first
// `saved` rows and columns and stores `stored` of those rows.
SLayerFields HugeLayer(int32_t size, int32_t saved, uint32_t stored) {
    // The rectangles state the size while the channel holds the real data, and the two can be far
    // apart: HugeLayer(20000, 4, 4) claims 400 million pixels and stores 16. HugeLayer(3000, 3000,
    // 2) has a channel of 3000 rows with two of them present.
    SLayerFields layer;
    layer.imageRect = {0, 0, size, size};
    layer.savedRect = {0, 0, saved, saved};
    layer.channels = {{0, 0, Rows(uint32_t(saved), stored, 40)}};
    return layer;
}

// Damaged files are called damaged, files of something else not QVX
// files, whatever the command.
TEST(Messages, DamagedAndForeignFilesAreToldApart) {
    CTempDir dir;
    SLayerFields layer;
    layer.channels = {{0, 1, Rows(4, 3, 1)}, {0, 2, Rows(4, 3, 2)}, {0, 3, Rows(4, 3, 3)}};
    const std::vector<uint8_t> whole = LayeredFile({layer}, LayeredAttributes(4, 3, 24, 1)).Data();
    const std::string damaged = "file ends early or is damaged (ERR_READ)";
    // The cuts move from the start of the file to its end: 20 bytes kept, 36 bytes kept, all but
    // the last 5. Even the shortest still counts as a damaged QVX file, while the plain text is
    // foreign.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"text.qvx", Bytes("hello, this is text\n\n"), "not a QVX file (ERR_BAD_FILE)"},
        {"signature.qvx", ByteWriter(whole).Prefix(20), damaged},
        {"header.qvx", ByteWriter(whole).Prefix(36), damaged},
        // Cut where the attributes end: the layer it names is not there.
        {"attributes.qvx", QvxFile({}, LayeredAttributes(4, 3, 24, 1)).Data(), damaged},
        {"layer.qvx", ByteWriter(whole).Prefix(whole.size() - 5), damaged},
        // Layers far larger than the canvas and than the file's data: the
        // library will not make their bitmaps.
        {"wide.qvx",
         LayeredFile({HugeLayer(20000, 4, 4)}, LayeredAttributes(8, 8, 8, 1, 0, 1)).Data(),
         damaged},
        {"deflate.qvx",
         LayeredFile({HugeLayer(1500, 4, 4)}, LayeredAttributes(60, 60, 8, 1, 2, 1)).Data(),
         damaged},
        {"placed.qvx",
         LayeredFile({HugeLayer(3000, 3000, 2)}, LayeredAttributes(8, 8, 8, 1, 0, 1)).Data(),
         damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, c.bytes);
        for (const SCommandCase& command : kImageCommands) {
            SCOPED_TRACE(command.name);
            // The input is written once and read by the three commands in turn; the message may
            // not depend on which of them reads it.
            const SCommandRun run = RunCommand(command.run, {"--force", path, dir.File("out.png")});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, path + ": " + c.message + "\n");
        }
    }
    // Uses the file that the first case wrote, which stays in the directory until the test ends.
    const SCommandRun info = RunCommand(RunInfo, {dir.File("text.qvx")});
    EXPECT_EQ(info.err, dir.File("text.qvx") + ": not a QVX file (ERR_BAD_FILE)\n");
}

TEST(Messages, NamesAreShownWithoutControlCharacters) {
    // A name of printable, valid UTF-8 stays as it is, spaces and quotes included. One control
    // character or stray byte puts the whole name into the shell's $'...' form, where quotes and
    // backslashes are escaped as well: it's, a backslash and byte 1 become $'it\'s\\\x01'. The
    // last name holds a control character in valid UTF-8, which is escaped too; its literal is
    // split because the 2 would otherwise be read as part of the hex escape.
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"plain name.qvx", "plain name.qvx"},
        {"caf\xC3\xA9 it's.qvx", "caf\xC3\xA9 it's.qvx"},
        {"two\nlines.qvx", "$'two\\nlines.qvx'"},
        {"\x1B[31mred\x1B[0m", "$'\\e[31mred\\e[0m'"},
        {"tab\there\r\x7F", "$'tab\\there\\r\\x7F'"},
        {"it's\\\x01", "$'it\\'s\\\\\\x01'"},
        {"latin\xE9", "$'latin\\xE9'"},
        {"c1\xC2\x9B"
         "2J",
         "$'c1\\xC2\\x9B2J'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownName(c.name), c.shown);
    }
    // Unlike ShownName, QuotedName puts quotes around a plain name too; with a control character
    // it uses the same $'...' form.
    EXPECT_EQ(QuotedName("a b"), "'a b'");
    EXPECT_EQ(QuotedName("a\nb"), "$'a\\nb'");

    // Wherever the tool prints a name.
    CTempDir dir;
    SLayerFields layer;
    layer.channels = {{0, 1, Rows(4, 3, 1)}, {0, 2, Rows(4, 3, 2)}, {0, 3, Rows(4, 3, 3)}};
    // Printed raw, the escape sequence in this name would change the title of a terminal window.
    const std::string input = dir.Write(
        "in\x1B]0;title\x07.qvx", LayeredFile({layer}, LayeredAttributes(4, 3, 24, 1)).Data());
    const std::string output = dir.File("out\n.png");
    const std::string missing = dir.File("gone\n.qvx");
    SCommandRun run = RunCommand(Convert, {input, output});
    EXPECT_EQ(run.out, "wrote " + ShownName(output) + " (4 x 3, RGB PNG)\n");
    // Spells the expected text out, since the check before it uses ShownName on both the name and
    // the expectation.
    EXPECT_EQ(ShownName(output), "$'" + dir.Path().string() + "/out\\n.png'");
    run = RunCommand(Convert, {missing, dir.File("x.png")});
    EXPECT_EQ(run.err,
              ShownName(missing) + ": cannot open: No such file or directory (ERR_OPEN_READ)\n");
    run = RunCommand(RunInfo, {input});
    // Searching backwards from position 0 can match at the start alone, so this tests a prefix.
    EXPECT_EQ(run.out.rfind(ShownName(input) + ": 4 x 3", 0), 0u) << run.out;
    // An option is text from the user just like a file name, so its escape character is shown as
    // \e as well.
    run = RunCommand(Convert, {"--bad\x1B", input, output});
    EXPECT_EQ(run.err, "qvx convert: unknown option $'--bad\\e' (see 'qvx convert --help')\n");
    for (const std::string& text : {run.out, run.err}) {
        EXPECT_EQ(text.find('\x1B'), std::string::npos);
    }
}

} // namespace
