// A picture with exactly one creator text keeps it in the PNG, JPEG and
// TIFF files qvx writes, whichever text it is, read back by libpng,
// libjpeg and libtiff (TIFF has places for the title and the program only;
// JPEG keeps each text as a comment segment).
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/layer_model.h"
#include "support/qvx_blocks.h"
#include "support/temp_dir.h"
#include "tool_fixture.h"
#include "tools/qvx/cmd_convert.h"

namespace {

using namespace qvxtest;

// Builds a 3 x 2 one-layer picture around a single creator text, runs the convert command on it
// for three output names that differ only in extension, and compares what the image libraries read
// back. Every case gets its own directory, so an output left by an earlier case cannot satisfy a
// later one. The readers copy the texts into standard containers before closing the library
// objects that own them. Whole containers are compared for PNG and JPEG, so an extra text under
// another key, or a second comment, fails as well.
std::vector<uint8_t> OneTextFile(uint16_t key, const std::string& text) {
    SLayeredPicture picture;
    picture.width = 3;
    picture.height = 2;
    SLayerModel model;
    model.layer.rect = RECT{0, 0, 3, 2};
    model.saved = {0, 0, 3, 2};
    // Three bytes for each of the 3 x 2 pixels make 18.
    model.layer.image = {3, 2, std::vector<uint8_t>(18, 90)};
    for (SBlendRangePair& pair : model.layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    picture.layers = {model};
    return LayeredFileOf(picture, {CreatorBlock({CreatorText(key, text)})}).Data();
}

std::map<std::string, std::string> PngTexts(const std::vector<uint8_t>& png) {
    std::map<std::string, std::string> keyed;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(png.data()), png.size(), "rb");
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    png_init_io(reader, file);
    // Reads only the chunks ahead of the image data, so a text stored after it would not be
    // collected.
    png_read_info(reader, info);
    png_textp texts = nullptr;
    const int count = png_get_text(reader, info, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        keyed[texts[i].key] = texts[i].text;
    }
    png_destroy_read_struct(&reader, &info, nullptr);
    std::fclose(file);
    return keyed;
}

std::vector<std::string> JpegComments(const std::vector<uint8_t>& jpeg) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the decompressor is created, since creation
    // itself may report errors.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    // libjpeg drops comment segments unless told to keep them before the header is read; 0xFFFF
    // exceeds any segment's payload, so none is cut.
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    std::vector<std::string> comments;
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next) {
        // Segment data has no closing zero, so the length must be passed.
        comments.emplace_back(reinterpret_cast<const char*>(marker->data), marker->data_length);
    }
    jpeg_destroy_decompress(&cinfo);
    return comments;
}

std::string TiffText(const std::string& path, uint32_t tag) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tiff, nullptr);
    char* text = nullptr;
    // A failed open was only noted by EXPECT_NE, which does not stop the test, so the handle is
    // checked again; a missing tag also gives an empty string.
    std::string found = tiff && TIFFGetField(tiff, tag, &text) ? text : "";
    if (tiff) {
        TIFFClose(tiff);
    }
    return found;
}

TEST(CreatorText, ASingleTextIsKeptInEachFormat) {
    struct SCase {
        uint16_t key;
        const char* pngKey;
        uint32_t tiffTag; // 0: TIFF has no place for it
    } cases[] = {
        {0, "Title", TIFFTAG_IMAGEDESCRIPTION},
        {3, "Software", TIFFTAG_SOFTWARE},
        {4, "Comment", 0},
        {5, "Description", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pngKey);
        CTempDir dir;
        const std::string text = std::string("only the ") + c.pngKey;
        const std::string input = dir.Write("one.qvx", OneTextFile(c.key, text));
        for (const char* name : {"out.png", "out.jpg", "out.tif"}) {
            const SCommandRun run = RunCommand(Convert, {input, dir.File(name)});
            ASSERT_EQ(run.status, 0) << run.err;
        }
        EXPECT_EQ(PngTexts(dir.Read("out.png")),
                  (std::map<std::string, std::string>{{c.pngKey, text}}));
        // The PNG keyword serves as prefix here: key 0 gives "Title: only the Title".
        EXPECT_EQ(JpegComments(dir.Read("out.jpg")),
                  std::vector<std::string>{std::string(c.pngKey) + ": " + text});
        if (c.tiffTag) {
            EXPECT_EQ(TiffText(dir.File("out.tif"), c.tiffTag), text);
        }
    }
}

} // namespace
