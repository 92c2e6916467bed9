// qvx's limits on what a file may make it allocate: --limit-pixels and
// --limit-memory on every command that reads files, their defaults
// refusing a few hundred bytes that name a huge canvas before anything
// large is made, the option that raises the limit named in the failure, and
// the values the options take.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <json/json.h>

#include "support/layer_blocks.h"
#include "support/temp_dir.h"
#include "tool_fixture.h"
#include "tools/qvx/cmd_exif.h"
#include "tools/qvx/cmd_extract.h"
#include "tools/qvx/cmd_info.h"
#include "tools/qvx/cmd_layers.h"
#include "tools/qvx/read_limits.h"

namespace {

using namespace qvxtest;

// A 24-bit file of one `width` x `height` layer on a canvas of
// `canvasWidth` x `canvasHeight`, its channels storing `rows` rows of the
// layer's width.
std::vector<uint8_t> OneLayerFile(int32_t canvasWidth, int32_t canvasHeight, int32_t width,
                                  int32_t height, uint32_t rows) {
    SLayerFields layer;
    layer.imageRect = {0, 0, width, height};
    layer.savedRect = {0, 0, width, int32_t(rows)};
    layer.channels = {{0, 1, Rows(uint32_t(width), rows, 10)},
                      {0, 2, Rows(uint32_t(width), rows, 20)},
                      {0, 3, Rows(uint32_t(width), rows, 30)}};
    return LayeredFile({layer}, LayeredAttributes(canvasWidth, canvasHeight, 24, 1)).Data();
}

// The most memory the process has held since the last ResetPeakMemory, in
// bytes.
uint64_t PeakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) {
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    return 0;
}

void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

const std::string kRefused = ": the picture exceeds the limits set by the caller (ERR_LIMIT; ";
const std::string kPixelsHint = "--limit-pixels raises it)\n";
const std::string kMemoryHint = "--limit-memory raises it)\n";

struct SReadCommand {
    const char* name;
    CommandFunction run;
    std::vector<std::string> before; // the arguments before FILE
    bool output;                     // an output file after FILE
};

const SReadCommand kReadCommands[] = {
    {"info", RunInfo, {}, false},
    {"info --json", RunInfo, {"--json"}, false},
    {"exif", RunExif, {}, false},
    {"layers", RunLayers, {}, false},
    {"extract", RunExtract, {}, true},
    {"convert", Convert, {"--force"}, true},
    {"thumbnail", Thumbnail, {"--force"}, true},
    {"frame", Frame, {"--force"}, true},
};

std::vector<std::string> ArgumentsOf(const SReadCommand& command, const std::string& input,
                                     const CTempDir& dir, std::vector<std::string> extra) {
    std::vector<std::string> args = command.before;
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(input);
    if (command.output) {
        args.push_back(dir.File(std::string(command.name) + ".png"));
    }
    return args;
}

// A few hundred bytes naming a 20000 x 20000 canvas: every command refuses
// it at once under the default limits, holding little memory, and names the
// option that would let it through.
TEST(Limits, AHugeCanvasIsRefusedFastByDefault) {
    CTempDir dir;
    const std::vector<uint8_t> bytes = OneLayerFile(20000, 20000, 4, 4, 4);
    ASSERT_LT(bytes.size(), 1000u);
    const std::string path = dir.Write("big.qvx", bytes);
    for (const SReadCommand& command : kReadCommands) {
        SCOPED_TRACE(command.name);
        ResetPeakMemory();
        const uint64_t before = PeakMemory();
        const SCommandRun run = RunCommand(command.run, ArgumentsOf(command, path, dir, {}));
        EXPECT_LT(PeakMemory(), before + (uint64_t(64) << 20));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, path + kRefused + kPixelsHint);
    }
}

// Each limit refuses what exceeds it and lets through what does not, on
// files small enough to decode here; "none" lifts the limit.
TEST(Limits, EachLimitRefusesWhatExceedsItAndIsNamed) {
    CTempDir dir;
    // 300 x 200: 60,000 pixels, about 240 KB in every bitmap of it.
    const std::string canvas = dir.Write("canvas.qvx", OneLayerFile(300, 200, 300, 200, 200));
    // A 400 x 300 layer on a 40 x 30 canvas.
    const std::string layer = dir.Write("layer.qvx", OneLayerFile(40, 30, 400, 300, 300));
    const struct {
        const char* name;
        std::string input;
        std::vector<std::string> limits;
        const char* hint; // nullptr: written
    } cases[] = {
        {"canvas over the pixels", canvas, {"--limit-pixels", "59999"}, "pixels"},
        {"canvas at the pixels", canvas, {"--limit-pixels", "60000"}, nullptr},
        {"pixels none", canvas, {"--limit-pixels=none", "--limit-memory", "0"}, nullptr},
        {"layer over the pixels", layer, {"--limit-pixels", "100000"}, "pixels"},
        {"layer at the pixels", layer, {"--limit-pixels", "120000"}, nullptr},
        {"memory too small", canvas, {"--limit-memory", "64K"}, "memory"},
        {"memory enough", canvas, {"--limit-memory", "64M"}, nullptr},
        {"layer memory too small", layer, {"--limit-memory=100k"}, "memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const SReadCommand& command : kReadCommands) {
            // The picture and the top layer, each decoded; the others
            // refuse in the same places.
            if (std::string(command.name) != "convert" && std::string(command.name) != "frame") {
                continue;
            }
            SCOPED_TRACE(command.name);
            const SCommandRun run =
                RunCommand(command.run, ArgumentsOf(command, c.input, dir, c.limits));
            if (!c.hint) {
                EXPECT_EQ(run.status, 0) << run.err;
                continue;
            }
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, c.input + kRefused +
                                   (std::string(c.hint) == "pixels" ? kPixelsHint : kMemoryHint));
        }
    }
}

// In a batch the refused file is named as other failures are and the
// others are still written; info --json gives the refusal its record.
TEST(Limits, ARefusedFileInABatchAndInJson) {
    CTempDir dir;
    const std::string big = dir.Write("big.qvx", OneLayerFile(20000, 20000, 4, 4, 4));
    const std::string small = dir.Write("small.qvx", OneLayerFile(6, 4, 6, 4, 4));
    const SCommandRun batch =
        RunCommand(Convert, {"-q", "-j2", big, small, "-o", dir.Path().string()});
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.err,
              big + kRefused + kPixelsHint + "qvx convert: 1 of 2 files written, 1 failed\n");
    EXPECT_FALSE(dir.Read("small.png").empty());
    EXPECT_TRUE(dir.Read("big.png").empty());

    const SCommandRun info = RunCommand(RunInfo, {"--json", big, small});
    EXPECT_EQ(info.status, 1);
    std::istringstream in(info.out);
    Json::Value document;
    std::string problem;
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &document, &problem))
        << problem;
    const Json::Value& error = document[0]["error"];
    EXPECT_EQ(error["code"].asInt(), 703);
    EXPECT_EQ(error["name"].asString(), "ERR_LIMIT");
    EXPECT_EQ(error["message"].asString(), "the picture exceeds the limits set by the caller");
    EXPECT_EQ(error["hint"].asString(), "--limit-pixels raises it");
    EXPECT_EQ(document[1]["width"].asInt(), 6);
}

TEST(Limits, OptionValues) {
    const struct {
        const char* text;
        bool memory;
        bool good;
        uint64_t value;
    } cases[] = {
        {"0", false, true, 0},
        {"none", false, true, 0},
        {"268435456", false, true, uint64_t(1) << 28},
        {"none", true, true, 0},
        {"1000", true, true, 1000},
        {"4K", true, true, 4096},
        {"3m", true, true, uint64_t(3) << 20},
        {"4G", true, true, uint64_t(4) << 30},
        {"17179869183G", true, true, uint64_t(17179869183) << 30},
        {"17179869184G", true, false, 0}, // 2^64 bytes
        {"99999999999999999999", false, false, 0},
        {"4K", false, false, 0}, // pixels take no suffix
        {"", true, false, 0},
        {"-1", true, false, 0},
        {"1.5G", true, false, 0},
        {"12X", true, false, 0},
        {"4KB", true, false, 0},
        {"G", true, false, 0},
        {"None", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.memory ? " bytes" : " pixels"));
        uint64_t value = 12345;
        std::string problem;
        EXPECT_EQ(ParseLimit(c.text, c.memory, &value, &problem), c.good);
        if (c.good) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem, "");
        }
    }
}

// A bad value is a usage error of every command, before any file is read.
TEST(Limits, BadValuesAreUsageErrors) {
    CTempDir dir;
    const std::string missing = dir.File("missing.qvx");
    for (const SReadCommand& command : kReadCommands) {
        SCOPED_TRACE(command.name);
        const std::string name =
            std::string(command.name).substr(0, std::string(command.name).find(' '));
        const SCommandRun pixels =
            RunCommand(command.run, ArgumentsOf(command, missing, dir, {"--limit-pixels", "2G"}));
        EXPECT_EQ(pixels.status, 2);
        EXPECT_EQ(pixels.err, "qvx " + name +
                                  ": --limit-pixels takes a number of pixels, or none (see 'qvx " +
                                  name + " --help')\n");
        const SCommandRun memory =
            RunCommand(command.run, ArgumentsOf(command, missing, dir, {"--limit-memory=1.5G"}));
        EXPECT_EQ(memory.status, 2);
        EXPECT_NE(memory.err.find("--limit-memory takes a number of bytes"), std::string::npos);
        const SCommandRun bare =
            RunCommand(command.run, ArgumentsOf(command, missing, dir, {"--limit-memory"}));
        EXPECT_EQ(bare.status, 2);
    }
    // Limits given to one command do not stay for the next.
    const std::string small = dir.Write("small.qvx", OneLayerFile(6, 4, 6, 4, 4));
    EXPECT_EQ(RunCommand(RunInfo, {"--limit-pixels", "1", small}).status, 1);
    EXPECT_EQ(RunCommand(RunInfo, {small}).status, 0);
    EXPECT_EQ(CommandLineLimits().pixels, kDefaultPixelLimit);
    EXPECT_EQ(CommandLineLimits().memory, kDefaultMemoryLimit);
}

} // namespace
