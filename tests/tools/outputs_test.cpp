// What the image commands write, read back by programs we did not write:
// pngcheck and exiv2 from Debian, and Pillow through Debian's Python. The
// EXIF data goes into a PNG once, into a TIFF with its first directory and
// its GPS directory; the resolution keeps the QVX file's unit; a sized
// thumbnail keeps what the picture keeps; a frame keeps its place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <unistd.h>

#include <json/json.h>

#include "support/composite_blocks.h"
#include "support/exif_blob.h"
#include "support/exif_samples.h"
#include "support/extra_blocks.h"
#include "support/image_codecs.h"
#include "support/layer_blocks.h"
#include "support/qvx_blocks.h"
#include "support/temp_dir.h"
#include "support/temp_file.h"
#include "tool_fixture.h"

namespace {

using namespace qvxtest;

// status stays -1 when the program is missing, cannot be started or ends by a signal.
struct SProgramRun {
    int status = -1;
    std::string out; // standard output and error together
};

// Runs `program` with `args` (no argument holds a quote) and captures what
// it prints.
SProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
    SProgramRun run;
    // Checked first because the shell would turn a missing program into a mere exit status of 127.
    if (access(program.c_str(), X_OK) != 0) {
        ADD_FAILURE() << program << " is missing: scripts/install-deps.sh installs it";
        return run;
    }
    // Single quotes keep the shell from touching spaces, dollar signs and line breaks, but an
    // argument cannot hold one itself; kPillowScript therefore has to stick to double quotes.
    std::string command = "'" + program + "'";
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    // popen hands over standard output alone, so 2>&1 joins the error text to it.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, count);
    }
    // pclose waits for the program and returns a wait status, not an exit code, so the code has to
    // be taken out of it, and only after a normal exit.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The search resumes one character after each hit, so overlapping hits count: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

// exiv2's keys and raw values ("Exif.Image.Make" -> "Maker"); a key of
// the standard directories that appears twice is a failure (exiv2 lists
// some keys of maker notes more than once).
std::map<std::string, std::string> Exiv2Tags(const std::string& path) {
    const SProgramRun run = RunProgram(QVX_EXIV2, {"-PEkv", path});
    std::map<std::string, std::string> tags;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        // On a line without a space this and value are both npos: the whole line becomes the key
        // and its value is empty.
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        // Drops warnings as well, since the program's error text is mixed into the output.
        if (key.rfind("Exif.", 0) != 0) {
            continue;
        }
        // Steps over the padding between key and value; spaces inside the value, as in "2 3 0 0",
        // stay.
        const size_t value = line.find_first_not_of(' ', space);
        const bool standard =
            key.rfind("Exif.Image.", 0) == 0 || key.rfind("Exif.Photo.", 0) == 0 ||
            key.rfind("Exif.GPSInfo.", 0) == 0 || key.rfind("Exif.Iop.", 0) == 0 ||
            key.rfind("Exif.Thumbnail.", 0) == 0;
        EXPECT_TRUE(!standard || tags.count(key) == 0) << key << " listed twice in " << path;
        // A maker note key listed again overwrites the earlier value.
        tags[key] = value == std::string::npos ? "" : line.substr(value);
    }
    return tags;
}

// What Pillow reads of an image file, as a JSON object.
const char kPillowScript[] = R"(
import json, sys
from PIL import Image
image = Image.open(sys.argv[1])
exif = image.getexif()
out = {"format": image.format, "size": list(image.size), "frames": getattr(image, "n_frames", 1),
       "dpi": [float(v) for v in image.info["dpi"]] if "dpi" in image.info else None,
       "jfifUnit": image.info.get("jfif_unit"),
       "jfifDensity": list(image.info["jfif_density"]) if "jfif_density" in image.info else None,
       "orientation": exif.get(274), "make": exif.get(271), "description": exif.get(270),
       "latitudeRef": exif.get_ifd(0x8825).get(1)}
if image.format == "TIFF":
    tags = image.tag_v2
    out["unit"] = tags.get(296)
    for name, tag in (("xResolution", 282), ("xPosition", 286), ("yPosition", 287)):
        out[name] = float(tags[tag]) if tag in tags else None
print(json.dumps(out))
)";

// The path is sys.argv[1] because Python puts "-c" itself at place 0. If the script fails, its
// traceback is in run.out, does not parse as JSON, and is shown with the failure.
Json::Value ReadWithPillow(const std::string& path) {
    const SProgramRun run = RunProgram(QVX_PYTHON, {"-c", kPillowScript, path});
    Json::Value value;
    std::istringstream text(run.out);
    std::string problem;
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &value, &problem))
        << run.out;
    return value;
}

// EXIF data with tags of the first directory (one a storage tag that the
// TIFF states for itself), the EXIF directory and the GPS directory.
std::vector<uint8_t> CameraExif() {
    gwqvx::testing::CExifBlob blob(false);
    // The directories are made first because Pointer needs the number of its target. A reader
    // reaches the EXIF and GPS directories only through the tags 0x8769 and 0x8825 of the first
    // one.
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    const int gps = blob.Directory();
    blob.Ascii(ifd0, 0x010E, "from the camera");
    blob.Ascii(ifd0, 0x010F, "Maker");
    blob.Ascii(ifd0, 0x0110, "Model 7");
    blob.Shorts(ifd0, 0x0112, {6});
    // 180 differs from the QVX file's 300, and the description above from the creator's title, so
    // the TIFF test can tell which source won.
    blob.Rationals(ifd0, 0x011A, {{180, 1}});
    blob.Ascii(ifd0, 0x013B, "Ann Painter");
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Pointer(ifd0, 0x8825, gps);
    // Type 7 is TIFF's undefined bytes: the version is four ASCII digits with no closing zero.
    blob.Bytes(photo, 0x9000, 7, {'0', '2', '3', '2'});
    blob.Ascii(photo, 0x9003, "2024:05:06 07:08:09");
    blob.Bytes(gps, 0x0000, 1, {2, 3, 0, 0});
    blob.Ascii(gps, 0x0001, "N");
    blob.Rationals(gps, 0x0002, {{51, 1}, {30, 1}, {0, 1}});
    return blob.Build();
}

// A 6 x 4 stored composite with `exif` (none when empty), a title and the
// resolution given.
std::vector<uint8_t> PictureFile(const std::vector<uint8_t>& exif, double resolution = 300.0,
                                 uint8_t unit = 1) {
    SAttributesFields fields;
    fields.width = 6;
    fields.height = 4;
    fields.resolution = resolution;
    fields.resolutionUnit = unit;
    const ByteWriter composite =
        CompositeBankOf({PatternComposite(CompositeFields(6, 4, 24, 1), 5, false)});
    const ByteWriter creator = CreatorBlock({CreatorText(0, "Title text")});
    // With no EXIF data the extended data block is left out altogether, not written with an empty
    // field.
    if (exif.empty()) {
        return QvxFile({creator, composite}, fields).Data();
    }
    // Another field stands ahead of the EXIF data, so the reader has to step over it and cannot
    // just take the first field.
    return QvxFile({creator, ExtendedDataBlock({ValueField(5), ExifField(exif)}), composite},
                   fields)
        .Data();
}

// Reads the chunk listing that -v prints: the file must pass pngcheck, no duplicate may be
// reported, and eXIf must be listed exactly once, so a missing chunk fails as well as a second
// one.
void ExpectOneExifChunk(const std::string& png) {
    const SProgramRun check = RunProgram(QVX_PNGCHECK, {"-v", png});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out.find("multiple eXIf"), std::string::npos) << check.out;
    EXPECT_EQ(Count(check.out, "chunk eXIf"), 1u) << check.out;
}

TEST(ImageOutputs, PngCarriesOneExifChunkWithEachTagOnce) {
    CTempDir dir;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {{"built", CameraExif()}};
    for (const std::string& name : gwqvx::testing::ExifSampleFileNames()) {
        cases.emplace_back(name, gwqvx::testing::ReadExifSample(name));
    }
    for (const auto& [name, exif] : cases) {
        SCOPED_TRACE(name);
        CTempFile file(PictureFile(exif));
        const std::string png = dir.File("out.png");
        // Each round writes the same name, hence --force.
        const SCommandRun run = RunCommand(Convert, {"--force", file.Path(), png});
        ASSERT_EQ(run.status, 0) << run.err;
        ExpectOneExifChunk(png);
        const std::map<std::string, std::string> tags = Exiv2Tags(png);
        // At least four tags, so a chunk that is present but nearly empty fails; repeated standard
        // tags fail inside Exiv2Tags.
        EXPECT_GT(tags.size(), 3u);
        if (name == "built") {
            EXPECT_EQ(tags.at("Exif.Image.Orientation"), "6");
            EXPECT_EQ(tags.at("Exif.GPSInfo.GPSLatitudeRef"), "N");
        }
    }
}

TEST(ImageOutputs, TiffKeepsTheFirstDirectoryAndTheGpsDirectory) {
    CTempDir dir;
    CTempFile file(PictureFile(CameraExif()));
    const std::string tiff = dir.File("out.tif");
    const SCommandRun run = RunCommand(Convert, {file.Path(), tiff});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<std::string, std::string> tags = Exiv2Tags(tiff);
    EXPECT_EQ(tags.at("Exif.Image.Make"), "Maker");
    EXPECT_EQ(tags.at("Exif.Image.Model"), "Model 7");
    EXPECT_EQ(tags.at("Exif.Image.Orientation"), "6");
    EXPECT_EQ(tags.at("Exif.Image.Artist"), "Ann Painter");
    // The creator's title wins; the TIFF states its own resolution.
    EXPECT_EQ(tags.at("Exif.Image.ImageDescription"), "Title text");
    EXPECT_EQ(tags.at("Exif.Image.XResolution"), "300/1");
    EXPECT_EQ(tags.at("Exif.Photo.DateTimeOriginal"), "2024:05:06 07:08:09");
    EXPECT_EQ(tags.at("Exif.GPSInfo.GPSVersionID"), "2 3 0 0");
    EXPECT_EQ(tags.at("Exif.GPSInfo.GPSLatitudeRef"), "N");
    EXPECT_EQ(tags.at("Exif.GPSInfo.GPSLatitude"), "51/1 30/1 0/1");
    const Json::Value pillow = ReadWithPillow(tiff);
    EXPECT_EQ(pillow["frames"].asInt(), 1);
    EXPECT_EQ(pillow["orientation"].asInt(), 6);
    EXPECT_EQ(pillow["latitudeRef"].asString(), "N");

    // EXIF data of nothing but an orientation.
    gwqvx::testing::CExifBlob turned(true);
    turned.Shorts(turned.Directory(), 0x0112, {8});
    CTempFile only(PictureFile(turned.Build()));
    // This block has no EXIF or GPS directory, so the conversion must cope with a first directory
    // that points nowhere.
    ASSERT_EQ(RunCommand(Convert, {"--force", only.Path(), tiff}).status, 0);
    EXPECT_EQ(ReadWithPillow(tiff)["orientation"].asInt(), 8);

    // The cameras' own blocks: the first directory's tags and the GPS
    // position come through.
    for (const gwqvx::testing::SRealExifSample& sample : gwqvx::testing::kRealExifSamples) {
        SCOPED_TRACE(sample.file);
        CTempFile real(PictureFile(gwqvx::testing::ReadExifSample(sample.file)));
        const SCommandRun written = RunCommand(Convert, {"--force", real.Path(), tiff});
        ASSERT_EQ(written.status, 0) << written.err;
        const std::map<std::string, std::string> read = Exiv2Tags(tiff);
        // An absent tag reads as "(none)", where at() would throw and end the test before the
        // remaining samples ran.
        const auto value = [&](const char* key) {
            return read.count(key) ? read.at(key) : std::string("(none)");
        };
        // A null or zero field in the sample table sets no expectation, so that tag is not
        // compared for this sample.
        if (sample.make) {
            EXPECT_EQ(value("Exif.Image.Make"), sample.make);
        }
        if (sample.model) {
            EXPECT_EQ(value("Exif.Image.Model"), sample.model);
        }
        if (sample.orientation) {
            EXPECT_EQ(value("Exif.Image.Orientation"), std::to_string(sample.orientation));
        }
        if (sample.latitudeRef) {
            EXPECT_EQ(value("Exif.GPSInfo.GPSLatitudeRef"), sample.latitudeRef);
        }
    }
}

TEST(ImageOutputs, ResolutionKeepsTheUnitOfTheFile) {
    struct SCase {
        const char* name;
        double resolution;
        uint8_t unit;
        int jfifUnit;
        int density;
        int tiffUnit; // 2 inch, 3 centimetre
        int pixelsPerMetre;
    };
    // The last column is pixels per metre, as PNG counts: 300 / 0.0254 = 11811.02, 72 / 0.0254 =
    // 2834.65 and 118.11 * 100 = 11811, each rounded. JFIF density is a whole number, so 118.11
    // becomes 118. JFIF numbers inch and centimetre 1 and 2, TIFF 2 and 3.
    const SCase cases[] = {
        {"300 dpi", 300.0, 1, 1, 300, 2, 11811},
        {"72 dpi", 72.0, 1, 1, 72, 2, 2835},
        {"118.11 per centimetre", 118.11, 2, 2, 118, 3, 11811},
    };
    CTempDir dir;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempFile file(PictureFile({}, c.resolution, c.unit));
        const std::string jpeg = dir.File("out.jpg");
        const std::string tiff = dir.File("out.tif");
        const std::string png = dir.File("out.png");
        for (const std::string& out : {jpeg, tiff, png}) {
            const SCommandRun run = RunCommand(Convert, {"--force", file.Path(), out});
            ASSERT_EQ(run.status, 0) << run.err;
        }
        const Json::Value fromJpeg = ReadWithPillow(jpeg);
        EXPECT_EQ(fromJpeg["jfifUnit"].asInt(), c.jfifUnit);
        EXPECT_EQ(fromJpeg["jfifDensity"][0].asInt(), c.density);
        EXPECT_EQ(fromJpeg["jfifDensity"][1].asInt(), c.density);
        // For centimetres the dpi can only be worked out from the rounded density, 118 * 2.54 =
        // 299.72, which is not the file's figure.
        if (c.unit == 1) {
            EXPECT_EQ(fromJpeg["dpi"][0].asDouble(), c.resolution);
        }
        const Json::Value fromTiff = ReadWithPillow(tiff);
        EXPECT_EQ(fromTiff["unit"].asInt(), c.tiffUnit);
        // TIFF stores a ratio of two integers, so a value such as 118.11 need not come back
        // exactly.
        EXPECT_NEAR(fromTiff["xResolution"].asDouble(), c.resolution, 1e-4);
        const SPngFile read = ReadPngBytes(dir.Read("out.png"));
        EXPECT_EQ(read.physX, uint32_t(c.pixelsPerMetre));
    }
}

// --size makes a picture smaller: it keeps the EXIF data and resolution as
// convert does, whether the stored thumbnail or the picture is chosen.
TEST(ImageOutputs, SizedThumbnailKeepsExifAndResolution) {
    CTempDir dir;
    SAttributesFields fields;
    fields.width = 6;
    fields.height = 4;
    fields.resolution = 300.0;
    const SStoredComposite full = PatternComposite(CompositeFields(6, 4, 24, 1), 5, false);
    const SStoredComposite thumbnail =
        PatternComposite(CompositeFields(3, 2, 24, 1, kStoredThumbnail), 6, false);
    CTempFile file(QvxFile({ExtendedDataBlock({ValueField(5), ExifField(CameraExif())}),
                            CompositeBankOf({full, thumbnail})},
                           fields)
                       .Data());
    // 2 is below the 3 x 2 thumbnail, 3 is its exact width, and 5 lies between it and the 6 x 4
    // picture, more than the thumbnail has to give.
    for (const char* size : {"2", "3", "5"}) {
        SCOPED_TRACE(size);
        const std::string png = dir.File("thumb.png");
        const std::string jpeg = dir.File("thumb.jpg");
        for (const std::string& out : {png, jpeg}) {
            const SCommandRun run =
                RunCommand(Thumbnail, {"--force", "--size", size, file.Path(), out});
            ASSERT_EQ(run.status, 0) << run.err;
        }
        ExpectOneExifChunk(png);
        // 300 dpi, as in a plain conversion: having fewer pixels does not lower the stated
        // resolution.
        EXPECT_EQ(ReadPngBytes(dir.Read("thumb.png")).physX, 11811u);
        const Json::Value read = ReadWithPillow(jpeg);
        EXPECT_EQ(read["dpi"][0].asDouble(), 300.0);
        EXPECT_EQ(read["orientation"].asInt(), 6);
    }
}

// The frame's layer lies at (3, 2) of the canvas: PNG counts in pixels,
// TIFF in resolution units.
TEST(ImageOutputs, FrameKeepsTheLayersPlace) {
    CTempDir dir;
    SLayerFields below;
    below.imageRect = {0, 0, 10, 8};
    below.savedRect = {0, 0, 10, 8};
    below.channels = {{0, 1, Rows(10, 8, 1)}, {0, 2, Rows(10, 8, 2)}, {0, 3, Rows(10, 8, 3)}};
    SLayerFields top;
    // imageRect is the place on the canvas, savedRect the same area counted from the layer's own
    // corner. 7 - 3 by 5 - 2 makes 4 x 3, which the rows given to each channel have to match.
    top.imageRect = {3, 2, 7, 5};
    top.savedRect = {0, 0, 4, 3};
    top.channels = {{0, 1, Rows(4, 3, 9)}, {0, 2, Rows(4, 3, 8)}, {0, 3, Rows(4, 3, 7)}};
    SAttributesFields fields = LayeredAttributes(10, 8, 24, 2);
    // At 100 pixels per inch the offset of 3 and 2 pixels becomes 0.03 and 0.02 inch in the TIFF.
    fields.resolution = 100.0;
    CTempFile file(LayeredFile({below, top}, fields).Data());

    const std::string png = dir.File("frame.png");
    const std::string tiff = dir.File("frame.tif");
    for (const std::string& out : {png, tiff}) {
        // No layer is named on the command line; the 4 x 3 size checked below shows that the top
        // one was written.
        const SCommandRun run = RunCommand(Frame, {file.Path(), out});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const SProgramRun check = RunProgram(QVX_PNGCHECK, {"-v", png});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("chunk oFFs"), std::string::npos) << check.out;
    // 0x25 is 37: 8 bytes of signature, 25 of IHDR and 4 of this chunk's length field come before
    // its type, so the chunk follows IHDR directly. Its 9 bytes are two 4-byte offsets and a unit
    // byte.
    EXPECT_NE(check.out.find("chunk oFFs at offset 0x00025, length 9: 3x2 pixels offset"),
              std::string::npos)
        << check.out;
    const Json::Value read = ReadWithPillow(tiff);
    // The frame has the layer's own width, not the canvas's 10, so the position tags alone tell
    // where it belongs.
    EXPECT_EQ(read["size"][0].asInt(), 4);
    EXPECT_EQ(read["unit"].asInt(), 2);
    EXPECT_NEAR(read["xPosition"].asDouble(), 0.03, 1e-6);
    EXPECT_NEAR(read["yPosition"].asDouble(), 0.02, 1e-6);
}

} // namespace
