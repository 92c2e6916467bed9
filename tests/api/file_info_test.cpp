// GetQVXFileInfo on real files: the image attributes reported, what is left
// after a failure, the path's 512-character cut, and no state kept between
// calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "export_run.h"
#include "gwqvx/gwqvx.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

SAttributesFields Attributes(int32_t width, int32_t height, uint16_t bitDepth) {
    SAttributesFields fields;
    fields.width = width;
    fields.height = height;
    fields.bitDepth = bitDepth;
    return fields;
}

TEST(FileInfo, ReportsTheImageAttributes) {
    // The last case pairs a negative width with the largest signed 32-bit height. The file holds
    // no pixels, just a creator block, and the call neither refuses nor clamps such sizes.
    const SAttributesFields cases[] = {
        Attributes(4, 3, 24),           Attributes(1, 1, 1),
        Attributes(640, 480, 8),        Attributes(30000, 2, 4),
        Attributes(-5, 0x7FFFFFFF, 32), // reported as stored
    };
    for (const SAttributesFields& fields : cases) {
        SCOPED_TRACE(::testing::Message()
                     << fields.width << " x " << fields.height << " x " << fields.bitDepth);
        CLeakCheck leaks;
        CTempFile file(QvxFile({CreatorBlock({CreatorText(0, "me")})}, fields).Data());
        SFileInfo info = FileInfo(file.Path());
        EXPECT_EQ(info.result, 0);
        EXPECT_EQ(info.width, fields.width);
        EXPECT_EQ(info.height, fields.height);
        EXPECT_EQ(info.bitDepth, fields.bitDepth);
        // FileInfo presets the flag to 0xFF and the handle to 1, so these zeros were written by
        // the export. With no EXIF handle there is nothing to release.
        EXPECT_EQ(info.exifPresent, 0);
        EXPECT_EQ(info.exif, 0u);
    }
}

// A failure after the image attributes leaves them reported; one before
// leaves zeros.
TEST(FileInfo, AFailedReadReportsWhatWasReadBeforeIt) {
    SAttributesFields wide = Attributes(321, 123, 8);
    SAttributesFields badCompression = wide;
    // Keeps the size 321 x 123, so the zeros expected below mean that attributes with a refused
    // compression code are not reported at all, although the file does store a size.
    badCompression.compression = 3;
    // The cuts are measured from the file's layout. QvxFile({}, wide) ends where the first block
    // would start, so 14 bytes more stop inside the creator block, after the attributes; a prefix
    // of 70 stops before the attributes are complete.
    struct SCase {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t width;
        int32_t height;
        uint16_t bitDepth;
    } cases[] = {
        {"a wrong block magic after the attributes",
         QvxFile({ByteWriter().Text("~BX").U8(0).U16(1).U32(0)}, wide).Data(), 321, 123, 8},
        {"a creator block cut short",
         QvxFile({CreatorBlock({CreatorText(0, "me")})}, wide)
             .Prefix(QvxFile({}, wide).Size() + 14),
         321, 123, 8},
        {"a compression code the reader does not know", QvxFile({}, badCompression).Data(), 0, 0,
         0},
        {"the attributes chunk cut short", QvxFile({}, wide).Prefix(70), 0, 0, 0},
        {"not a QVX file", std::vector<uint8_t>(100, 'x'), 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CTempFile file(c.bytes);
        SFileInfo info = FileInfo(file.Path());
        EXPECT_EQ(info.result, 1);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.bitDepth, c.bitDepth);
        // The handle is 0 after each failure, wherever the read stopped, so the caller has nothing
        // to release.
        EXPECT_EQ(info.exif, 0u);
    }
}

// Writes to a path the caller chooses, which the length tests need; CTempFile is given just the
// bytes.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A path of exactly `length` characters naming a file in a directory of the
// test's own: "./" repeated as needed, then `tail` after an 'n' when one
// more character is needed.
std::string PathOfLength(const std::string& directory, size_t length, const std::string& tail) {
    // Each "./" adds two characters without leaving the directory, and keeps every path component
    // short. With a tail of 7 and a length of 512 the loop runs while the path has at most 503
    // characters. It ends at 505, which needs no 'n', or at 504, which needs one. The directory,
    // its slash and the tail must fit in `length`, or the unsigned subtraction below wraps round.
    std::string path = directory + "/";
    while (path.size() + tail.size() + 2 <= length) {
        path += "./";
    }
    path += std::string(length - path.size() - tail.size(), 'n');
    return path + tail;
}

TEST(FileInfo, OnlyTheFirst512CharactersOfThePathCount) {
    const std::string directory = TestDirectory() + "/cut";
    std::filesystem::create_directories(directory);
    SAttributesFields fields = Attributes(55, 66, 24);
    const std::vector<uint8_t> bytes = QvxFile({}, fields).Data();

    const std::string exact = PathOfLength(directory, 512, "cut.qvx");
    ASSERT_EQ(exact.size(), 512u);
    WriteFile(exact, bytes);
    EXPECT_EQ(FileInfo(exact).result, 0) << "512 characters name the file";
    // Taken whole, this path would go through a regular file as if it were a directory. It has 512
    // + 32 + 60 = 604 characters, and reading it works just because the rest is dropped.
    const std::string longer = exact + "/../this part is never looked at" + std::string(60, 'z');
    ASSERT_GT(longer.size(), 600u);
    SFileInfo info = FileInfo(longer);
    EXPECT_EQ(info.result, 0) << "the file of the first 512 characters is read";
    EXPECT_EQ(info.width, 55);

    // Cut to 512 characters, the name loses its final 'x', and no file of that shorter name was
    // written.
    const std::string overLong = PathOfLength(directory, 513, "cut.qvx");
    WriteFile(overLong, bytes);
    // Shows that the full path does name a file, so the failure below comes from the cut and not
    // from a failed write.
    ASSERT_TRUE(std::filesystem::exists(overLong));
    EXPECT_EQ(FileInfo(overLong).result, 1) << "the 513th character is cut off";
}

TEST(Exports, TwoCallsGiveTheSameResults) {
    // A whole file and one cut to 80 bytes, so that repeated calls are compared on damaged input
    // as well.
    const std::vector<std::vector<uint8_t>> files = {
        QvxFile({CreatorBlock({CreatorText(0, "me")}), PaletteBlock({1, 2, 3})},
                Attributes(7, 9, 8))
            .Data(),
        QvxFile({}, Attributes(7, 9, 8)).Prefix(80),
    };
    for (const std::vector<uint8_t>& bytes : files) {
        CLeakCheck leaks;
        CTempFile file(bytes);
        SExportResults first = RunEveryExport(file.c_str());
        // Compares all four answers, the size, the bit depth and the EXIF flag, so anything the
        // first round left behind that changes one of them shows up here.
        EXPECT_EQ(RunEveryExport(file.c_str()), first);
    }
}

// The file holds no layers, composites or thumbnails: the image exports
// have nothing to hand out, and still read the file.
TEST(Exports, AFileWithoutPicturesGivesNoPictures) {
    CLeakCheck leaks;
    CTempFile file(QvxFile({PaletteBlock({1, 2})}, Attributes(7, 9, 8)).Data());
    // This has already checked that each answer of 1 came with a handle of 0.
    SExportResults r = RunEveryExport(file.c_str());
    EXPECT_EQ(r.image, 1);
    EXPECT_EQ(r.frame, 1);
    EXPECT_EQ(r.thumbnail, 1);
    // The information call succeeds on the same file, so the three answers of 1 above come from
    // the lack of pictures, not from damage.
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.width, 7);
}

} // namespace
