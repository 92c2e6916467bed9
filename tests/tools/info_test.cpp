// qvx info: the line a person reads, the JSON object a program reads, the
// failure lines, usage errors and the error texts behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include <json/json.h>

#include "support/composite_blocks.h"
#include "support/qvx_blocks.h"
#include "support/temp_dir.h"
#include "support/temp_file.h"
#include "tools/qvx/cmd_info.h"
#include "tools/qvx/error_text.h"

namespace {

using namespace qvxtest;

// Runs the info command in-process on small files built field by field, and compares its exit
// status and both output streams with the expected text. Info gathers the three results in one
// record, so a test can check that reports go to standard output and failures to standard error.
// The temporary file objects must stay in scope until the command has run, since it is given only
// their paths. The status tells the outcomes apart: 0 when every file was read, 1 when some file
// failed, 2 for wrong usage. The last test calls the error text functions directly, without a
// file.
struct SRun {
    int status;
    std::string out;
    std::string err;
};

// The arguments begin after the subcommand's name, and string streams stand in for the terminal,
// so the output can be compared to the byte.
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
    // The quotes inside the title make both output forms escape them, and number key 6 has no name
    // of its own, so it is shown as "number6".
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
    // About 300 pixels per inch (118.11 x 2.54), but both reports keep the stored number and unit
    // without converting.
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
    // The grey file covers the variants of the line: "1 layer" in the singular, and no creator
    // part at all when the file has no creator block.
    EXPECT_EQ(run.out, colour.Path() +
                           ": 640 x 480, 24-bit colour, 300 pixels per inch, deflate-compressed, "
                           "5 layers, format version 4, creator {title: \"Ann \\\"the "
                           "painter\\\"\", number6: 42}, no EXIF data\n" +
                           grey.Path() +
                           ": 16 x 9, 8-bit greyscale, 118.11 pixels per centimetre, run-length "
                           "encoded, 1 layer, format version 4, no EXIF data\n");
}

TEST(InfoCommand, JsonIsOneArrayWithAnObjectPerLine) {
    CTempFile colour(ColourFile(), "colour.qvx");
    CTempFile grey(GreyFile(), "grey.qvx");
    SRun run = Info({"--json", colour.Path(), grey.Path()});
    EXPECT_EQ(run.status, 0);
    // Comparing the raw text also fixes what a parser would not notice: the key order, the comma
    // between records and one record per line. Without a creator block the key stays, with an
    // empty object, unlike in the text line.
    EXPECT_EQ(run.out,
              "[\n  {\"file\":\"" + colour.Path() +
                  "\",\"width\":640,\"height\":480,\"bitDepth\":24,\"colourModel\":\"rgb\","
                  "\"greyscale\":false,"
                  "\"resolution\":300,\"resolutionUnit\":\"inch\",\"compression\":"
                  "\"deflate\",\"layers\":5,\"storesComposite\":false,\"storesThumbnail\":false,"
                  "\"formatVersion\":4,\"creator\":{\"title\":\"Ann \\\"the painter\\\"\","
                  "\"number6\":42},\"exif\":false},\n"
                  "  {\"file\":\"" +
                  grey.Path() +
                  "\",\"width\":16,\"height\":9,\"bitDepth\":8,\"colourModel\":\"grey\","
                  "\"greyscale\":true,"
                  "\"resolution\":118.11,\"resolutionUnit\":\"centimetre\","
                  "\"compression\":\"run-length\",\"layers\":1,\"storesComposite\":false,"
                  "\"storesThumbnail\":false,\"formatVersion\":4,"
                  "\"creator\":{},\"exif\":false}\n]\n");
}

// The colour model, what is stored besides the layers and every creator
// text by what it holds, in the line and in the JSON.
TEST(InfoCommand, SaysWhatIsStoredAndNamesTheCreatorTexts) {
    SAttributesFields fields;
    fields.bitDepth = 8;
    // An 8-bit file with a colour count and no greyscale flag is reported as "indexed", where the
    // grey file's flag gives "grey".
    fields.colours = 256;
    // The full composite has the picture's own 4 x 3 size; the extra flag on the second one is
    // what makes it count as a thumbnail.
    const SStoredComposite full = PatternComposite(CompositeFields(4, 3, 24, 1), 1, false);
    const SStoredComposite thumbnail =
        PatternComposite(CompositeFields(2, 1, 24, 1, kStoredThumbnail), 2, false);
    CTempFile file(QvxFile({CreatorBlock({CreatorText(0, "T"), CreatorText(3, "S"),
                                          CreatorText(4, "C"), CreatorText(5, "D")}),
                            CompositeBankOf({full, thumbnail})},
                           fields)
                       .Data());
    SRun text = Info({file.Path()});
    EXPECT_EQ(text.out, file.Path() +
                            ": 4 x 3, 8-bit indexed colour, 72 pixels per inch, uncompressed, 1 "
                            "layer, stores a composite and a thumbnail, format version 4, "
                            "creator {title: \"T\", software: \"S\", comment: \"C\", "
                            "description: \"D\"}, no EXIF data\n");
    SRun json = Info({"--json", file.Path()});
    Json::Value document;
    std::string problem;
    std::istringstream in(json.out);
    // Parsing has to succeed before the record is looked at, so a failure ends the test here and
    // prints the parser's message.
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &document, &problem))
        << problem;
    const Json::Value& record = document[0];
    EXPECT_EQ(record["colourModel"].asString(), "indexed");
    EXPECT_TRUE(record["storesComposite"].asBool());
    EXPECT_TRUE(record["storesThumbnail"].asBool());
    EXPECT_EQ(record["creator"]["title"].asString(), "T");
    EXPECT_EQ(record["creator"]["software"].asString(), "S");
    EXPECT_EQ(record["creator"]["comment"].asString(), "C");
    EXPECT_EQ(record["creator"]["description"].asString(), "D");
}

// What a program gets: one document that a JSON parser takes whole, with a
// record for the file that could not be read.
TEST(InfoCommand, JsonParsesAsOneDocumentWithFailedFiles) {
    CTempFile good(GreyFile(), "good.qvx");
    // The first 60 bytes of a valid file: the beginning is right but the data runs out, which is
    // reported as a read error and not as a bad file.
    CTempFile cut(ByteWriter(GreyFile()).Prefix(60), "cut.qvx");
    SRun run = Info({"--json", good.Path(), cut.Path()});
    // One failed file is enough for status 1, even though the other was reported in full.
    EXPECT_EQ(run.status, 1);
    Json::Value document;
    Json::CharReaderBuilder builder;
    std::string problem;
    std::istringstream text(run.out);
    ASSERT_TRUE(Json::parseFromStream(builder, text, &document, &problem)) << problem;
    ASSERT_TRUE(document.isArray());
    // Both files get a record, in the order of the arguments, so a caller can match results to its
    // list by position.
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[0]["file"].asString(), good.Path());
    EXPECT_EQ(document[0]["width"].asInt(), 16);
    // The presence of "error" is what separates a failed record from a good one; good records do
    // not carry it with an empty value.
    EXPECT_FALSE(document[0].isMember("error"));
    EXPECT_EQ(document[1]["file"].asString(), cut.Path());
    EXPECT_EQ(document[1]["error"]["code"].asInt(), GWQVX_ERR_READ);
    EXPECT_EQ(document[1]["error"]["name"].asString(), "ERR_READ");
    EXPECT_EQ(document[1]["error"]["message"].asString(), "file ends early or is damaged");
}

// Values no writer should store are shown for what they are, and text from
// the file cannot reach the terminal as control characters.
TEST(InfoCommand, OddValuesAreShownSafely) {
    SAttributesFields fields;
    // JSON has no way to write NaN, so the resolution becomes null there and "resolution unknown"
    // in the text line.
    fields.resolution = std::nan("");
    // A unit without a name is passed on as its number in the JSON, where known units are strings;
    // the text line leaves it out along with the resolution.
    fields.resolutionUnit = 9;
    CTempFile file(QvxFile({CreatorBlock({CreatorText(3, "\x1b[2Jgone\n")})}, fields).Data());
    SRun text = Info({file.Path()});
    EXPECT_EQ(text.out,
              file.Path() +
                  ": 4 x 3, 24-bit colour, resolution unknown, uncompressed, 1 layer, "
                  "format version 4, creator {software: \"\\u001b[2Jgone\\u000a\"}, no EXIF "
                  "data\n");
    SRun json = Info({"--json", file.Path()});
    EXPECT_NE(json.out.find("\"resolution\":null,\"resolutionUnit\":9,"), std::string::npos);
}

// A file that cannot be read is named on standard error with the reason;
// the others are still reported, and the exit status says one failed.
TEST(InfoCommand, FailuresAreNamedAndTheOtherFilesStillReported) {
    CTempFile good(GreyFile(), "good.qvx");
    CTempFile cut(ByteWriter(GreyFile()).Prefix(60), "cut.qvx");
    // Eighty equal bytes: refused for their content, so the code is ERR_BAD_FILE and not the
    // ERR_READ of the cut file.
    CTempFile foreign(std::vector<uint8_t>(80, 'P'), "foreign.qvx");
    CTempFile bad(Header(2, 0).Data(), "version2.qvx");
    // Shares the code of the version 2 file but not its message: this header is accepted, and the
    // block after it is what makes the file "damaged or unsupported".
    CTempFile wrongFirst(Header(4, 0).Append(FillerBlock(1, 60)).Data(), "wrongfirst.qvx");
    const std::string missing = TestDirectory() + "/missing.qvx";
    // One character over the limit of 512. No such file exists, yet the reason given is the
    // length, so the name is checked before an open can fail.
    const std::string longName = std::string(513, 'a');
    // The failure lines on standard error must be the same in both modes; JSON mode adds error
    // records to standard output but does not replace them.
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        std::vector<std::string> args = {cut.Path(), good.Path(),       missing, foreign.Path(),
                                         bad.Path(), wrongFirst.Path(), longName};
        if (json) {
            args.insert(args.begin(), "--json");
        }
        SRun run = Info(args);
        EXPECT_EQ(run.status, 1);
        // The array's brackets and seven records, or one line.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), json ? 9 : 1) << run.out;
        EXPECT_NE(run.out.find(good.Path()), std::string::npos);
        // The lines follow the argument order, and the good file, second in the list, has none.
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
    // In order: no arguments, an option without a file, a misspelt option before a valid file, and
    // an unknown option after one.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"--json"}, {"--jsn", good.Path()}, {good.Path(), "-x"}}) {
        SRun run = Info(args);
        EXPECT_EQ(run.status, 2);
        // Two of the cases name a readable file, so empty output shows that the arguments are
        // checked as a whole before any file is reported.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("(see 'qvx info --help')"), std::string::npos);
    }
    SRun run = Info({"--", "-named-like-an-option.qvx"});
    // Status 1 instead of 2 is the proof: the name was tried as a file and not rejected as an
    // option.
    EXPECT_EQ(run.status, 1) << "after --, a file name";
    EXPECT_EQ(
        run.err,
        "-named-like-an-option.qvx: cannot open: No such file or directory (ERR_OPEN_READ)\n");
}

// A path that is not a regular file is refused at once, with the reason.
TEST(InfoCommand, APathThatIsNoFileSaysWhy) {
    CTempDir dir;
    const std::string fifo = dir.File("pipe");
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a command that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.Path().string();
    SRun run = Info({folder, fifo});
    EXPECT_EQ(run.status, 1);
    // The folder's reason is the system's own error text, while the pipe's is the command's
    // wording.
    EXPECT_EQ(run.err, folder + ": cannot open: Is a directory (ERR_OPEN_READ)\n" + fifo +
                           ": cannot open: not a regular file (ERR_OPEN_READ)\n");
}

TEST(ErrorText, EveryCodeHasItsNameAndItsOwnReason) {
    const int codes[] = {GWQVX_OK,
                         GWQVX_ERR_CANCELLED,
                         GWQVX_ERR_BAD_PARAMETER,
                         GWQVX_ERR_OUT_OF_MEMORY,
                         GWQVX_ERR_OPEN_WRITE,
                         GWQVX_ERR_OPEN_READ,
                         GWQVX_ERR_READ,
                         GWQVX_ERR_WRITE,
                         GWQVX_ERR_DELETE,
                         GWQVX_ERR_SEEK,
                         GWQVX_ERR_BAD_FILE,
                         GWQVX_ERR_DECLINED,
                         GWQVX_ERR_NOT_SUPPORTED,
                         GWQVX_ERR_LIMIT,
                         GWQVX_ERR_ENCODED};
    // A set drops duplicates, so two codes sharing a reason would leave it smaller than the list
    // of codes.
    std::set<std::string> reasons;
    for (int code : codes) {
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test.
        EXPECT_EQ(ErrorName(code).rfind(code == GWQVX_OK ? "OK" : "ERR_", 0), 0u);
        // An unlisted code falls back to "ERR_" and its number, as 999 does below; a listed code
        // giving that form would have no name of its own.
        EXPECT_NE(ErrorName(code), "ERR_" + std::to_string(code)) << code;
        reasons.insert(ErrorReason(code));
    }
    EXPECT_EQ(reasons.size(), std::size(codes));
    EXPECT_EQ(ErrorName(GWQVX_ERR_SEEK), "ERR_SEEK");
    EXPECT_EQ(ErrorName(999), "ERR_999");
    EXPECT_EQ(ErrorReason(999), "unknown error 999");
}

} // namespace
