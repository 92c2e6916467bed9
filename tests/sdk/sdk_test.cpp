// The C interface: the same pixels as the exports for every item, from a
// path and from memory; the description and the layers as the file holds
// them; failures with their code, text and place; progress and
// cancellation.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "platform/testing.h"
#include "sample_picture.h"
#include "sdk_fixture.h"
#include "support/composite_blocks.h"
#include "support/dib_view.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/layer_blocks.h"
#include "support/layer_model.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;
using namespace sdk_test;

// The first check catches a header and a library of different versions, since the function answers
// from the built library and the macro from the header compiled into this test.
TEST_F(Sdk, TheVersionIsTheHeadersOwn) {
    EXPECT_EQ(gwqvx_version(), uint32_t(GWQVX_VERSION));
    // The major number sits above the low 16 bits of the packed version, so a caller can compare
    // major versions by shifting.
    EXPECT_EQ(GWQVX_VERSION >> 16, GWQVX_VERSION_MAJOR);
}

// Every item in both layouts equals what the exports hand out, read from
// the disk and from memory alike.
TEST_F(Sdk, PixelsEqualTheExportsFromAPathAndFromMemory) {
    const std::vector<uint8_t> bytes = sample::SampleFileBytes();
    CTempFile path(bytes);
    // The three exports run first, from the path, and their bitmaps are the reference for both
    // files opened below. All the handles stay alive until the loop has finished comparing.
    SHandle picture;
    ASSERT_EQ(DecodeQVX(path.c_str(), &picture.handle, nullptr), 0);
    SHandle thumbnail;
    ASSERT_EQ(GetQVXThumbnail(path.c_str(), &thumbnail.handle, nullptr), 0);
    SHandle frame, transparency, alpha;
    ASSERT_EQ(
        DecodeQVXAsFrame(path.c_str(), &frame.handle, &transparency.handle, &alpha.handle, nullptr),
        0);

    // Both files are open at once and are decoded in turn, so neither may depend on being the sole
    // open file. They are declared after the bytes and the path, so they are destroyed before the
    // data they were opened on.
    SFile fromPath, fromMemory;
    ASSERT_EQ(gwqvx_open_path(path.c_str(), nullptr, &fromPath.file, nullptr), GWQVX_OK);
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &fromMemory.file, nullptr),
              GWQVX_OK);
    // Two sources by two formats make four passes over the picture, the thumbnail and the frame.
    // One file serves several decodes in a row, so a decode must leave it fit for the next one.
    for (gwqvx_file* file : {fromPath.file, fromMemory.file}) {
        for (gwqvx_format format : {GWQVX_FORMAT_RGB8, GWQVX_FORMAT_RGBA8}) {
            const bool withAlpha = format == GWQVX_FORMAT_RGBA8;
            SImage image;
            ASSERT_EQ(gwqvx_decode(file, GWQVX_ITEM_PICTURE, format, &image.image), GWQVX_OK);
            EXPECT_EQ(image.image.width, sample::kWidth);
            // New pixels are packed tightly: a row takes the width times 3 or 4 bytes, without the
            // rounding up to 4 bytes that a bitmap's rows have. PixelsOf has to level out that
            // difference before the two can be compared.
            EXPECT_EQ(image.image.stride, size_t(sample::kWidth) * (withAlpha ? 4 : 3));
            EXPECT_EQ(PixelsOf(image.image), PixelsOf(picture.handle, withAlpha));
            SImage small;
            ASSERT_EQ(gwqvx_decode(file, GWQVX_ITEM_THUMBNAIL, format, &small.image), GWQVX_OK);
            EXPECT_EQ(PixelsOf(small.image), PixelsOf(thumbnail.handle, withAlpha));
            SImage top;
            ASSERT_EQ(gwqvx_decode(file, GWQVX_ITEM_FRAME, format, &top.image), GWQVX_OK);
            // The frame takes its alpha from the exported transparency plane, while the picture
            // and the thumbnail above are compared without a plane.
            EXPECT_EQ(PixelsOf(top.image), PixelsOf(frame.handle, withAlpha, transparency.handle));
        }
        SHandle dib;
        // The bitmap form takes no pixel format, so it is checked once per file, outside the loop
        // over formats and without alpha.
        ASSERT_EQ(gwqvx_decode_dib(file, GWQVX_ITEM_PICTURE, &dib.handle, nullptr, nullptr),
                  GWQVX_OK);
        EXPECT_EQ(PixelsOf(dib.handle, false), PixelsOf(picture.handle, false));
    }
}

// A picture of more than 2 MiB of RGBA8 (its buffer is mapped, not taken
// from the heap) comes out as the export gives it, its last pixel too.
TEST_F(Sdk, LargePicturesToo) {
    SLayerFields layer;
    // 1024 x 520 x 4 is 2,129,920 bytes, just over the 2,097,152 of 2 MiB; 512 rows would be
    // exactly 2 MiB. In RGB8 the same picture takes 1,597,440 bytes and stays below it, so the
    // size and the RGBA8 format below belong together.
    layer.imageRect = {0, 0, 1024, 520};
    layer.savedRect = {0, 0, 1024, 520};
    layer.channels = {
        {0, 1, Rows(1024, 520, 11)}, {0, 2, Rows(1024, 520, 22)}, {0, 3, Rows(1024, 520, 33)}};
    CTempFile path(LayeredFile({layer}, LayeredAttributes(1024, 520, 24, 1)).Data());
    SHandle picture;
    ASSERT_EQ(DecodeQVX(path.c_str(), &picture.handle, nullptr), 0);
    SFile file;
    ASSERT_EQ(gwqvx_open_path(path.c_str(), nullptr, &file.file, nullptr), GWQVX_OK);
    SImage image;
    ASSERT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image.image),
              GWQVX_OK);
    EXPECT_EQ(PixelsOf(image.image), PixelsOf(picture.handle, true));
}

// Into the caller's buffer with the caller's stride: the same rows, the
// padding untouched; a buffer too small is refused with the size needed.
TEST_F(Sdk, IntoTheCallersBuffer) {
    const std::vector<uint8_t> bytes = sample::SampleFileBytes();
    SFile file;
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, nullptr),
              GWQVX_OK);
    SImage reference;
    ASSERT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &reference.image),
              GWQVX_OK);
    const size_t row = size_t(sample::kWidth) * 3;
    const size_t stride = row + 7;
    // The last row needs no padding after it, so the smallest buffer is the stride for all rows
    // but the last, plus one bare row. This is exactly that size, which lets the call below with
    // one byte less probe the limit. The 0xEE fill shows any write into the padding.
    std::vector<uint8_t> buffer(stride * (sample::kHeight - 1) + row, 0xEE);
    gwqvx_image image = GWQVX_IMAGE_INIT;
    ASSERT_EQ(gwqvx_decode_into(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, buffer.data(),
                                stride, buffer.size(), &image),
              GWQVX_OK);
    EXPECT_EQ(image.pixels, buffer.data());
    EXPECT_EQ(image.stride, stride);
    // The strides differ, row + 7 against row, so the two are equal only because PixelsOf leaves
    // the padding out.
    EXPECT_EQ(PixelsOf(image), PixelsOf(reference.image));
    EXPECT_EQ(buffer[row], 0xEE) << "the padding after the first row";

    EXPECT_EQ(gwqvx_decode_into(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, buffer.data(),
                                stride, buffer.size() - 1, &image),
              GWQVX_ERR_BUFFER_TOO_SMALL);
    // A refusal still fills in the description: no pixels, but the width, the height and the tight
    // stride. From these a caller can work out a buffer of stride times height and call again.
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, sample::kWidth);
    EXPECT_EQ(image.height, sample::kHeight);
    EXPECT_EQ(image.stride, row);
    // A stride shorter than a row would make rows overlap. The buffer itself is larger than this
    // stride would need, so the refusal can come from the stride alone, and it has the same code
    // as a short buffer.
    EXPECT_EQ(gwqvx_decode_into(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, buffer.data(),
                                row - 1, buffer.size(), &image),
              GWQVX_ERR_BUFFER_TOO_SMALL);
}

// The frame is the top layer, placed where its image rectangle says.
TEST_F(Sdk, TheFrameKnowsWhereItLies) {
    SLayerFields bottom;
    bottom.channels = {{0, 1, Rows(4, 3, 10)}, {0, 2, Rows(4, 3, 20)}, {0, 3, Rows(4, 3, 30)}};
    SLayerFields top;
    // Rectangles are given as left, top, right, bottom with the right and bottom edges outside, so
    // {1, 1, 3, 3} is 2 x 2 pixels at (1, 1). The saved rectangle has the same size but starts at
    // 0, and the channels' rows must match it.
    top.imageRect = {1, 1, 3, 3};
    top.savedRect = {0, 0, 2, 2};
    // The first number of a channel tells colour (0) from transparency (1), and the second picks
    // red, green or blue for a colour. The layers test below adds 2 for a mask.
    top.channels = {{0, 1, Rows(2, 2, 200)},
                    {0, 2, Rows(2, 2, 100)},
                    {0, 3, Rows(2, 2, 50)},
                    {1, 0, Rows(2, 2, 128)}};
    // The writer is kept in a named variable because the open is given a pointer into its data.
    // Declared before the file, it also outlives it.
    const ByteWriter bytes = LayeredFile({bottom, top}, LayeredAttributes(4, 3, 24, 2));
    SFile file;
    ASSERT_EQ(
        gwqvx_open_memory(bytes.Data().data(), bytes.Data().size(), nullptr, &file.file, nullptr),
        GWQVX_OK);
    SImage frame;
    ASSERT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_FRAME, GWQVX_FORMAT_RGBA8, &frame.image),
              GWQVX_OK);
    EXPECT_EQ(frame.image.left, 1);
    EXPECT_EQ(frame.image.top, 1);
    EXPECT_EQ(frame.image.width, 2);
    // Four pixels, each with the top layer's own colour and its transparency of 128 as alpha. The
    // bottom layer's 10, 20, 30 has no part in them: a frame is not blended with what lies under
    // it, nor are its colours multiplied by the alpha.
    EXPECT_EQ(PixelsOf(frame.image), (std::vector<uint8_t>{200, 100, 50, 128, 200, 100, 50, 128,
                                                           200, 100, 50, 128, 200, 100, 50, 128}));
    SImage none;
    // The file has no composite bank and so no thumbnail. That is answered as absent, apart from
    // damage, and the image is left without pixels.
    EXPECT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_THUMBNAIL, GWQVX_FORMAT_RGB8, &none.image),
              GWQVX_ERR_ABSENT);
    EXPECT_EQ(none.image.pixels, nullptr);
}

TEST_F(Sdk, TheDescriptionIsTheFilesOwn) {
    gwqvx::testing::CExifBlob exif(false);
    exif.Ascii(exif.Directory(), 0x010F, "maker");
    // The arguments are width, height, depth, layer count and compression; the 2 at the end must
    // come back as deflate. The single resolution field is answered for both axes below, in the
    // file's own unit and without conversion.
    SAttributesFields attributes = LayeredAttributes(4, 3, 24, 1, 2);
    attributes.resolution = 300;
    attributes.resolutionUnit = 2;
    SLayerFields layer;
    const ByteWriter bytes = LayeredFile(
        {layer}, attributes,
        {CreatorBlock({CreatorText(0, "painter"), CreatorNumber(1, 7), CreatorText(3, "brush"),
                       CreatorText(4, "a comment"), CreatorText(5, "notes"),
                       CreatorNumber(7, 9)}),
         ExtendedDataBlock({ExifField(exif.Build())})});
    SFile file;
    ASSERT_EQ(
        gwqvx_open_memory(bytes.Data().data(), bytes.Data().size(), nullptr, &file.file, nullptr),
        GWQVX_OK);
    gwqvx_info info = GWQVX_INFO_INIT;
    ASSERT_EQ(gwqvx_get_info(file.file, &info), GWQVX_OK);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.depth, 24u);
    EXPECT_EQ(info.x_resolution, 300.0);
    EXPECT_EQ(info.y_resolution, 300.0);
    EXPECT_EQ(info.resolution_unit, GWQVX_UNIT_CENTIMETRE);
    EXPECT_EQ(info.compression, GWQVX_COMPRESSION_DEFLATE);
    EXPECT_EQ(info.colour_model, GWQVX_COLOUR_RGB);
    EXPECT_EQ(info.layer_count, 1u);
    EXPECT_EQ(info.format_version, 4u);
    EXPECT_EQ(info.stores_composite, 0);
    EXPECT_EQ(info.stores_thumbnail, 0);
    EXPECT_EQ(info.exif_present, 1);
    EXPECT_STREQ(info.title, "painter");
    EXPECT_STREQ(info.software, "brush");
    EXPECT_STREQ(info.comment, "a comment");
    EXPECT_STREQ(info.description, "notes");
    EXPECT_EQ(info.creator_number1, 7u);
    EXPECT_EQ(info.creator_number2, 0u);
    EXPECT_EQ(info.creator_number7, 9u);
    HGLOBAL tree = 0;
    ASSERT_EQ(gwqvx_get_exif(file.file, &tree), GWQVX_OK);
    ASSERT_NE(tree, 0u);
    EXPECT_GE(GlobalSize(tree), sizeof(SExifImage));

    SFile sample;
    const std::vector<uint8_t> sampleBytes = sample::SampleFileBytes();
    ASSERT_EQ(
        gwqvx_open_memory(sampleBytes.data(), sampleBytes.size(), nullptr, &sample.file, nullptr),
        GWQVX_OK);
    // The same structure is filled a second time. It still holds the first file's answers, so
    // exif_present going from 1 to 0 shows that old values are overwritten.
    ASSERT_EQ(gwqvx_get_info(sample.file, &info), GWQVX_OK);
    EXPECT_EQ(info.stores_composite, 0); // its bank holds a thumbnail only
    EXPECT_EQ(info.stores_thumbnail, 1);
    EXPECT_EQ(info.exif_present, 0);
    // A file without EXIF data is no failure: the call succeeds and sets the handle to 0. The
    // variable held the first file's tree until now, so the 0 must have been written by this call.
    ASSERT_EQ(gwqvx_get_exif(sample.file, &tree), GWQVX_OK);
    EXPECT_EQ(tree, 0u);
}

// Which stored items the description names follows what the composite
// bank lists, not whether there is a bank.
TEST_F(Sdk, TheStoredItemsAreThoseTheBankLists) {
    const SStoredComposite full = PatternComposite(CompositeFields(4, 3, 24, 1), 11, false);
    const SStoredComposite thumbnail =
        PatternComposite(CompositeFields(2, 2, 24, 1, kStoredThumbnail), 12, false);
    // The last case is the one that matters most: a bank is there but lists nothing, so both flags
    // must be 0. An answer that followed the mere presence of a bank would pass the case with both
    // items and fail here.
    const struct {
        std::vector<SStoredComposite> bank;
        uint8_t composite;
        uint8_t thumbnail;
    } cases[] = {
        {{full}, 1, 0},
        {{thumbnail}, 0, 1},
        {{thumbnail, full}, 1, 1},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank.size());
        const std::vector<uint8_t> bytes = QvxFile({CompositeBankOf(c.bank)}).Data();
        SFile file;
        ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, nullptr),
                  GWQVX_OK);
        gwqvx_info info = GWQVX_INFO_INIT;
        ASSERT_EQ(gwqvx_get_info(file.file, &info), GWQVX_OK);
        EXPECT_EQ(info.stores_composite, c.composite);
        EXPECT_EQ(info.stores_thumbnail, c.thumbnail);
    }
}

// Each layer as its record gives it; a raster layer's pixels with its
// transparency as alpha and its mask apart; no pixels for other layers.
TEST_F(Sdk, LayersAsTheFileDescribesThem) {
    SLayerFields base;
    base.name = "base";
    base.channels = {{0, 1, Rows(4, 3, 1)}, {0, 2, Rows(4, 3, 2)}, {0, 3, Rows(4, 3, 3)}};
    SLayerFields masked;
    masked.name = "masked";
    masked.imageRect = {1, 0, 3, 2};
    masked.savedRect = {0, 0, 2, 2};
    masked.opacity = 128;
    masked.blendMode = 7;
    // Visibility comes from the flags: 0 reads back as hidden, while the base layer, which keeps
    // the fixture's default, reads back as visible.
    masked.flags = 0;
    masked.transparencyProtected = 1;
    masked.linkGroup = 3;
    masked.maskRect = {0, 1, 2, 3};
    masked.savedMaskRect = {0, 0, 2, 2};
    masked.maskOutsideVisible = 1;
    masked.blendRangeCount = 2;
    // Each byte is its index times 6, so a value read back tells which stored byte it came from. A
    // pair takes 8 bytes, 4 for the source and 4 for the destination: destination[0] of pair 0 is
    // byte 4, or 24, and destination[3] of pair 4 is byte 4 * 8 + 7 = 39, or 234.
    for (size_t i = 0; i < masked.blendRanges.size(); ++i) {
        masked.blendRanges[i] = uint8_t(i * 6);
    }
    masked.channels = {{0, 1, Rows(2, 2, 90)},
                       {0, 2, Rows(2, 2, 80)},
                       {0, 3, Rows(2, 2, 70)},
                       {1, 0, Rows(2, 2, 60)},
                       {2, 0, Rows(2, 2, 50)}};
    SLayerFields adjustment;
    adjustment.name = "levels";
    // The layer's type makes it an adjustment layer, and the 3 in its extension is the kind of
    // adjustment. It has no channels, so a request for its pixels must be refused below.
    adjustment.type = 4;
    adjustment.extension = AdjustmentExtension(3, {CountingChunk(12)});
    const ByteWriter bytes =
        LayeredFile({base, masked, adjustment}, LayeredAttributes(4, 3, 24, 3));
    SFile file;
    ASSERT_EQ(
        gwqvx_open_memory(bytes.Data().data(), bytes.Data().size(), nullptr, &file.file, nullptr),
        GWQVX_OK);
    gwqvx_layer layer = GWQVX_LAYER_INIT;
    ASSERT_EQ(gwqvx_get_layer(file.file, 1, &layer), GWQVX_OK);
    EXPECT_STREQ(layer.name, "masked");
    EXPECT_EQ(layer.kind, GWQVX_LAYER_RASTER);
    EXPECT_EQ(layer.blend_mode, 7u);
    EXPECT_EQ(layer.opacity, 128);
    EXPECT_EQ(layer.visible, 0);
    EXPECT_EQ(layer.transparency_protected, 1);
    EXPECT_EQ(layer.link_group, 3);
    EXPECT_EQ(layer.has_transparency, 1);
    EXPECT_EQ(layer.has_mask, 1);
    EXPECT_EQ(layer.image_rect.left, 1);
    EXPECT_EQ(layer.image_rect.right, 3);
    EXPECT_EQ(layer.mask_rect.top, 1);
    EXPECT_EQ(layer.mask_outside_visible, 1);
    EXPECT_EQ(layer.blend_range_count, 2u);
    EXPECT_EQ(layer.blend_ranges[0].source[1], 6);
    EXPECT_EQ(layer.blend_ranges[0].destination[0], 24);
    // Pair 4 is answered although the stored count is 2: the count is passed on as it stands and
    // does not cut the table short.
    EXPECT_EQ(layer.blend_ranges[4].destination[3], 39 * 6);
    EXPECT_EQ(layer.adjustment_type, 0u);
    EXPECT_STREQ(gwqvx_blend_mode_name(layer.blend_mode), "multiply");
    // The structure still describes the masked layer here, so the zeros that follow also show that
    // nothing is carried over from one layer to the next.
    ASSERT_EQ(gwqvx_get_layer(file.file, 0, &layer), GWQVX_OK);
    EXPECT_EQ(layer.has_transparency, 0);
    EXPECT_EQ(layer.visible, 1);
    EXPECT_EQ(layer.mask_outside_visible, 0);
    EXPECT_EQ(layer.blend_range_count, 0u) << "none stored: the layer blends everywhere";
    // With no ranges stored the table is filled with 0, 0, 255, 255 rather than left at zero. A
    // caller can then apply the ranges without a special case for a count of 0.
    for (const auto& range : layer.blend_ranges) {
        EXPECT_EQ(range.source[0], 0);
        EXPECT_EQ(range.source[2], 255);
        EXPECT_EQ(range.destination[3], 255);
    }
    ASSERT_EQ(gwqvx_get_layer(file.file, 2, &layer), GWQVX_OK);
    EXPECT_STREQ(layer.name, "levels");
    EXPECT_EQ(layer.kind, GWQVX_LAYER_ADJUSTMENT);
    EXPECT_EQ(layer.adjustment_type, 3u);
    // A caller's mistake, told apart from a file's fault.
    EXPECT_EQ(gwqvx_get_layer(file.file, 3, &layer), GWQVX_ERR_BAD_PARAMETER);
    // Index 3 is one past the last of three layers. The refusal is kept as the file's last failure
    // although nothing was decoded, and from_file is 0 because the argument was wrong, not the
    // file.
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    ASSERT_EQ(gwqvx_last_failure(file.file, &failure), GWQVX_OK);
    EXPECT_EQ(failure.from_file, 0);
    EXPECT_STREQ(gwqvx_failure_text(&failure), gwqvx_error_text(GWQVX_ERR_BAD_PARAMETER));

    SImage pixels;
    ASSERT_EQ(gwqvx_decode_layer(file.file, 1, GWQVX_FORMAT_RGBA8, &pixels.image), GWQVX_OK);
    EXPECT_EQ(pixels.image.left, 1);
    EXPECT_EQ(pixels.image.width, 2);
    // The layer's pixels come out as stored. Its opacity of 128, its Multiply mode and its mask of
    // 50 are not applied, and the alpha is the transparency channel's 60 alone; a caller that
    // composes layers has to apply the rest itself.
    EXPECT_EQ(PixelsOf(pixels.image), (std::vector<uint8_t>{90, 80, 70, 60, 90, 80, 70, 60, 90, 80,
                                                            70, 60, 90, 80, 70, 60}));
    SImage mask;
    ASSERT_EQ(gwqvx_decode_layer_mask(file.file, 1, &mask.image), GWQVX_OK);
    EXPECT_EQ(mask.image.format, uint32_t(GWQVX_FORMAT_GREY8));
    // The mask lies where its own rectangle says, with its top at 1, while the layer's image
    // starts at row 0. The two images must be placed separately.
    EXPECT_EQ(mask.image.top, 1);
    EXPECT_EQ(mask.image.pixels[0], 50);
    SImage opaque;
    ASSERT_EQ(gwqvx_decode_layer(file.file, 0, GWQVX_FORMAT_RGBA8, &opaque.image), GWQVX_OK);
    // Without a transparency channel the alpha is filled with 255.
    EXPECT_EQ(opaque.image.pixels[3], 255);
    SImage none;
    // Two different refusals: a layer that is not a raster layer has no pixels to give, while a
    // raster layer without a mask lacks just that one item.
    EXPECT_EQ(gwqvx_decode_layer(file.file, 2, GWQVX_FORMAT_RGB8, &none.image),
              GWQVX_ERR_NOT_RASTER);
    EXPECT_EQ(gwqvx_decode_layer_mask(file.file, 0, &none.image), GWQVX_ERR_ABSENT);
}

// A layer of an empty rectangle gives an image of no pixels, not a failure.
TEST_F(Sdk, AnEmptyLayerHasNoPixels) {
    SLayerFields base;
    base.channels = {{0, 1, Rows(4, 3, 1)}, {0, 2, Rows(4, 3, 2)}, {0, 3, Rows(4, 3, 3)}};
    SLayerFields empty;
    // Left equals right, so the width is 0, while the height is still 3 - 1 = 2. The channels are
    // present with rows of no bytes, which keeps this apart from a layer whose channels are
    // missing.
    empty.imageRect = {1, 1, 1, 3};
    empty.savedRect = {0, 0, 0, 2};
    empty.channels = {{0, 1, Rows(0, 2, 9)}, {0, 2, Rows(0, 2, 9)}, {0, 3, Rows(0, 2, 9)}};
    const ByteWriter bytes = LayeredFile({base, empty}, LayeredAttributes(4, 3, 24, 2));
    SFile file;
    ASSERT_EQ(
        gwqvx_open_memory(bytes.Data().data(), bytes.Data().size(), nullptr, &file.file, nullptr),
        GWQVX_OK);
    SImage image;
    const gwqvx_status status = gwqvx_decode_layer(file.file, 1, GWQVX_FORMAT_RGBA8, &image.image);
    ASSERT_EQ(status, GWQVX_OK);
    EXPECT_EQ(image.image.width, 0);
    EXPECT_EQ(image.image.height, 2);
    EXPECT_EQ(image.image.left, 1);
    // Success with null pixels is a valid answer, so a caller must go by the status and the size,
    // not by the pointer, to tell a failure.
    EXPECT_EQ(image.image.pixels, nullptr);
}

// An indexed layer's pixels are the colours of the file's palette.
TEST_F(Sdk, IndexedLayersTakeThePalettesColours) {
    std::vector<uint32_t> palette(256, 0);
    // Entries are 0x00RRGGBB and all the others are black, so 0x12, 0x34, 0x56 can come from entry
    // 2 alone. Red comes first in RGB8: byte 0 is 0x12 and byte 2 is 0x56.
    palette[2] = 0x123456;
    SLayerFields layer;
    // An indexed layer has a single colour channel, numbered 0, instead of the red, green and blue
    // ones numbered 1 to 3.
    layer.channels = {{0, 0, Rows(4, 3, 2)}};
    const ByteWriter bytes =
        LayeredFile({layer}, LayeredAttributes(4, 3, 8, 1), {PaletteBlock(palette)});
    SFile file;
    ASSERT_EQ(
        gwqvx_open_memory(bytes.Data().data(), bytes.Data().size(), nullptr, &file.file, nullptr),
        GWQVX_OK);
    gwqvx_info info = GWQVX_INFO_INIT;
    ASSERT_EQ(gwqvx_get_info(file.file, &info), GWQVX_OK);
    EXPECT_EQ(info.colour_model, GWQVX_COLOUR_INDEXED);
    SImage pixels;
    ASSERT_EQ(gwqvx_decode_layer(file.file, 0, GWQVX_FORMAT_RGB8, &pixels.image), GWQVX_OK);
    EXPECT_EQ(PixelsOf(pixels.image)[0], 0x12);
    EXPECT_EQ(PixelsOf(pixels.image)[2], 0x56);
    // The one layer covers the whole picture and has no transparency, so the composed picture and
    // the frame must both equal the layer's own pixels.
    for (gwqvx_item item : {GWQVX_ITEM_PICTURE, GWQVX_ITEM_FRAME}) {
        SImage whole;
        ASSERT_EQ(gwqvx_decode(file.file, item, GWQVX_FORMAT_RGB8, &whole.image), GWQVX_OK);
        EXPECT_EQ(PixelsOf(whole.image), PixelsOf(pixels.image)) << item;
    }
}

// A failure answers its code, a text for it, and where reading stopped.
TEST_F(Sdk, FailuresSayWhatAndWhere) {
    SFile file;
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    // A failed open leaves no file to ask for its last failure, so the details come back through
    // the open's own parameter.
    EXPECT_EQ(gwqvx_open_path("/nonexistent/picture.qvx", nullptr, &file.file, &failure),
              GWQVX_ERR_OPEN_READ);
    EXPECT_EQ(file.file, nullptr);
    EXPECT_EQ(failure.code, GWQVX_ERR_OPEN_READ);

    const std::vector<uint8_t> text(64, 'x');
    EXPECT_EQ(gwqvx_open_memory(text.data(), text.size(), nullptr, &file.file, &failure),
              GWQVX_ERR_BAD_FILE);
    // No block had been reached, which is told by -1. Reading stopped at byte 36 of 64, so there
    // were bytes enough and the answer is a bad file, not an early end.
    EXPECT_EQ(failure.block, -1);
    EXPECT_EQ(failure.offset, 36);

    // The sample cut inside its layer bank: the description's read skips
    // the bank by its length and finds no block header after it.
    std::vector<uint8_t> bytes = sample::SampleFileBytes();
    bytes.resize(bytes.size() - 100);
    EXPECT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, &failure),
              GWQVX_ERR_READ);
    EXPECT_EQ(failure.block, 3) << "the layer bank";
    // The bank's stored length still counts the 100 bytes cut off, so skipping it lands beyond the
    // end. The offset is the place reading had moved to and may exceed the file's size.
    EXPECT_GT(failure.offset, int64_t(bytes.size()));
    EXPECT_EQ(failure.from_file, 1);

    // Damaged channel data near the end: the description is whole, the
    // picture stops in a channel of the top layer.
    bytes = sample::SampleFileBytes();
    // The 0xFF bytes replace data without changing the length, and the last 100 bytes stay as they
    // were. The open still succeeds because it skips the layer bank, so the damage is met when the
    // picture is decoded.
    std::memset(bytes.data() + bytes.size() - 200, 0xFF, 100);
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, &failure),
              GWQVX_OK);
    SImage image;
    EXPECT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &image.image),
              GWQVX_ERR_READ);
    ASSERT_EQ(gwqvx_last_failure(file.file, &failure), GWQVX_OK);
    EXPECT_EQ(failure.code, GWQVX_ERR_READ);
    // The innermost block is named, the channel (5) and not the layer bank (3) around it. Unlike
    // in the cut file, the place where reading stopped lies within the data.
    EXPECT_EQ(failure.block, 5) << "a channel";
    EXPECT_GT(failure.block_offset, int64_t(bytes.size()) - 2000);
    EXPECT_LE(failure.offset, int64_t(bytes.size()));

    gwqvx_file* none = nullptr;
    EXPECT_EQ(gwqvx_open_path(nullptr, nullptr, &none, nullptr), GWQVX_ERR_BAD_PARAMETER);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(gwqvx_decode(nullptr, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &image.image),
              GWQVX_ERR_BAD_PARAMETER);
    for (int code : {0, 100, 101, 102, 200, 201, 202, 203, 204, 208, 331, 604, 650, 700, 701, 702,
                     703, 704}) {
        EXPECT_NE(gwqvx_error_name(code), nullptr) << code;
        EXPECT_STRNE(gwqvx_error_text(code), "unknown error") << code;
    }
    // An unknown code gets a text too, not null, so the result can be printed without a check.
    EXPECT_STREQ(gwqvx_error_text(12345), "unknown error");
    EXPECT_STREQ(gwqvx_error_text(GWQVX_ERR_READ), "file ends early or is damaged");
    EXPECT_STREQ(gwqvx_error_name(GWQVX_OK), "OK");
    EXPECT_STREQ(gwqvx_error_name(GWQVX_ERR_LIMIT), "ERR_LIMIT");
    EXPECT_STREQ(gwqvx_error_text(GWQVX_ERR_LIMIT),
                 "the picture exceeds the limits set by the caller");
    EXPECT_NE(std::string(gwqvx_error_text(GWQVX_ERR_BAD_PARAMETER)).find("argument"),
              std::string::npos);

    // The same code told apart by where it came from.
    gwqvx_failure told = GWQVX_FAILURE_INIT;
    told.code = GWQVX_ERR_BAD_PARAMETER;
    EXPECT_STREQ(gwqvx_failure_text(&told), gwqvx_error_text(GWQVX_ERR_BAD_PARAMETER));
    // The origin changes the text for a bad parameter: from the caller it is a wrong argument,
    // from the file an unsupported value. A read error, tried next with from_file still 1, keeps
    // its usual text.
    told.from_file = 1;
    EXPECT_STREQ(gwqvx_failure_text(&told), "a value in the file is not supported");
    told.code = GWQVX_ERR_READ;
    EXPECT_STREQ(gwqvx_failure_text(&told), gwqvx_error_text(GWQVX_ERR_READ));
    EXPECT_NE(gwqvx_failure_text(nullptr), nullptr);
}

TEST_F(Sdk, BlendModesByName) {
    // A name's place in this list is the mode's number, so the order must not change; multiply at
    // 7 agrees with the mode set in the layers test.
    const char* const names[] = {"normal",     "darken",     "lighten",  "hue",
                                 "saturation", "colour",     "luminance", "multiply",
                                 "screen",     "dissolve",   "overlay",  "hard light",
                                 "soft light", "difference", "dodge",    "burn",
                                 "exclusion"};
    for (uint32_t mode = 0; mode < std::size(names); ++mode) {
        EXPECT_STREQ(gwqvx_blend_mode_name(mode), names[mode]) << mode;
    }
    // 17 is the first number past the list, and the largest value would show up as -1 in a signed
    // comparison. Unlike the error texts, an unknown mode gives null, which a caller must check
    // before printing.
    EXPECT_EQ(gwqvx_blend_mode_name(17), nullptr);
    EXPECT_EQ(gwqvx_blend_mode_name(0xFFFFFFFFu), nullptr);
}

struct SProgressLog {
    int calls = 0;
    uint32_t lastTotal = 0;
    // The count is raised before it is compared and so starts at 1; -1 never matches and means
    // that the read is not stopped.
    int stopAt = -1;
};

int LogProgress(void* user, uint32_t, uint32_t total) {
    SProgressLog* log = static_cast<SProgressLog*>(user);
    ++log->calls;
    log->lastTotal = total;
    // A result other than 0 asks for the read to stop. With stopAt at 3 the first two calls return
    // 0 and the third returns 1.
    return log->calls == log->stopAt ? 1 : 0;
}

TEST_F(Sdk, ProgressIsReportedAndCanStopTheRead) {
    const std::vector<uint8_t> bytes = sample::SampleFileBytes();
    SProgressLog log;
    gwqvx_options options = GWQVX_OPTIONS_INIT;
    options.progress = LogProgress;
    // The callback is given at the open and is used by the later decodes as well, so the log must
    // live as long as the file. It is declared first and therefore destroyed last.
    options.progress_user = &log;
    SFile file;
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), &options, &file.file, nullptr),
              GWQVX_OK);
    SImage image;
    // This drops the calls the open made, so the counts below are the decode's own. The log is
    // reset in place because the file's options keep pointing at it.
    log = {};
    ASSERT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &image.image),
              GWQVX_OK);
    // More than two calls also makes sure that the stop at the third call, tried next, is really
    // reached. The total is the file's size in bytes.
    EXPECT_GT(log.calls, 2);
    EXPECT_EQ(log.lastTotal, uint32_t(bytes.size()));
    log = {};
    log.stopAt = 3;
    SImage stopped;
    EXPECT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &stopped.image),
              GWQVX_ERR_CANCELLED);
    // A cancelled decode hands out no partial picture.
    EXPECT_EQ(stopped.image.pixels, nullptr);
}

} // namespace
