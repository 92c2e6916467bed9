// qvx on files that store composites, thumbnails, alpha channels and EXIF
// data: the stored thumbnail, composites in an encoded stream through the
// tool's own decoder, the first alpha channel, the EXIF tags as JSON and
// their presence in `qvx info`.
#include <gtest/gtest.h>

#include <sstream>

#include <json/json.h>

#include <png.h>

#include "codecs/stream_decoders.h"
#include "exif/exif.h"
#include "gwqvx/gwqvx.h"
#include "support/composite_blocks.h"
#include "support/dib_view.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/image_codecs.h"
#include "support/layer_blocks.h"
#include "support/qvx_blocks.h"
#include "support/temp_dir.h"
#include "support/temp_file.h"
#include "tool_fixture.h"
#include "tools/qvx/cmd_exif.h"
#include "tools/qvx/cmd_info.h"
#include "tools/qvx/exif_json.h"

namespace {

using namespace qvxtest;

// The file holds a full picture and a thumbnail that differ in size, depth and pattern, so taking
// the wrong one cannot pass. The thumbnail is written as BMP and as PNG, and both are compared
// with the DIB the test support expects for it.
TEST(StoredCommands, ThumbnailWritesTheStoredThumbnail) {
    CTempDir dir;
    const SStoredComposite full = PatternComposite(CompositeFields(6, 4, 24, 1), 11, true);
    const SStoredComposite thumbnail =
        PatternComposite(CompositeFields(3, 2, 8, 2, kStoredThumbnail), 12, true);
    CTempFile file(QvxFile({CompositeBankOf({full, thumbnail})}).Data());
    const std::vector<uint8_t> dib = ExpectedDib(thumbnail);

    const SCommandRun bmp = RunCommand(Thumbnail, {file.Path(), dir.File("thumb.bmp")});
    EXPECT_EQ(bmp.status, 0) << bmp.err;
    const std::vector<uint8_t> bytes = dir.Read("thumb.bmp");
    // Guards the iterator arithmetic of the next line, which steps over the 14 bytes of the BMP
    // file header. What follows them has to be the DIB, byte for byte.
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 14, bytes.end()), dib);

    const SCommandRun png = RunCommand(Thumbnail, {file.Path(), dir.File("thumb.png")});
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "wrote " + dir.File("thumb.png") + " (3 x 2, palette PNG)\n");
    const SPngFile read = ReadPngBytes(dir.Read("thumb.png"));
    EXPECT_FALSE(read.hasPhys) << "a thumbnail does not take the picture's resolution";
    COwnedBlock expected(NewGlobalBlock(dib));
    ExpectSamePixels(read, expected.Get());
}

// Without a decoder the library cannot read these files at all; the tool
// brings its own.
TEST(StoredCommands, ConvertDecodesEncodedCompositesWithTheLibrarysDecoders) {
    CTempDir dir;
    SPngSpec spec;
    spec.width = 5;
    spec.height = 3;
    // 45 samples, three for each of the 5 x 3 pixels. The product wraps at 256, so the last one is
    // 44 * 17 = 748, stored as 236.
    for (uint8_t i = 0; i < 5 * 3 * 3; ++i) {
        spec.samples.push_back(uint8_t(i * 17));
    }
    // JPEG is lossy, so the test does not expect exactly 77 back; it compares the output with the
    // decoder's result for the same stream.
    const std::vector<uint8_t> greys(16 * 16, 77);
    struct SCase {
        const char* name;
        std::vector<uint8_t> stream;
        int colourType;
    };
    // What the command writes is what the decoder makes of the stream.
    const SCase cases[] = {
        {"PNG", EncodePng(spec), PNG_COLOR_TYPE_RGB},
        {"grey JPEG", EncodeJpeg(16, 16, 1, greys), PNG_COLOR_TYPE_GRAY},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored fields say 4 x 3 while the streams hold 5 x 3 and 16 x 16 pixels. The
        // expected picture is taken from the stream, not from these fields.
        const SCompositeFields encoded = CompositeFields(4, 3, 24, kStoredEncoded);
        CTempFile file(
            QvxFile({CompositeBank({encoded}, {EncodedCompositeBlock(c.stream)})}).Data());
        // With null in place of a decoder the library call has to fail. This shows that the
        // success of the command below comes from the decoder the tool supplies.
        HGLOBAL none = 0;
        EXPECT_EQ(DecodeQVX(file.c_str(), &none, nullptr), 1);

        // Both cases write out.png, so the second finds the first one's file in its place.
        const SCommandRun run = RunCommand(Convert, {"--force", file.Path(), dir.File("out.png")});
        EXPECT_EQ(run.status, 0) << run.err;
        const SPngFile png = ReadPngBytes(dir.Read("out.png"));
        EXPECT_EQ(png.colourType, c.colourType);
        const bool isPng =
            StreamEncoding(c.stream.data(), c.stream.size()) == EStreamEncoding::kStreamPng;
        // The stream goes straight to the matching decoder, which gives the expected bitmap
        // without passing through the file format or the command.
        COwnedBlock decoded(isPng ? DecodePngStream(c.stream.data(), c.stream.size())
                                  : DecodeJpegStream(c.stream.data(), c.stream.size()));
        ASSERT_NE(decoded.Get(), HGLOBAL(0));
        ExpectSamePixels(png, decoded.Get());
    }

    // Six bytes that start like a GIF, which is neither of the two encodings decoded above.
    const SCompositeFields encoded = CompositeFields(4, 3, 24, kStoredEncoded);
    CTempFile foreign(
        QvxFile({CompositeBank({encoded}, {EncodedCompositeBlock({'G', 'I', 'F', '8', '9', 'a'})})})
            .Data());
    const SCommandRun run = RunCommand(Convert, {foreign.Path(), dir.File("foreign.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, foreign.Path() +
                           ": the picture is stored encoded and no decoder for it is available "
                           "(ERR_ENCODED)\n");
    // Only the output of the cases above is there: the failed run leaves no foreign.png, not even
    // an empty one.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.png"});
}

// One run writes two images: the picture from the layer and the first of two alpha channels. The
// alpha channels differ in every row, so writing the second one would be noticed.
TEST(StoredCommands, FrameWritesTheFirstAlphaChannelAsAGreyImage) {
    CTempDir dir;
    SLayerFields layer;
    // Channels 1, 2 and 3 are red, green and blue, each with one value throughout, which makes
    // every pixel of the frame (10, 20, 30).
    layer.channels = {{0, 1, Rows(4, 3, 10)}, {0, 2, Rows(4, 3, 20)}, {0, 3, Rows(4, 3, 30)}};
    ChannelRows first;
    // No two pixels are alike: row 0 is 0, 80, 160, 240 and row 2 is 2, 82, 162, 242. Swapped rows
    // or columns cannot go unnoticed, and the largest value still fits a byte.
    for (uint8_t y = 0; y < 3; ++y) {
        first.push_back({uint8_t(y), uint8_t(y + 80), uint8_t(y + 160), uint8_t(y + 240)});
    }
    CTempFile file(QvxFile({LayerBank({layer}, 0),
                            AlphaBank({AlphaChannelBlock("one", Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                                                         {MaskChannel(0, first)}),
                                       AlphaChannelBlock("two", Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                                                         {MaskChannel(0, Rows(4, 3, 9))})})})
                       .Data());
    const SCommandRun run =
        RunCommand(Frame, {file.Path(), dir.File("frame.png"), "--alpha", dir.File("alpha.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote " + dir.File("frame.png") + " (4 x 3, RGB PNG)\nwrote " +
                           dir.File("alpha.png") + " (4 x 3, grey PNG)\n");
    const SPngFile alpha = ReadPngBytes(dir.Read("alpha.png"));
    ASSERT_EQ(alpha.colourType, PNG_COLOR_TYPE_GRAY);
    for (uint32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(alpha.rows[y], first[y]);
    }
    // 72 pixels per inch are 72 / 0.0254 = 2834.6 pixels per metre, rounded to 2835. The alpha
    // image carries a resolution, unlike the thumbnail tested above.
    EXPECT_EQ(alpha.physX, 2835u);
    const SPngFile frame = ReadPngBytes(dir.Read("frame.png"));
    EXPECT_EQ(frame.rows[1],
              (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}));
}

// The first alpha channel of an empty rectangle has no pixels: the frame
// is written, the alpha channel refused with the reason.
TEST(StoredCommands, FrameRefusesAnAlphaChannelOfNoPixels) {
    CTempDir dir;
    SLayerFields layer;
    layer.channels = {{0, 1, Rows(4, 3, 10)}, {0, 2, Rows(4, 3, 20)}, {0, 3, Rows(4, 3, 30)}};
    // The first channel is 0 wide and 3 high and has no rows. The second has pixels, but it must
    // not be taken in place of the first.
    CTempFile file(QvxFile({LayerBank({layer}, 0),
                            AlphaBank({AlphaChannelBlock("empty", Box(0, 0, 0, 3), Box(0, 0, 0, 3),
                                                         {MaskChannel(0, {})}),
                                       AlphaChannelBlock("two", Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                                                         {MaskChannel(0, Rows(4, 3, 9))})})})
                       .Data());
    const SCommandRun run =
        RunCommand(Frame, {file.Path(), dir.File("frame.png"), "--alpha", dir.File("alpha.png")});
    // Refusing the alpha channel fails the whole command: the frame is not reported as written
    // either.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, dir.File("alpha.png") + ": cannot write: the image has no pixels (0 x 3), "
                                               "which PNG cannot hold (ERR_WRITE)\n");
    // The frame and its alpha channel are written together or not at all.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// A small little-endian EXIF block: the maker, an orientation and a resolution in the main
// directory, and the EXIF version in a directory of its own. The builder hands out numbers for
// directories, so the pointer 0x8769 can be set before the directory it names has entries.
std::vector<uint8_t> ExifData() {
    gwqvx::testing::CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    blob.Ascii(ifd0, 0x010F, "Maker");
    blob.Shorts(ifd0, 0x0112, {6});
    blob.Rationals(ifd0, 0x011A, {{300, 1}});
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Bytes(photo, 0x9000, 7, {'0', '2', '3', '2'});
    return blob.Build();
}

// The same tags are looked at in three ways: through the library's tree turned to JSON, through
// the exif command with both naming schemes, and through the info command, which reports only that
// they are there.
TEST(StoredCommands, ExifPrintsTheTagsAsJsonAndInfoReportsThem) {
    CTempFile file(QvxFile({ExtendedDataBlock({ValueField(5), ExifField(ExifData())})}).Data());
    CTempFile plain(QvxFile().Data());
    HGLOBAL tree = 0;
    uint8_t present = 0;
    ASSERT_EQ(GetQVXFileInfo(file.c_str(), nullptr, nullptr, nullptr, &present, &tree), 0);
    // The text is a copy of its own, so the tree can be released before the checks. These searches
    // depend on the writer's spacing, one blank after the colon.
    const std::string json = ExifTreeToJson(tree);
    ReleaseExif(&tree);
    EXPECT_NE(json.find("\"Make\": \"Maker\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"XResolution\": [300, 1]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"ExifVersion\": \"0232\""), std::string::npos) << json;

    // Two files, one without EXIF data: one document, a record for each.
    const SCommandRun exif = RunCommand(RunExif, {file.Path(), plain.Path()});
    // One file without EXIF data is enough for status 1, yet the record of the other file is still
    // printed. The failure appears twice: as a line on the error stream and as an error record in
    // the document.
    EXPECT_EQ(exif.status, 1);
    EXPECT_EQ(exif.err, plain.Path() + ": carries no EXIF data\n");
    Json::Value document;
    Json::CharReaderBuilder builder;
    std::string problem;
    std::istringstream text(exif.out);
    ASSERT_TRUE(Json::parseFromStream(builder, text, &document, &problem)) << problem;
    // Stops the test if a record is missing, before the records are read by position.
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[0]["file"].asString(), file.Path());
    EXPECT_EQ(document[0]["IFD0"]["Make"].asString(), "Maker");
    EXPECT_EQ(document[0]["IFD0"]["Exif"]["ExifVersion"].asString(), "0232");
    EXPECT_EQ(document[1]["error"]["name"].asString(), "ERR_ABSENT");

    // The other naming scheme calls the sub-directory ExifIFD where the default calls it Exif; the
    // tag inside has the same name in both.
    const SCommandRun exiftool = RunCommand(RunExif, {"--names", "exiftool", file.Path()});
    EXPECT_EQ(exiftool.status, 0) << exiftool.err;
    std::istringstream exiftoolText(exiftool.out);
    ASSERT_TRUE(Json::parseFromStream(builder, exiftoolText, &document, &problem)) << problem;
    EXPECT_EQ(document[0]["IFD0"]["ExifIFD"]["ExifVersion"].asString(), "0232");

    const SCommandRun info = RunCommand(RunInfo, {file.Path()});
    EXPECT_EQ(info.status, 0);
    // The text compared has 12 characters with its newline, so this checks that the line ends with
    // it.
    EXPECT_EQ(info.out.substr(info.out.size() - 12), ", EXIF data\n");
    const SCommandRun json1 = RunCommand(RunInfo, {"--json", file.Path()});
    // This JSON is compact, with no blank after the colon, unlike the text searched above.
    EXPECT_NE(json1.out.find("\"exif\":true"), std::string::npos);
}

} // namespace
