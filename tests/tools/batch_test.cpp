// qvx for work on many files: batches with a damaged file among them,
// standard input and output, the metadata kept in PNG, JPEG and TIFF
// outputs (read back by libpng, libexif and libtiff), thumbnails of a size,
// and the staging files removed when the process is ended by a signal.
#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <libexif/exif-data.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "gwqvx/gwqvx.h"
#include "support/composite_blocks.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/image_codecs.h"
#include "support/layer_model.h"
#include "support/qvx_blocks.h"
#include "support/temp_dir.h"
#include "support/temp_file.h"
#include "tool_fixture.h"
#include "tools/qvx/cmd_convert.h"
#include "tools/qvx/cmd_exif.h"
#include "tools/qvx/cmd_info.h"
#include "tools/qvx/image_command.h"
#include "tools/qvx/staged_file.h"

namespace {

using namespace qvxtest;

// A picture of `width` x `height` in one opaque layer, each pixel grey
// `level(x, y)`.
SLayeredPicture GreyLevels(int32_t width, int32_t height,
                           const std::function<uint8_t(int32_t, int32_t)>& level) {
    SLayeredPicture picture;
    picture.width = width;
    picture.height = height;
    picture.code = 2;
    SLayerModel model;
    model.layer.rect = RECT{0, 0, width, height};
    model.saved = {0, 0, width, height};
    // The pixel bytes start empty and are pushed below in row order, three to a pixel, so the
    // loops must run y outside and x inside.
    model.layer.image = {width, height, {}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                model.layer.image.bytes.push_back(level(x, y));
            }
        }
    }
    for (SBlendRangePair& pair : model.layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    picture.layers = {model};
    return picture;
}

// The tests compare these bytes with what comes out and do not decode them, so four are enough.
const uint8_t kThumbnailJpeg[] = {0xFF, 0xD8, 0xFF, 0xD9};

// EXIF data with tags of the image and of the EXIF directory, and a
// thumbnail in the second image directory.
std::vector<uint8_t> CameraExif() {
    gwqvx::testing::CExifBlob blob(true);
    // The directories and the data block are made first because the pointer and offset tags below
    // refer to them by the numbers returned here.
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    const int ifd1 = blob.Directory();
    const int thumbnail =
        blob.Data(std::vector<uint8_t>(std::begin(kThumbnailJpeg), std::end(kThumbnailJpeg)));
    blob.Ascii(ifd0, 0x010F, "Maker");
    blob.Ascii(ifd0, 0x0132, "2024:05:06 07:08:09");
    blob.Pointer(ifd0, 0x8769, photo);
    // The metadata test finds these values again: the exposure of 1/250 in the TIFF file, the 400
    // in the JPEG file and in the JSON text, the offset and the lens in the JSON text.
    blob.Rationals(photo, 0x829A, {{1, 250}});
    blob.Shorts(photo, 0x8827, {400});
    blob.Bytes(photo, 0x9000, 7, {'0', '2', '3', '2'});
    blob.Ascii(photo, 0x9010, "+02:00");
    blob.Ascii(photo, 0xA434, "Lens 50mm");
    blob.Next(ifd0, ifd1);
    blob.DataOffset(ifd1, 0x0201, thumbnail);
    // The length has to agree with the block that the offset tag above points at, here 4 bytes.
    blob.Longs(ifd1, 0x0202, {sizeof kThumbnailJpeg});
    return blob.Build();
}

std::vector<uint8_t> CameraFile() {
    // The level depends on the column alone: 0, 40, 80 and so on up to 200 in column 5, which is
    // the pixel the pipe test looks at.
    return LayeredFileOf(GreyLevels(6, 4, [](int32_t x, int32_t) { return uint8_t(40 * x); }),
                         {CreatorBlock({CreatorText(0, "A title"), CreatorText(3, "Painter 9")}),
                          ExtendedDataBlock({ExifField(CameraExif())})})
        .Data();
}

// Standard input holds `bytes` for the scope.
class CStandardInput {
public:
    explicit CStandardInput(const std::vector<uint8_t>& bytes)
        : m_buffer(std::string(bytes.begin(), bytes.end())), m_previous(std::cin.rdbuf(&m_buffer)) {
    }
    // The old buffer goes back before m_buffer is destroyed, or std::cin would keep a pointer to a
    // dead object. Setting the buffer also clears the stream's state, so an end of input met in
    // one scope does not carry over into the next.
    ~CStandardInput() { std::cin.rdbuf(m_previous); }

private:
    // Must stay declared before m_previous: members are initialised in this order, and the
    // initialiser of m_previous hands the address of m_buffer to std::cin.
    std::stringbuf m_buffer;
    std::streambuf* m_previous;
};

TEST(Batch, ADamagedFileFailsAndTheOthersAreWrittenInOrder) {
    CTempDir dir;
    const std::vector<uint8_t> good = CameraFile();
    const std::string one = dir.Write("one.qvx", good);
    // Loses its last 40 bytes. It stands between the two good files so that the test shows the
    // work going on after a failure.
    const std::string two = dir.Write("two.qvx", ByteWriter(good).Prefix(good.size() - 40));
    const std::string three = dir.Write("three.qvx", good);
    // The folder has to exist beforehand; the run into "none" further down shows that the command
    // does not make one.
    std::filesystem::create_directory(dir.File("out"));
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(threads);
        // --force is needed for the second round, which finds the outputs of the first in the
        // folder.
        const SCommandRun run =
            RunCommand(Convert, {one, two, three, "-o", dir.File("out"), "-j", threads, "--force"});
        EXPECT_EQ(run.status, 1);
        // The lines follow the order of the arguments even with three threads, where a later file
        // may be finished first. Results go to standard output, the failure and the summary to
        // standard error.
        EXPECT_EQ(run.out, "wrote " + dir.File("out") + "/one.png (6 x 4, RGB PNG)\nwrote " +
                               dir.File("out") + "/three.png (6 x 4, RGB PNG)\n");
        EXPECT_EQ(run.err, two + ": file ends early or is damaged (ERR_READ)\n"
                                 "qvx convert: 2 of 3 files written, 1 failed\n");
    }
    EXPECT_EQ(ReadPngBytes(dir.Read("out/one.png")).width, 6u);
    const SCommandRun noFolder = RunCommand(Convert, {one, "-o", dir.File("none")});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.err, dir.File("none") + ": is not a folder (make it first, or give a name "
                                               "pattern with %s) (ERR_OPEN_WRITE)\n");
    // On a terminal: one progress line, redrawn in place, ended before the
    // summary.
    std::ostringstream out;
    std::ostringstream err;
    // RunConvert is called directly here to pass true as its last argument, which makes it behave
    // as on a terminal.
    EXPECT_EQ(RunConvert({one, three, "-o", dir.File("out"), "--force"}, out, err, true), 0);
    // The carriage return takes the cursor back to the start of the line, and the erase sequence
    // ESC [ K in the next check clears what a longer text left there. What stands between the two
    // fragments is not checked.
    EXPECT_NE(err.str().find("\r2 of 2 files, "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(" MB\x1b[K\nqvx convert: 2 of 2 files written\n"), std::string::npos)
        << err.str();
    // The %s becomes the input's name without folder and extension, so one.qvx gives one-copy.jpg.
    // With --quiet a run that succeeds prints nothing on either stream.
    const SCommandRun pattern =
        RunCommand(Convert, {"--quiet", one, three, "-o", dir.File("%s-copy.jpg")});
    EXPECT_EQ(pattern.status, 0) << pattern.err;
    EXPECT_EQ(pattern.out + pattern.err, "");
    // The complete listing also shows that no staging file stayed behind beside the outputs.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"one-copy.jpg", "one.qvx", "out",
                                                     "three-copy.jpg", "three.qvx", "two.qvx"}));
}

// Decodes on eight threads at once give the files one thread gives.
TEST(Batch, ManyThreadsWriteWhatOneThreadWrites) {
    CTempDir dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 8; ++i) {
        // Width and levels both depend on i, so that outputs swapped between threads would show.
        // The sum may pass 255 and wraps in the cast: for i = 7 the last pixel is 230 + 87 + 119 =
        // 436, stored as 180.
        inputs.push_back(dir.Write("f" + std::to_string(i) + ".qvx",
                                   LayeredFileOf(GreyLevels(40 + i, 30, [i](int32_t x, int32_t y) {
                                       return uint8_t(x * 5 + y * 3 + i * 17);
                                   })).Data()));
    }
    for (const char* threads : {"1", "8"}) {
        std::filesystem::create_directory(dir.File(std::string("j") + threads));
        std::vector<std::string> args = inputs;
        // The empty string keeps the place of the folder, whose name is built at run time and so
        // cannot stand in this list of literals.
        for (const char* arg : {"-o", "", "-j", threads, "--quiet"}) {
            args.push_back(arg);
        }
        // The slot after -o: with eight inputs, -o has index 8 and its value index 9.
        args[inputs.size() + 1] = dir.File(std::string("j") + threads);
        const SCommandRun run = RunCommand(Convert, args);
        // Stops at once, since the comparison below needs the outputs of both runs.
        ASSERT_EQ(run.status, 0) << run.err;
    }
    for (int i = 0; i < 8; ++i) {
        const std::string name = "/f" + std::to_string(i) + ".png";
        // Compares whole files, so the compressed bytes must not depend on the number of threads
        // either. The width check after it makes sure that two empty files do not pass as equal.
        EXPECT_EQ(dir.Read("j8" + name), dir.Read("j1" + name)) << name;
        EXPECT_EQ(ReadPngBytes(dir.Read("j8" + name)).width, uint32_t(40 + i));
    }
}

TEST(Batch, OutputNamesFromAFolderOrAPattern) {
    // Just the last extension is dropped, so pic.v1.qvx keeps its .v1, and the input's folders do
    // not appear in the output name. The next case shows that a slash at the end of the folder is
    // not doubled.
    EXPECT_EQ(OutputNameFor("out", "a/b/pic.v1.qvx", ".png"), "out/pic.v1.png");
    EXPECT_EQ(OutputNameFor("out/", "pic", ".tif"), "out/pic.tif");
    // With a pattern every %s is replaced and the extension argument is not used, as the pattern
    // brings its own. The leading dot of .hidden does not start an extension, or the name would
    // come out empty.
    EXPECT_EQ(OutputNameFor("t/%s_%s.jpg", "/x/.hidden", ".png"), "t/.hidden_.hidden.jpg");
    EXPECT_EQ(OutputNameFor("out", "-", ".png"), "out/stdin.png");
}

TEST(Pipes, StandardInputAndOutput) {
    const std::vector<uint8_t> file = CameraFile();
    CTempFile path(file);
    {
        // Each scope installs a fresh buffer, because the command before has read the last one to
        // its end.
        CStandardInput input(file);
        const SCommandRun run = RunCommand(Convert, {"-", "-"});
        EXPECT_EQ(run.status, 0) << run.err;
        // The picture takes up standard output, and the run leaves standard error empty too.
        EXPECT_EQ(run.err, "");
        const SPngFile png = ReadPngBytes(std::vector<uint8_t>(run.out.begin(), run.out.end()));
        ASSERT_TRUE(png.read);
        EXPECT_EQ(png.width, 6u);
        // Column 5 of CameraFile has level 40 * 5 = 200.
        EXPECT_EQ(png.Colour(5, 0), (std::array<uint8_t, 3>{200, 200, 200}));
    }
    {
        CStandardInput input(file);
        const SCommandRun run = RunCommand(RunInfo, {"--json", "-"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("{\"file\":\"-\",\"width\":6,\"height\":4,"), std::string::npos)
            << run.out;
    }
    {
        // Empty input has its own message, apart from the one for a file that cannot be
        // recognised.
        CStandardInput input({});
        const SCommandRun run = RunCommand(RunInfo, {"-"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "-: nothing on standard input (ERR_BAD_FILE)\n");
    }
    // "-" has no extension to tell the format. The first run above got PNG without asking;
    // --format chooses another.
    const SCommandRun bmp = RunCommand(Convert, {"--format", "bmp", path.Path(), "-"});
    EXPECT_EQ(bmp.status, 0) << bmp.err;
    EXPECT_EQ(bmp.out.substr(0, 2), "BM");
}

// The EXIF data, resolution and creator texts of the QVX file in each
// format, read back by that format's library.
TEST(Metadata, PngJpegAndTiffCarryTheExifDataAndTexts) {
    CTempDir dir;
    const std::string input = dir.Write("camera.qvx", CameraFile());
    for (const char* name : {"out.png", "out.jpg", "out.tif"}) {
        const SCommandRun run = RunCommand(Convert, {input, dir.File(name)});
        // The readers below open all three files, so the test cannot go on without one of them.
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::vector<uint8_t> exif = CameraExif();

    // PNG: eXIf holds the EXIF data without "Exif\0\0"; tEXt the texts.
    const std::vector<uint8_t> png = dir.Read("out.png");
    // fmemopen wants a pointer that is not const, but the "rb" mode does not write through it. The
    // vector must live until the stream is closed.
    std::FILE* file = fmemopen(const_cast<uint8_t*>(png.data()), png.size(), "rb");
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    png_init_io(reader, file);
    png_read_info(reader, info);
    png_bytep exifBytes = nullptr;
    png_uint_32 exifSize = 0;
    // The bytes returned belong to info, so they are compared before png_destroy_read_struct frees
    // them.
    ASSERT_TRUE(png_get_eXIf_1(reader, info, &exifSize, &exifBytes));
    EXPECT_EQ(std::vector<uint8_t>(exifBytes, exifBytes + exifSize),
              std::vector<uint8_t>(exif.begin() + 6, exif.end()));
    png_textp texts = nullptr;
    int count = png_get_text(reader, info, &texts, nullptr);
    // Copies the texts out of libpng's memory and sorts them by key, which leaves the order of the
    // chunks in the file open.
    std::map<std::string, std::string> keyed;
    for (int i = 0; i < count; ++i) {
        keyed[texts[i].key] = texts[i].text;
    }
    EXPECT_EQ(keyed, (std::map<std::string, std::string>{{"Title", "A title"},
                                                         {"Software", "Painter 9"}}));
    png_destroy_read_struct(&reader, &info, nullptr);
    std::fclose(file);

    // JPEG: libexif finds the APP1 segment and its tags.
    ExifData* data = exif_data_new_from_file(dir.File("out.jpg").c_str());
    ASSERT_NE(data, nullptr);
    // The entries belong to data and are valid until exif_data_unref.
    ExifEntry* make = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_MAKE);
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(make->data)), "Maker");
    ExifEntry* iso = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_ISO_SPEED_RATINGS);
    ASSERT_NE(iso, nullptr);
    // libexif keeps the value as raw bytes in the order of the EXIF data, so that order has to be
    // passed in to read the number.
    EXPECT_EQ(exif_get_short(iso->data, exif_data_get_byte_order(data)), 400);
    exif_data_unref(data);

    // TIFF: the resolution, the texts and an EXIF directory.
    TIFF* tiff = TIFFOpen(dir.File("out.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    float resolution = 0;
    uint16_t unit = 0;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution));
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    EXPECT_EQ(unit, RESUNIT_INCH) << "the QVX file's unit";
    EXPECT_EQ(resolution, 72.0f);
    char* text = nullptr;
    // libtiff lends the string and keeps ownership; it must not be freed here, nor used after
    // TIFFClose.
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &text));
    EXPECT_STREQ(text, "A title");
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_MAKE, &text));
    EXPECT_STREQ(text, "Maker");
    uint64_t offset = 0;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_EXIFIFD, &offset));
    // This makes the EXIF directory the current one. The tags of the image directory, such as the
    // resolution and the maker, therefore have to be read before it.
    ASSERT_TRUE(TIFFReadEXIFDirectory(tiff, offset));
    float exposure = 0; // libtiff keeps EXIF rationals as float
    ASSERT_TRUE(TIFFGetField(tiff, EXIFTAG_EXPOSURETIME, &exposure));
    // 1/250 has no exact float form, hence the tolerance.
    EXPECT_NEAR(exposure, 1.0 / 250, 1e-6);
    TIFFClose(tiff);

    // The tags of EXIF 2.31 that the library's tree has no place for.
    const SCommandRun json = RunCommand(RunExif, {"--names", "exiftool", input});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"LensModel\": \"Lens 50mm\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"OffsetTime\": \"+02:00\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"ISO\": 400"), std::string::npos) << json.out;

    // The EXIF thumbnail, as stored.
    const SCommandRun thumbnail = RunCommand(RunExif, {"--thumbnail", dir.File("exif.jpg"), input});
    EXPECT_EQ(thumbnail.status, 0) << thumbnail.err;
    EXPECT_EQ(dir.Read("exif.jpg"),
              std::vector<uint8_t>(std::begin(kThumbnailJpeg), std::end(kThumbnailJpeg)));
}

// A layered file without a stored thumbnail: its picture, made smaller by
// area averaging, the aspect kept; a file:// URI names the file.
TEST(Thumbnail, OfASizeFromThePictureByAreaAveraging) {
    CTempDir dir;
    // The space in the name is there for the URI below, which has to write it as %20.
    const std::string input = dir.Write(
        "stripes file.qvx",
        LayeredFileOf(GreyLevels(8, 4, [](int32_t x, int32_t) { return x % 2 ? 255 : 0; })).Data());
    // Without --size the command wants a stored thumbnail and does not fall back on the picture.
    const SCommandRun plain = RunCommand(Thumbnail, {input, dir.File("plain.png")});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, input + ": stores no thumbnail\n");

    const std::string uri = "file://" + dir.File("stripes%20file.qvx");
    const SCommandRun sized = RunCommand(Thumbnail, {"--size", "4", uri, dir.File("t.png")});
    EXPECT_EQ(sized.status, 0) << sized.err;
    const SPngFile png = ReadPngBytes(dir.Read("t.png"));
    ASSERT_EQ(png.width, 4u);
    ASSERT_EQ(png.height, 2u);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // Halving 8 x 4 to 4 x 2 puts two black and two white pixels under each result: 510 /
            // 4 = 127.5, rounded to 128. Picking single pixels instead of averaging would give 0
            // or 255.
            EXPECT_EQ(png.Colour(x, y), (std::array<uint8_t, 3>{128, 128, 128})) << x << "," << y;
        }
    }
    const SCommandRun large = RunCommand(Thumbnail, {"--size", "64", input, dir.File("l.png")});
    EXPECT_EQ(large.status, 0) << large.err;
    EXPECT_EQ(ReadPngBytes(dir.Read("l.png")).width, 8u) << "never made larger";
}

// A stored thumbnail serves when it is at least as large as asked, made
// smaller to fit; otherwise the stored composite does.
TEST(Thumbnail, OfASizeFromTheStoredThumbnailOrComposite) {
    CTempDir dir;
    const SStoredComposite full = PatternComposite(CompositeFields(6, 4, 24, 1), 11, true);
    const SStoredComposite thumbnail =
        PatternComposite(CompositeFields(4, 1, 24, 2, kStoredThumbnail), 12, true);
    const std::string input =
        dir.Write("stored.qvx", QvxFile({CompositeBankOf({full, thumbnail})}).Data());
    struct SCase {
        const char* size;
        uint32_t width;
        uint32_t height;
    };
    // The thumbnail is 4 x 1, the composite 6 x 4: the shape tells which.
    for (const SCase& c :
         {SCase{"4", 4, 1}, SCase{"3", 3, 1}, SCase{"5", 5, 3}, SCase{"9", 6, 4}}) {
        SCOPED_TRACE(c.size);
        // --force is needed because the cases all write the same t.png.
        const SCommandRun run =
            RunCommand(Thumbnail, {"--force", "--size", c.size, input, dir.File("t.png")});
        EXPECT_EQ(run.status, 0) << run.err;
        const SPngFile png = ReadPngBytes(dir.Read("t.png"));
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
    }
}

// The process ended by SIGTERM while a file is being written leaves no
// part of it.
TEST(Signals, AnInterruptedWriteLeavesNoStagingFile) {
    CTempDir dir;
    const std::string prefix = dir.File(".out.png.part-");
    // The signal has to end a whole process, so the write happens in a child and the parent looks
    // at what is left.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set up before the staging file exists, so that the signal finds the handling in place.
        RemoveStagingFilesOnSignals();
        std::string name;
        int error = 0;
        std::FILE* file = CreateStagingFile(prefix, &name, &error);
        if (!file) {
            // _exit leaves without running the exit handlers and stream flushes inherited from the
            // test program. The codes 3 and 4 tell a file that was not created from a signal that
            // did not end the child.
            _exit(3);
        }
        std::fputs("part", file);
        // Pushes the text out of the stdio buffer, so that a file with content is on disk when the
        // signal comes.
        std::fflush(file);
        kill(getpid(), SIGTERM);
        // Waits in case the signal is not delivered at once; the line after it is reached only if
        // a handler returns.
        pause();
        _exit(4);
    }
    int status = 0;
    // The directory may be listed only after the child has ended, or the check would race with the
    // removal.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must die of the signal itself. A handler that cleaned up and then called exit
    // would fail here, since the caller could not see why the process ended.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

} // namespace
