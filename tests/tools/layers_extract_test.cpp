// qvx layers and qvx extract: every field of the records in words and as
// JSON, and layer files that stay inside their folder whatever the layer
// names hold.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/image_codecs.h"
#include "support/layer_model.h"
#include "support/temp_dir.h"
#include "tool_fixture.h"
#include "tools/qvx/cmd_extract.h"
#include "tools/qvx/cmd_layers.h"
#include "tools/qvx/safe_names.h"

namespace {

using namespace qvxtest;

// Builds a layer with three colour planes seeded 40, 80 and 120 and, if asked, a transparency
// plane seeded 200. The extract tests look for these values in the PNG samples. The saved
// rectangle starts at 0, 0, whatever the layer's place on the canvas.
SLayerFields Raster(const std::string& name, SRectFields rect, bool transparency) {
    SLayerFields layer;
    layer.name = name;
    layer.imageRect = rect;
    const uint32_t width = uint32_t(rect.right - rect.left);
    const uint32_t height = uint32_t(rect.bottom - rect.top);
    layer.savedRect = {0, 0, int32_t(width), int32_t(height)};
    for (uint16_t kind = 1; kind <= 3; ++kind) {
        layer.channels.push_back({0, kind, Rows(width, height, uint8_t(40 * kind))});
    }
    if (transparency) {
        layer.channels.push_back({1, 0, Rows(width, height, 200)});
    }
    return layer;
}

// Layers whose names are hostile to file names, terminals and JSON.
std::vector<SLayerFields> HostileLayers() {
    SLayerFields base = Raster("../../escape", {0, 0, 6, 4}, false);
    // This layer sets the fields the others leave at their defaults, and the tests check it field
    // by field as index 1. It starts left of the canvas, so its x is negative, and its 2 x 2 mask
    // covers only part of its 5 x 3 image.
    SLayerFields slash = Raster("/etc/passwd", {-2, 1, 3, 4}, true);
    slash.blendMode = 10;
    slash.opacity = 77;
    slash.flags = 0;
    slash.transparencyProtected = 1;
    slash.linkGroup = 3;
    slash.maskRect = {1, 1, 3, 3};
    slash.savedMaskRect = {0, 0, 2, 2};
    slash.maskDisabled = 1;
    slash.channels.push_back({2, 0, Rows(2, 2, 99)});
    // The length of 15 counts every byte, from the tab and bell through the escape sequence to the
    // lone 0xFF, which is not valid UTF-8.
    SLayerFields control = Raster(std::string("tab\tbell\a\x1b[31m\xff", 15), {1, 1, 5, 3}, true);
    SLayerFields empty = Raster("", {2, 0, 4, 2}, true);
    // It shares its name with the first layer, so only the index in front can keep their files
    // apart.
    SLayerFields repeated = Raster("../../escape", {0, 0, 2, 2}, true);
    return {base, slash, control, empty, repeated};
}

// Writes the five layers on a 6 x 4 canvas at 24 bits and returns the path. The layer count in the
// attributes is taken from the list, so the two cannot disagree.
std::string HostileFile(const CTempDir& dir) {
    const std::vector<SLayerFields> layers = HostileLayers();
    return dir.Write("hostile.qvx",
                     LayeredFile(layers, LayeredAttributes(6, 4, 24, uint16_t(layers.size()), 1))
                         .Take());
}

Json::Value ParseJson(const std::string& text) {
    Json::Value document;
    Json::CharReaderBuilder builder;
    std::string problem;
    std::istringstream stream(text);
    // A function that returns a value cannot use the ASSERT macros, so a failed parse is recorded
    // here and the caller carries on with whatever was parsed.
    EXPECT_TRUE(Json::parseFromStream(builder, stream, &document, &problem)) << problem;
    return document;
}

TEST(LayersCommand, ListsEveryRecordFieldWithNamesEscaped) {
    CTempDir dir;
    const std::string path = HostileFile(dir);
    const SCommandRun run = RunCommand(RunLayers, {path});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    // There are five layers and six slots. The last stays empty only if no further text follows
    // the fifth line.
    std::vector<std::string> line(6);
    for (std::string& text : line) {
        std::getline(lines, text);
    }
    EXPECT_EQ(line[0], "0  \"../../escape\"  raster  normal  opacity 255  shown  image 0,0 6x4");
    EXPECT_EQ(line[1], "1  \"/etc/passwd\"  raster  overlay  opacity 77  hidden  protected  link 3"
                       "  image -2,1 5x3  mask 1,1 2x2 outside-hidden disabled  transparency");
    EXPECT_EQ(line[2], "2  \"tab\\u0009bell\\u0007\\u001b[31m\\u00ff\"  raster  normal  opacity 255"
                       "  shown  image 1,1 4x2  transparency");
    EXPECT_EQ(line[3].substr(0, 5), "3  \"\"");
    EXPECT_EQ(line[5], "");
    // The loop variable is unsigned so that bytes from 0x80 up fail the range check as large
    // values rather than turning negative.
    for (unsigned char c : run.out) {
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    }
}

TEST(LayersCommand, JsonHasAnArrayOfLayersForEachFile) {
    CTempDir dir;
    const std::string path = HostileFile(dir);
    const std::string cut = dir.Write("cut.qvx", std::string("not a QVX file"));
    // One good file and one bad one: the status reports the failure, yet both get an entry, in the
    // order of the arguments.
    const SCommandRun run = RunCommand(RunLayers, {"--json", path, cut});
    EXPECT_EQ(run.status, 1);
    const Json::Value document = ParseJson(run.out);
    ASSERT_EQ(document.size(), 2u);
    const Json::Value& layers = document[0]["layers"];
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[1]["name"].asString(), "/etc/passwd");
    EXPECT_EQ(layers[1]["blend_mode"].asString(), "overlay");
    EXPECT_EQ(layers[1]["opacity"].asInt(), 77);
    EXPECT_FALSE(layers[1]["visible"].asBool());
    EXPECT_TRUE(layers[1]["transparency_protected"].asBool());
    EXPECT_EQ(layers[1]["link_group"].asInt(), 3);
    EXPECT_EQ(layers[1]["image_rect"]["left"].asInt(), -2);
    EXPECT_TRUE(layers[1]["mask"]["disabled"].asBool());
    EXPECT_EQ(layers[1]["mask"]["rect"]["right"].asInt(), 3);
    EXPECT_TRUE(layers[0]["mask"].isNull());
    EXPECT_FALSE(layers[0]["has_transparency"].asBool());
    // JSON text is UTF-8, so the byte 0xFF comes back as the two bytes of U+00FF.
    EXPECT_EQ(layers[2]["name"].asString(), "tab\tbell\a\x1b[31m\xc3\xbf");
    EXPECT_EQ(document[1]["error"]["code"].asInt(), GWQVX_ERR_BAD_FILE);
}

TEST(SafeNames, StayInsideTheFolderAndSortByIndex) {
    // The index is padded to at least three digits, and to more when the count needs them: 20000
    // layers take five, so 1234 becomes 01234 and names still sort in layer order. Separators,
    // spaces, quotes, control bytes and broken UTF-8 each become an underscore, while dots and
    // whole UTF-8 letters stay. An empty name drops the dash too.
    const struct {
        const char* name;
        uint32_t index, count;
        const char* file;
    } cases[] = {
        {"Sky", 7, 12, "007-Sky.png"},
        {"../../x", 0, 2, "000-.._.._x.png"},
        {"/etc/passwd", 1, 2, "001-_etc_passwd.png"},
        {"", 2, 3, "002.png"},
        {"a\tb\nc\x7f\xff", 3, 4, "003-a_b_c__.png"},
        {"\xc3\xa9t\xc3\xa9 d'or", 4, 5, "004-\xc3\xa9t\xc3\xa9_d_or.png"},
        {"x", 1234, 20000, "01234-x.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LayerFileName(c.index, c.count, c.name, ".png"), c.file) << c.name;
    }
    const std::string longName(300, 'n');
    // The sum is "000-", the name cut to 64 bytes, and ".png".
    EXPECT_EQ(LayerFileName(0, 1, longName.c_str(), ".png").size(), 4u + 64 + 4);
}

TEST(ExtractCommand, WritesEveryLayerInsideTheFolderWithLayersJson) {
    CTempDir dir;
    const std::string path = HostileFile(dir);
    const std::string folder = dir.File("out");
    const SCommandRun run = RunCommand(RunExtract, {path, folder});
    ASSERT_EQ(run.status, 0) << run.err;
    // A file written beside the folder instead of in it would show up in this list.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"hostile.qvx", "out"}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives entries in no set order.
    std::sort(names.begin(), names.end());
    // Five layers, one mask and the JSON make seven files. The two layers of the same name differ
    // by their 000 and 004 prefixes.
    EXPECT_EQ(names, (std::vector<std::string>{"000-.._.._escape.png", "001-_etc_passwd.mask.png",
                                               "001-_etc_passwd.png", "002-tab_bell___31m_.png",
                                               "003.png", "004-.._.._escape.png", "layers.json"}));
    const auto read = [&](const std::string& name) {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    };
    const SPngFile slash = ReadPngBytes(read("001-_etc_passwd.png"));
    EXPECT_EQ(slash.width, 5u);
    EXPECT_EQ(slash.height, 3u);
    EXPECT_EQ(slash.Channels(), 4u);
    EXPECT_EQ(slash.Sample(0, 0, 0), 40);
    EXPECT_EQ(slash.Sample(0, 0, 2), 120);
    // The mask is disabled and --apply-mask is not given, so alpha is the plain transparency of
    // 200 and the mask goes to a file of its own.
    EXPECT_EQ(slash.Sample(0, 0, 3), 200);
    const SPngFile mask = ReadPngBytes(read("001-_etc_passwd.mask.png"));
    EXPECT_EQ(mask.Channels(), 1u);
    EXPECT_EQ(mask.Sample(1, 1, 0), 99);
    const std::vector<uint8_t> text = read("layers.json");
    const Json::Value json = ParseJson(std::string(text.begin(), text.end()));
    ASSERT_EQ(json["layers"].size(), 5u);
    EXPECT_EQ(json["layers"][1]["png"].asString(), "001-_etc_passwd.png");
    EXPECT_EQ(json["layers"][1]["x"].asInt(), -2);
    EXPECT_EQ(json["layers"][1]["mask_png"].asString(), "001-_etc_passwd.mask.png");
    EXPECT_EQ(json["layers"][1]["mask_x"].asInt(), 1);
    EXPECT_TRUE(json["layers"][0]["mask_png"].isNull());

    // Nothing is replaced without --force, and nothing at all is written
    // when one file cannot be.
    std::filesystem::remove(folder + "/003.png");
    // Only 003.png is gone, so the refusal comes from the files still there. Its absence
    // afterwards shows that they are checked before any writing starts.
    EXPECT_EQ(RunCommand(RunExtract, {path, folder}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/003.png"));
}

TEST(ExtractCommand, AppliesTheMaskOrTakesChosenLayers) {
    CTempDir dir;
    std::vector<SLayerFields> layers = HostileLayers();
    // The shared layer has its mask disabled; it is switched on here so that --apply-mask has
    // something to apply.
    layers[1].maskDisabled = 0;
    const std::string path = dir.Write(
        "masked.qvx", LayeredFile(layers, LayeredAttributes(6, 4, 24, uint16_t(layers.size()), 1))
                          .Take());
    const std::string folder = dir.File("out");
    const SCommandRun run =
        RunCommand(RunExtract, {"--apply-mask", "--layer", "1", "--layer=3", "--quiet", path, folder});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // Chosen layers keep their index from the file, 001 and 003, rather than being renumbered. No
    // mask file is written, since the mask has gone into the alpha.
    EXPECT_EQ(names, (std::vector<std::string>{"001-_etc_passwd.png", "003.png", "layers.json"}));
    std::ifstream file(folder + "/001-_etc_passwd.png", std::ios::binary);
    const SPngFile png =
        ReadPngBytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
    // Canvas (1, 1) inside the mask: 200 x 99 / 255; (-2, 1) outside it: 0.
    EXPECT_EQ(png.Sample(3, 0, 3), 78);
    // The layer starts at canvas (-2, 1), so column 3 of row 0 is canvas (1, 1), the mask's first
    // pixel, where 77.6 rounds to 78. Column 0 lies outside the mask.
    EXPECT_EQ(png.Sample(0, 0, 3), 0);
    // Index 9 is past the five layers and "x" is no number. Both give the usage status 2, not the
    // 1 of a refusal to overwrite, though the folder already holds files.
    EXPECT_EQ(RunCommand(RunExtract, {"--layer", "9", path, folder}).status, 2);
    EXPECT_EQ(RunCommand(RunExtract, {"--layer", "x", path, folder}).status, 2);
}

} // namespace
