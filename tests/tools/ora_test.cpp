// qvx convert FILE OUT.ora: the archive an OpenRaster reader expects, its
// stack as the file's layers, and layers that plain src-over compositing
// turns into exactly our picture (masks, Dissolve and opacity carried in
// the layers' alpha); a damaged file leaves nothing behind.
#include <gtest/gtest.h>

#include <zip.h>

#include <cmath>
#include <map>

#include "support/composite_blocks.h"
#include "support/image_codecs.h"
#include "support/layer_model.h"
#include "support/temp_dir.h"
#include "tool_fixture.h"
#include "tools/qvx/ora_stack.h"

namespace {

using namespace qvxtest;

// names stands beside the maps because a map sorts its keys, and the format cares which entry
// comes first. If two entries shared a name, both would appear in names while the maps kept the
// later one.
struct SOraFile {
    std::vector<std::string> names; // in archive order
    std::map<std::string, std::vector<uint8_t>> entries;
    std::map<std::string, int32_t> methods; // ZIP_CM_*
};

// Reads every entry with libzip.
SOraFile ReadOra(const std::string& path) {
    SOraFile ora;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(archive, nullptr) << "libzip error " << error;
    // The failure is already recorded; returning here keeps libzip from being called with a null
    // handle. A caller's at() on the empty result then throws, which fails the test too.
    if (!archive) {
        return ora;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        std::vector<uint8_t> bytes(stat.size);
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(entry, bytes.data(), bytes.size()), zip_int64_t(bytes.size()));
        zip_fclose(entry);
        ora.names.push_back(stat.name);
        ora.entries[stat.name] = bytes;
        ora.methods[stat.name] = stat.comp_method;
    }
    zip_close(archive);
    return ora;
}

// The value of attribute `name` in the XML element text `element`.
std::string Attribute(const std::string& element, const std::string& name) {
    // The leading space keeps a short name from matching the tail of a longer one: without it, "y"
    // would also be found in opacity="...".
    const size_t start = element.find(" " + name + "=\"");
    if (start == std::string::npos) {
        return "";
    }
    // The 3 covers the space, the equals sign and the opening quote: for " x=" found at 10, the
    // value starts at 10 + 1 + 3 = 14. The text is returned still escaped, and an absent attribute
    // reads like an empty one.
    const size_t value = start + name.size() + 3;
    return element.substr(value, element.find('"', value) - value);
}

// A text scan, not a parser: it relies on layer elements that close themselves with "/>" and have
// no such pair inside a value. Document order is kept.
std::vector<std::string> LayerElements(const std::string& xml) {
    std::vector<std::string> layers;
    for (size_t at = xml.find("<layer "); at != std::string::npos; at = xml.find("<layer ", at + 1)) {
        layers.push_back(xml.substr(at, xml.find("/>", at) - at));
    }
    return layers;
}

// The bytes derive from the seed, so they are the same on each run. Right and bottom edges are
// exclusive: {-6, 4, 30, 26} gives 36 x 22 pixels.
SLayerModel Layer(RECT rect, uint8_t mode, uint8_t opacity, uint8_t seed, bool transparency) {
    SLayerModel model;
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    model.layer.rect = rect;
    model.layer.mode = mode;
    model.layer.opacity = opacity;
    model.saved = {0, 0, width, height};
    model.layer.image = {width, height, {}};
    for (int32_t i = 0; i < width * height * 3; ++i) {
        // The sum wraps at 256, and i / 7 shifts the pattern every seven bytes: with seed 3, byte
        // 0 is 3 and byte 7 is 3 + 259 + 1 = 263, stored as 7.
        model.layer.image.bytes.push_back(uint8_t(seed + 37 * i + i / 7));
    }
    if (transparency) {
        model.layer.transparency = {width, height, {}};
        for (int32_t i = 0; i < width * height; ++i) {
            model.layer.transparency.bytes.push_back(uint8_t(seed + 29 * i));
        }
    }
    for (SBlendRangePair& pair : model.layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    return model;
}

// Normal layers with all that the tool carries into alpha: a first layer
// whose mask is ignored (it has no transparency), a layer reaching past
// the canvas at partial opacity under a mask, a hidden layer, Dissolve,
// blend ranges of the layer's own pixels, a mask outside which the layer
// shows.
SLayeredPicture NormalStack() {
    SLayeredPicture picture;
    picture.width = 40;
    picture.height = 30;
    picture.code = 2;
    SLayerModel base = Layer(RECT{0, 0, 40, 30}, 0, 255, 3, false);
    base.layer.maskRect = RECT{0, 0, 10, 10};
    base.savedMask = {0, 0, 10, 10};
    // All zeros, so the top left 10 x 10 pixels would differ if the layer's PNG applied this mask
    // and the merged image did not, or the reverse.
    base.layer.mask = {10, 10, std::vector<uint8_t>(100, 0)};
    SLayerModel masked = Layer(RECT{-6, 4, 30, 26}, 0, 190, 70, true);
    masked.layer.maskRect = RECT{2, 8, 22, 30};
    masked.savedMask = {0, 0, 20, 22};
    masked.layer.mask = {20, 22, {}};
    for (int i = 0; i < 20 * 22; ++i) {
        masked.layer.mask.bytes.push_back(uint8_t(i * 13));
    }
    SLayerModel hidden = Layer(RECT{5, 5, 35, 25}, 0, 255, 20, true);
    hidden.layer.flags = 0;
    SLayerModel dissolve = Layer(RECT{12, -3, 41, 28}, 9, 150, 140, true);
    SLayerModel ranged = Layer(RECT{3, 3, 37, 27}, 0, 220, 200, true);
    ranged.blendRangeCount = 5;
    // Only source limits are narrowed, so which pixels fade depends on this layer alone and can be
    // settled in its alpha without knowing what lies beneath.
    ranged.layer.ranges[0].source[0] = 30;
    ranged.layer.ranges[0].source[1] = 80;
    ranged.layer.ranges[0].source[2] = 200;
    ranged.layer.ranges[0].source[3] = 240;
    ranged.layer.ranges[2].source[3] = 160;
    SLayerModel outside = Layer(RECT{0, 15, 40, 30}, 0, 255, 50, true);
    outside.layer.maskRect = RECT{10, 18, 30, 24};
    outside.savedMask = {0, 0, 20, 6};
    outside.layer.mask = {20, 6, std::vector<uint8_t>(120, 60)};
    outside.layer.outsideVisible = 1;
    // Bottom layer first. Tests reach into this list by position (1 is the masked layer, 2 the
    // hidden one), so moving a layer means changing their indices too.
    picture.layers = {base, masked, hidden, dissolve, ranged, outside};
    return picture;
}

struct SConverted {
    SCommandRun run;
    SOraFile ora;
};

// The archive is read even after a failed run, in which case ReadOra adds a failure of its own;
// run.status and run.err hold the cause.
SConverted ConvertToOra(const CTempDir& dir, const SLayeredPicture& picture,
                        std::vector<ByteWriter> before = {}) {
    const std::string input = dir.Write("in.qvx", LayeredFileOf(picture, before).Take());
    SConverted converted;
    converted.run = RunCommand(Convert, {input, dir.File("out.ora")});
    converted.ora = ReadOra(dir.File("out.ora"));
    return converted;
}

TEST(OraConvert, SrcOverOfTheLayersGivesOurPicture) {
    CTempDir dir;
    const SConverted converted = ConvertToOra(dir, NormalStack());
    ASSERT_EQ(converted.run.status, 0) << converted.run.err;
    EXPECT_EQ(converted.run.err, "");
    const SOraFile& ora = converted.ora;
    const SPngFile merged = ReadPngBytes(ora.entries.at("mergedimage.png"));
    ASSERT_EQ(merged.width, 40u);
    // Premultiplied colour lets colour and alpha use one formula and spares a division by alpha
    // where nothing has been drawn.
    std::vector<double> canvas(40 * 30 * 4, 0.0); // premultiplied, 0..1
    std::vector<std::string> layers = LayerElements(std::string(
        ora.entries.at("stack.xml").begin(), ora.entries.at("stack.xml").end()));
    ASSERT_EQ(layers.size(), 6u);
    // The stack lists the top layer first, and src-over has to start from the bottom.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        EXPECT_EQ(Attribute(*layer, "composite-op"), "svg:src-over");
        if (Attribute(*layer, "visibility") != "visible") {
            continue;
        }
        const SPngFile png = ReadPngBytes(ora.entries.at(Attribute(*layer, "src")));
        ASSERT_EQ(png.Channels(), 4u);
        const int left = std::stoi(Attribute(*layer, "x"));
        const int top = std::stoi(Attribute(*layer, "y"));
        const double opacity = std::stod(Attribute(*layer, "opacity"));
        for (uint32_t y = 0; y < png.height; ++y) {
            for (uint32_t x = 0; x < png.width; ++x) {
                const int cx = left + int(x);
                const int cy = top + int(y);
                // Layers may start outside the canvas: the one at x = -6 loses its first six
                // columns here.
                if (cx < 0 || cy < 0 || cx >= 40 || cy >= 30) {
                    continue;
                }
                double* pixel = &canvas[size_t(cy * 40 + cx) * 4];
                // A sample of 128 in a layer of opacity 190 gives 128 / 255 * 190 / 255, about
                // 0.374.
                const double alpha = png.Sample(x, y, 3) / 255.0 * opacity;
                for (int c = 0; c < 3; ++c) {
                    pixel[c] = png.Sample(x, y, uint32_t(c)) / 255.0 * alpha + pixel[c] * (1 - alpha);
                }
                pixel[3] = alpha + pixel[3] * (1 - alpha);
            }
        }
    }
    int largest = 0;
    for (uint32_t y = 0; y < 30; ++y) {
        for (uint32_t x = 0; x < 40; ++x) {
            const double* pixel = &canvas[size_t(y * 40 + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // Adds white where the canvas is not covered. Colour 100 at alpha 0.6 is held as
                // 0.235, and (0.235 + 0.4) * 255 gives 162.
                const int flat = int(std::lround((pixel[c] + (1 - pixel[3])) * 255));
                largest = std::max(largest, std::abs(flat - merged.Colour(x, y)[size_t(c)]));
            }
        }
    }
    // Six layers, each alpha rounded to a byte once more than the
    // flattening rounds it.
    EXPECT_LE(largest, 2);
}

TEST(OraConvert, ArchiveAndStackAreWhatReadersExpect) {
    CTempDir dir;
    SLayeredPicture picture = NormalStack();
    picture.layers[1].layer.mode = 16; // exclusion: written, with a warning
    picture.layers[2].layer.mode = 7;
    std::vector<SLayerFields> fields;
    for (const SLayerModel& model : picture.layers) {
        fields.push_back(FieldsOf(model, 24));
    }
    fields[0].name = "a<b & \"c\"\x01\xE9";
    fields[1].name = "";
    SLayerFields adjustment = fields[0];
    adjustment.name = "levels";
    adjustment.type = 4;
    adjustment.channels.clear();
    adjustment.extension = AdjustmentExtension(7, {CountingChunk(4)});
    // Goes in third, so the hidden layer and those above it move up by one in the file. The layer
    // count passed below is taken after this, as 7.
    fields.insert(fields.begin() + 2, adjustment);
    const std::string input = dir.Write(
        "in.qvx", LayeredFile(fields, LayeredAttributes(40, 30, 24, uint16_t(fields.size()), 2)).Take());
    const SCommandRun run = RunCommand(Convert, {input, dir.File("out.ora")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Warnings count layers from 0 at the bottom and include the adjustment layer; the exit status
    // stays 0 all the same.
    EXPECT_NE(run.err.find("layer 1 \"\": svg:exclusion"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("layer 2 \"levels\": adjustment"), std::string::npos) << run.err;
    const SOraFile ora = ReadOra(dir.File("out.ora"));
    ASSERT_FALSE(ora.names.empty());
    // OpenRaster asks for this entry first and uncompressed, so that a program can recognise the
    // type from bytes at a fixed place near the start.
    EXPECT_EQ(ora.names[0], "mimetype");
    EXPECT_EQ(ora.methods.at("mimetype"), ZIP_CM_STORE);
    const std::vector<uint8_t>& mimetype = ora.entries.at("mimetype");
    EXPECT_EQ(std::string(mimetype.begin(), mimetype.end()), "image/openraster");
    // The merged image is the picture of `qvx convert`, pixel for pixel.
    ASSERT_EQ(RunCommand(Convert, {input, dir.File("picture.png")}).status, 0);
    EXPECT_EQ(ora.entries.at("mergedimage.png"), dir.Read("picture.png"));
    const SPngFile thumbnail = ReadPngBytes(ora.entries.at("Thumbnails/thumbnail.png"));
    EXPECT_EQ(thumbnail.width, 40u);
    const std::string xml(ora.entries.at("stack.xml").begin(), ora.entries.at("stack.xml").end());
    EXPECT_NE(xml.find("<image version=\"0.0.3\" w=\"40\" h=\"30\" xres=\"72\" yres=\"72\">"),
              std::string::npos)
        << xml;
    // With the adjustment layer gone, layers[5 - k] is picture.layers[k]: 5 is the base, 4 the
    // masked layer, 3 the hidden one and 2 Dissolve.
    const std::vector<std::string> layers = LayerElements(xml);
    ASSERT_EQ(layers.size(), 6u); // top first, the adjustment layer left out
    // XML 1.0 cannot hold the control byte 0x01, even escaped, so U+FFFD (EF BF BD) takes its
    // place; 0xE9 is read as U+00E9 and becomes C3 A9 in UTF-8.
    EXPECT_EQ(Attribute(layers[5], "name"), "a&lt;b &amp; &quot;c&quot;\xEF\xBF\xBD\xC3\xA9");
    EXPECT_EQ(Attribute(layers[4], "name"), "");
    EXPECT_EQ(Attribute(layers[4], "x"), "-6");
    EXPECT_EQ(Attribute(layers[4], "y"), "4");
    EXPECT_EQ(Attribute(layers[4], "opacity"), OpacityText(190));
    EXPECT_EQ(Attribute(layers[4], "composite-op"), "svg:exclusion");
    EXPECT_EQ(Attribute(layers[3], "visibility"), "hidden");
    EXPECT_EQ(Attribute(layers[3], "composite-op"), "svg:multiply");
    // The layer's opacity of 150 has already decided which pixels remain, so stating it again
    // would fade them a second time.
    EXPECT_EQ(Attribute(layers[2], "opacity"), "1.000000"); // Dissolve, chosen in the alpha
    for (const std::string& layer : layers) {
        EXPECT_EQ(ora.methods.at(Attribute(layer, "src")), ZIP_CM_STORE);
    }
}

TEST(OraConvert, OpacityReadsBackAsTheSameByte) {
    for (int opacity = 0; opacity <= 255; ++opacity) {
        const double value = std::stod(OpacityText(uint8_t(opacity)));
        // Covers readers that truncate as well as those that round. 190 / 255 is 0.74509804:
        // written as 0.745098 it comes back as 189.99999 and truncates to 189, while 0.745099
        // gives 190.0002, so the text must not fall below the true value.
        EXPECT_EQ(int(value * 255), opacity);
        EXPECT_EQ(int(std::lround(value * 255)), opacity);
    }
}

TEST(OraConvert, DamagedFileFailsAsConvertDoesAndLeavesNothing) {
    CTempDir dir;
    const std::vector<uint8_t> whole = LayeredFileOf(NormalStack()).Take();
    const std::string input =
        dir.Write("cut.qvx", std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() - 40)));
    const SCommandRun png = RunCommand(Convert, {input, dir.File("out.png")});
    const SCommandRun ora = RunCommand(Convert, {input, dir.File("out.ora")});
    // The status is pinned to 1 because the comparison with the PNG run would also pass if both
    // had succeeded.
    EXPECT_EQ(ora.status, 1);
    EXPECT_EQ(ora.status, png.status);
    EXPECT_EQ(ora.err, png.err);
    // The input is the one name left, which rules out a partial archive and a temporary file
    // alike.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"cut.qvx"});
}

TEST(OraConvert, RefusesWhatItCannotWrite) {
    CTempDir dir;
    const std::string input = dir.Write("in.qvx", LayeredFileOf(NormalStack()).Take());
    dir.Write("out.ora", std::string("keep"));
    EXPECT_EQ(RunCommand(Convert, {input, dir.File("out.ora")}).status, 1);
    EXPECT_EQ(dir.Text("out.ora"), "keep");
    // Status 2 marks a command line that cannot be carried out, here an archive sent to standard
    // output or a name pattern; the existing file above gives 1.
    EXPECT_EQ(RunCommand(Convert, {"--format", "ora", input, "-"}).status, 2);
    EXPECT_EQ(RunCommand(Convert, {input, "-o", dir.File("x%s.ora")}).status, 2);
    // The same command passes once --force is added, so the refusal above was due to the existing
    // file and nothing else.
    EXPECT_EQ(RunCommand(Convert, {input, dir.File("out.ora"), "--force"}).status, 0);
    EXPECT_NE(dir.Text("out.ora"), "keep");
}

} // namespace

namespace {

// A file that keeps its composite alone (it announces a layer and stores
// none) gives an .ora with that picture as its one layer.
TEST(OraConvert, AFileOfAStoredCompositeGetsItAsItsLayer) {
    CTempDir dir;
    const std::string input = dir.Write(
        "composite.qvx",
        QvxFile({CompositeBankOf({PatternComposite(CompositeFields(4, 3), 5, false)})}).Take());
    const SCommandRun run = RunCommand(Convert, {input, dir.File("out.ora")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the picture is written as the one layer"), std::string::npos);
    const SOraFile ora = ReadOra(dir.File("out.ora"));
    const std::string xml(ora.entries.at("stack.xml").begin(), ora.entries.at("stack.xml").end());
    const std::vector<std::string> layers = LayerElements(xml);
    ASSERT_EQ(layers.size(), 1u);
    const SPngFile layer = ReadPngBytes(ora.entries.at(Attribute(layers[0], "src")));
    const SPngFile merged = ReadPngBytes(ora.entries.at("mergedimage.png"));
    // The loop below takes its bounds from merged and reads layer at the same places, so the
    // widths have to agree first.
    ASSERT_EQ(layer.width, merged.width);
    for (uint32_t y = 0; y < merged.height; ++y) {
        for (uint32_t x = 0; x < merged.width; ++x) {
            EXPECT_EQ(layer.Colour(x, y), merged.Colour(x, y));
            EXPECT_EQ(layer.Sample(x, y, 3), 255);
        }
    }
}

} // namespace
