/*
 * Builds a list of small named files in memory from one seed. Layered version-4 pictures come
 * first, then files around stored composites, then version-3 pictures, and last two damaged copies
 * of files already in the list. The support builders turn each picture into blocks, whose bytes go
 * into the list under a short name. The damaged copies pick their sources by position, so the
 * order of the entries matters.
 */
#include "support/sample_files.h"

#include "support/composite_blocks.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/qvx_blocks.h"
#include "support/random_picture.h"
#include "support/v3_blocks.h"

namespace qvxtest {

namespace {

std::string DepthName(const SPictureDepth& depth) {
    std::string name;
    for (const char* c = depth.name; *c; ++c) {
        // Spaces become hyphens so that the result can go into a file name: "8 bit" would give
        // "8-bit".
        name += *c == ' ' ? '-' : *c;
    }
    return name;
}

// The blocks that come after a layered picture's bank: a selection, an
// alpha bank of two channels, extended data with EXIF, a stored thumbnail
// and block 11.
ByteWriter Extras(uint32_t seed, uint16_t code, int32_t width, int32_t height) {
    // One plane of the full canvas size serves both the selection and the first alpha channel; the
    // second alpha channel has a 2 by 2 plane from the next seed.
    const ChannelRows plane = PatternRows(uint32_t(width), uint32_t(height), seed);
    ByteWriter extras;
    extras.Append(SelectionBlock(Box(0, 0, width, height), Box(0, 0, width, height),
                                 {MaskChannel(code, plane)}));
    extras.Append(
        AlphaBank({AlphaChannelBlock("first", Box(0, 0, width, height), Box(0, 0, width, height),
                                     {MaskChannel(code, plane)}),
                   AlphaChannelBlock("second", Box(0, 0, 2, 2), Box(0, 0, 2, 2),
                                     {MaskChannel(code, PatternRows(2, 2, seed + 1))})}));
    extras.Append(ExtendedDataBlock({ValueField(int16_t(seed)), ExifField(SmallExifData())}));
    extras.Append(CompositeBankOf(
        {PatternComposite(CompositeFields(3, 2, 24, code, kStoredThumbnail), seed, true)}));
    extras.Append(Block11(uint16_t(seed), {1, 2, 3, 4, 5, 6}));
    return extras;
}

} // namespace

std::vector<uint8_t> SmallExifData() {
    gwqvx::testing::CExifBlob blob(false);
    // Both directories are made before any entry, because the pointer entry in the first needs the
    // number of the second.
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    blob.Ascii(ifd0, 0x010F, "maker");
    blob.Ascii(ifd0, 0x0110, "model one");
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Rationals(photo, 0x829A, {{1, 250}});
    return blob.Build();
}

std::vector<SSampleFile> MixedSampleFiles(uint32_t seed) {
    std::vector<SSampleFile> files;
    // This one generator makes every version-4 layered picture, `under` included, so keep the
    // order of the Make calls if a seed is to go on giving the same files.
    CRandomPicture random(seed);
    for (uint16_t code = 0; code <= 2; ++code) {
        for (const SPictureDepth& depth : kPictureDepths) {
            const SLayeredPicture picture = random.Make(depth.depth, depth.greyscale, code);
            ByteWriter file = LayeredFileOf(
                picture, {CreatorBlock({CreatorText(0, "painter"), CreatorNumber(1, seed)})});
            // The code shifts the seed, so seed 1 gives the extras seeds 1, 2 and 3 for codes 0, 1
            // and 2.
            file.Append(Extras(seed + code, code, picture.width, picture.height));
            files.push_back(
                {"v4-" + DepthName(depth) + "-code" + std::to_string(code), file.Data()});
        }
    }
    // A stored full composite with its alpha, ahead of the layers it stands
    // for, and a composite of every compression.
    const SLayeredPicture under = random.Make(24, 0, 1);
    ByteWriter stored = QvxFile({CompositeBankOf(
        {PatternComposite(CompositeFields(5, 4, 24, 0), seed, true),
         PatternComposite(CompositeFields(3, 3, 8, 2, kStoredThumbnail), seed, false)})});
    files.push_back({"v4-stored-composite", stored.Data()});
    files.push_back({"v4-encoded-composite",
                     QvxFile({CompositeBank({CompositeFields(4, 3, 24, kStoredEncoded)},
                                            {EncodedCompositeBlock({1, 2, 3, 4, 5, 6})})})
                         .Data()});
    // The composite takes its size from `under`, so that it and the layers behind it describe the
    // same canvas.
    files.push_back(
        {"v4-stored-over-layers",
         LayeredFileOf(under,
                       {CompositeBankOf({PatternComposite(
                           CompositeFields(under.width, under.height, 24, 1), seed, false)})})
             .Data()});

    CRandomPicture rasters(seed + 100, /*rasterOnly=*/true);
    for (uint16_t code = 0; code <= 2; ++code) {
        const SLayeredPicture picture = rasters.Make(24, 0, code);
        SV3CompositeFields thumbnail;
        thumbnail.code = code;
        // The 2 by 2 rows match the default width and height of the composite fields, and each
        // channel has its own pattern seed.
        thumbnail.channels = {{5, 1, PatternRows(2, 2, seed)},
                              {5, 2, PatternRows(2, 2, seed + 1)},
                              {5, 3, PatternRows(2, 2, seed + 2)}};
        files.push_back({"v3-24-bits-code" + std::to_string(code),
                         V3LayeredFileOf(picture, {V3CompositeBlock(thumbnail),
                                                   V3Block11(7, uint8_t(seed), {1, 2, 3, 4, 5, 6})})
                             .Data()});
    }
    const SLayeredPicture grey = rasters.Make(8, 1, 1);
    files.push_back({"v3-8-bit-grey-code1", V3LayeredFileOf(grey).Data()});

    // Damaged: cut in the middle of a layer, and one byte changed in a
    // compressed channel.
    const std::vector<uint8_t>& whole = files.front().bytes;
    // `whole` refers into `files`, so it must not be used after this push_back, which may move the
    // entries. The half is copied out before that.
    files.push_back(
        {"v4-cut", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)});
    std::vector<uint8_t> flipped = files[5].bytes;
    // XOR with a nonzero value is certain to change the byte and keeps the size: a 900-byte file
    // changes at index 600.
    flipped[flipped.size() * 2 / 3] ^= 0x5A;
    files.push_back({"v4-flipped", flipped});
    return files;
}

} // namespace qvxtest
