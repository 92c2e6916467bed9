// qvx info: the line a person reads, the JSON object a program reads, the
// failure lines, usage errors and the error texts behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "support/qvx_blocks.h"
#include "support/temp_dir.h"
#include "support/temp_file.h"
#include "tools/qvx/cmd_info.h"
#include "tools/qvx/error_text.h"

namespace {

using namespace qvxtest;

struct SRun {
    int status;
    std::string out;
    std::string err;
};

SRun Info(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    int status = RunInfo(args, out, err);
    return {status, out.str(), err.str()};
}

// 640 x 480 at 300 dpi, deflate, five layers, two creator fields.
std::vector<uint8_t> ColourFile() {
    SAttributesFields fields;
    fields.width = 640;
    fields.height = 480;
    fields.resolution = 300.0;
    fields.compression = 2;
    fields.layerCount = 5;
    return QvxFile({CreatorBlock({CreatorText(0, "Ann \"the painter\""), CreatorNumber(6, 42)})},
                   fields)
        .Data();
}

// 8-bit greyscale at 118.11 pixels per centimetre, run-length, one layer,
// no creator block.
std::vector<uint8_t> GreyFile() {
    SAttributesFields fields;
    fields.width = 16;
    fields.height = 9;
    fields.bitDepth = 8;
    fields.greyscale = 1;
    fields.resolution = 118.11;
    fields.resolutionUnit = 2;
    fields.compression = 1;
    fields.layerCount = 1;
    return QvxFile({}, fields).Data();
}

TEST(InfoCommand, TellsAPersonWhatEachFileHolds) {
    CTempFile colour(ColourFile(), "colour.qvx");
    CTempFile grey(GreyFile(), "grey.qvx");
    SRun run = Info({colour.Path(), grey.Path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, colour.Path() +
                           ": 640 x 480, 24-bit colour, 300 pixels per inch, deflate-compressed, "
                           "5 layers, format version 4, creator {0: \"Ann \\\"the painter\\\"\", "
                           "6: 42}, no EXIF data\n" +
                           grey.Path() +
                           ": 16 x 9, 8-bit greyscale, 118.11 pixels per centimetre, run-length "
                           "encoded, 1 layer, format version 4, no EXIF data\n");
}

TEST(InfoCommand, JsonIsOneObjectPerLine) {
    CTempFile colour(ColourFile(), "colour.qvx");
    CTempFile grey(GreyFile(), "grey.qvx");
    SRun run = Info({"--json", colour.Path(), grey.Path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"file\":\"" + colour.Path() +
                           "\",\"width\":640,\"height\":480,\"bitDepth\":24,\"greyscale\":false,"
                           "\"resolution\":300,\"resolutionUnit\":\"inch\",\"compression\":"
                           "\"deflate\",\"layers\":5,\"formatVersion\":4,\"creator\":{\"0\":\"Ann "
                           "\\\"the painter\\\"\",\"6\":42},\"exif\":false}\n"
                           "{\"file\":\"" +
                           grey.Path() +
                           "\",\"width\":16,\"height\":9,\"bitDepth\":8,\"greyscale\":true,"
                           "\"resolution\":118.11,\"resolutionUnit\":\"centimetre\","
                           "\"compression\":\"run-length\",\"layers\":1,\"formatVersion\":4,"
                           "\"creator\":{},\"exif\":false}\n");
}

// Values no writer should store are shown for what they are, and text from
// the file cannot reach the terminal as control characters.
TEST(InfoCommand, OddValuesAreShownSafely) {
    SAttributesFields fields;
    fields.resolution = std::nan("");
    fields.resolutionUnit = 9;
    CTempFile file(QvxFile({CreatorBlock({CreatorText(3, "\x1b[2Jgone\n")})}, fields).Data());
    SRun text = Info({file.Path()});
    EXPECT_EQ(text.out, file.Path() +
                            ": 4 x 3, 24-bit colour, resolution unknown, uncompressed, 1 layer, "
                            "format version 4, creator {3: \"\\u001b[2Jgone\\u000a\"}, no EXIF "
                            "data\n");
    SRun json = Info({"--json", file.Path()});
    EXPECT_NE(json.out.find("\"resolution\":null,\"resolutionUnit\":9,"), std::string::npos);
}

// A file that cannot be read is named on standard error with the reason;
// the others are still reported, and the exit status says one failed.
TEST(InfoCommand, FailuresAreNamedAndTheOtherFilesStillReported) {
    CTempFile good(GreyFile(), "good.qvx");
    CTempFile cut(ByteWriter(GreyFile()).Prefix(60), "cut.qvx");
    CTempFile foreign(std::vector<uint8_t>(80, 'P'), "foreign.qvx");
    CTempFile bad(Header(2, 0).Data(), "version2.qvx");
    CTempFile wrongFirst(Header(4, 0).Append(FillerBlock(1, 60)).Data(), "wrongfirst.qvx");
    const std::string missing = TestDirectory() + "/missing.qvx";
    const std::string longName = std::string(513, 'a');
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        std::vector<std::string> args = {cut.Path(), good.Path(),       missing, foreign.Path(),
                                         bad.Path(), wrongFirst.Path(), longName};
        if (json) {
            args.insert(args.begin(), "--json");
        }
        SRun run = Info(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        EXPECT_NE(run.out.find(good.Path()), std::string::npos);
        EXPECT_EQ(run.err, cut.Path() + ": file ends early or is damaged (ERR_READ)\n" + missing +
                               ": cannot open: No such file or directory (ERR_OPEN_READ)\n" +
                               foreign.Path() + ": not a QVX file (ERR_BAD_FILE)\n" + bad.Path() +
                               ": not a QVX file (ERR_BAD_FILE)\n" + wrongFirst.Path() +
                               ": damaged or unsupported QVX file (ERR_BAD_FILE)\n" + longName +
                               ": file name longer than 512 characters (ERR_BAD_PARAMETER)\n");
    }
}

TEST(InfoCommand, UsageErrors) {
    CTempFile good(GreyFile());
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"--json"}, {"--jsn", good.Path()}, {good.Path(), "-x"}}) {
        SRun run = Info(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: qvx info"), std::string::npos);
    }
    SRun run = Info({"--", "-named-like-an-option.qvx"});
    EXPECT_EQ(run.status, 1) << "after --, a file name";
    EXPECT_EQ(
        run.err,
        "-named-like-an-option.qvx: cannot open: No such file or directory (ERR_OPEN_READ)\n");
}

// A path that is not a regular file is refused at once, with the reason.
TEST(InfoCommand, APathThatIsNoFileSaysWhy) {
    CTempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.Path().string();
    SRun run = Info({folder, fifo});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, folder + ": cannot open: Is a directory (ERR_OPEN_READ)\n" + fifo +
                           ": cannot open: not a regular file (ERR_OPEN_READ)\n");
}

TEST(ErrorText, EveryCodeHasItsNameAndItsOwnReason) {
    const KelvorErrorCode codes[] = {
        ERR_NONE,      ERR_CANCELLED, ERR_BAD_PARAMETER, ERR_OUT_OF_MEMORY, ERR_OPEN_WRITE,
        ERR_OPEN_READ, ERR_READ,      ERR_WRITE,         ERR_DELETE,        ERR_SEEK,
        ERR_BAD_FILE,  ERR_DECLINED,  ERR_NOT_SUPPORTED};
    std::set<std::string> reasons;
    for (KelvorErrorCode code : codes) {
        EXPECT_EQ(ErrorName(code).rfind("ERR_", 0), 0u);
        EXPECT_NE(ErrorName(code), "ERR_" + std::to_string(code)) << code;
        reasons.insert(ErrorReason(code));
    }
    EXPECT_EQ(reasons.size(), std::size(codes));
    EXPECT_EQ(ErrorName(ERR_SEEK), "ERR_SEEK");
    EXPECT_EQ(ErrorName(999), "ERR_999");
    EXPECT_EQ(ErrorReason(999), "unknown error 999");
}

} // namespace
