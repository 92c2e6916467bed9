// Writes the corpus the host test runs through the library on both
// platforms: several hundred files made by the test support's builders,
// and an index of them, one "id path" line each (paths relative to the
// corpus folder, where the host runs).
// Usage: qvx_make_corpus FOLDER SAMPLE_QVX
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/composite_blocks.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/large_picture.h"
#include "support/layer_blocks.h"
#include "support/layer_model.h"
#include "support/qvx_blocks.h"
#include "support/random_picture.h"
#include "support/v3_blocks.h"

namespace {

namespace fs = std::filesystem;
using namespace qvxtest;
using gwqvx::testing::CExifBlob;

// Writes files into one folder and keeps the index beside them. Add stores the bytes and then
// records them through Entry; calling Entry alone records a path for which this class writes
// nothing. The index is complete on disk only once the object is gone and its stream closed.
class CCorpus {
public:
    // The folder must already exist, as opening the index does not create it. The index path is
    // built from the member because the parameter has been moved from by then.
    explicit CCorpus(fs::path folder)
        : m_folder(std::move(folder)), m_index(m_folder / "index.txt") {}

    // The id becomes the file name, so it has to be unique: a second file with the same id would
    // replace the first and leave two lines in the index.
    void Add(const std::string& id, const std::vector<uint8_t>& bytes) {
        const std::string name = id + ".qvx";
        // Binary mode matters on Windows, where text mode would write each 0x0A byte as 0x0D 0x0A
        // and change the file.
        std::ofstream out(m_folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Entry(id, name);
    }
    void Add(const std::string& id, const ByteWriter& file) { Add(id, file.Data()); }
    // An entry whose path is given as is (missing files, folders).
    void Entry(const std::string& id, const std::string& path) {
        // A blank separates id and path, so an id must not contain one.
        m_index << id << ' ' << path << '\n';
        ++m_count;
    }
    const fs::path& Folder() const { return m_folder; }
    int Count() const { return m_count; }

private:
    // Has to stay declared before m_index, whose initialiser reads it; members are initialised in
    // the order of declaration.
    fs::path m_folder;
    std::ofstream m_index;
    // Counts index lines, not files: the missing file and the folder added by Paths are included.
    int m_count = 0;
};

// Joins the numbers to the prefix with dashes and leaves out negative ones, which stand for
// arguments not given. Name("mode", 3, 0, 1) is "mode-3-0-1"; a zero is kept.
std::string Name(const char* prefix, int a, int b = -1, int c = -1, int d = -1) {
    std::string name = prefix;
    for (int v : {a, b, c, d}) {
        if (v >= 0) {
            name += '-' + std::to_string(v);
        }
    }
    return name;
}

// Fills the pixels row by row, with the bytes of one pixel next to each other: for three bytes the
// order is (0,0,0), (0,0,1), (0,0,2), (1,0,0). `value` is a plain function pointer, so the lambdas
// passed in cannot capture anything.
reference::SPixels Pixels(int width, int height, int bytes, uint8_t (*value)(int x, int y, int c)) {
    reference::SPixels pixels{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < bytes; ++c) {
                pixels.bytes.push_back(value(x, y, c));
            }
        }
    }
    return pixels;
}

// Every mode on 24-bit and grey canvases: a 16 x 16 canvas holding every
// value 0..255 in each channel, under a layer of other values, at full and
// part opacity, with and without a mask and a clipped rectangle.
void BlendModes(CCorpus& corpus) {
    // 21 modes, two kinds of canvas and four variants make 168 files. The variants are: 0 plain; 1
    // part opacity with transparency; 2 a shifted rectangle; 3 a shifted rectangle with part
    // opacity, transparency and a mask.
    for (int mode = 0; mode <= 20; ++mode) {
        for (int grey = 0; grey <= 1; ++grey) {
            for (int variant = 0; variant < 4; ++variant) {
                SLayeredPicture picture;
                picture.width = 16;
                picture.height = 16;
                picture.depth = grey ? 8 : 24;
                picture.greyscale = uint8_t(grey);
                // The compression goes round with the variant: 0, 1, 2 and 0 again.
                picture.code = uint16_t(variant % 3);
                const int bytes = grey ? 1 : 3;
                SLayerModel bottom;
                bottom.layer.rect = RECT{0, 0, 16, 16};
                bottom.saved = SRectFields{0, 0, 16, 16};
                // Channel 0 counts up from 0 to 255 and channel 1 counts down. Channel 2 steps by
                // 7, and since 7 is odd it also meets every value once: pixel 37 gives 259 & 255 =
                // 3. On a grey canvas only channel 0 is used.
                bottom.layer.image = Pixels(16, 16, bytes, [](int x, int y, int c) {
                    const int v = y * 16 + x;
                    return uint8_t(c == 0 ? v : c == 1 ? 255 - v : (v * 7) & 255);
                });
                SLayerModel top;
                top.saved = SRectFields{0, 0, 16, 16};
                top.savedMask = SRectFields{0, 0, 12, 12};
                const bool clipped = variant >= 2;
                // The shifted rectangle is still 16 x 16, as the image needs, but hangs over the
                // canvas by three columns on the left and two rows at the top. Three columns on
                // the right and two rows at the bottom stay uncovered.
                top.layer.rect = clipped ? RECT{-3, -2, 13, 14} : RECT{0, 0, 16, 16};
                top.layer.mode = uint8_t(mode);
                top.layer.opacity = variant % 2 ? 160 : 255;
                // The ramps run along x, along y and along the diagonal, so they cross the row
                // order of the layer below and pair many different values. 15 * 17 is 255, which
                // makes the first two span the full range.
                top.layer.image = Pixels(16, 16, bytes, [](int x, int y, int c) {
                    return uint8_t(c == 0 ? x * 17 : c == 1 ? y * 17 : 255 - ((x + y) * 8 & 255));
                });
                if (variant == 1 || variant == 3) {
                    top.layer.transparency = Pixels(
                        16, 16, 1, [](int x, int y, int) { return uint8_t((x * y * 5) & 255); });
                }
                if (variant == 3) {
                    // 12 x 12 pixels, the size of the mask made below and of savedMask; the three
                    // have to agree.
                    top.layer.maskRect = RECT{2, 2, 14, 14};
                    top.layer.outsideVisible = 1;
                    // From 255 at the top left corner down to 255 - 11 * 11 = 134, so no masked
                    // pixel is hidden completely.
                    top.layer.mask =
                        Pixels(12, 12, 1, [](int x, int y, int) { return uint8_t(255 - x * y); });
                }
                picture.layers = {bottom, top};
                corpus.Add(Name("mode", mode, grey, variant), LayeredFileOf(picture));
            }
        }
    }
}

// Random layered pictures of every depth and compression: paletted 1, 4
// and 8 bits, grey, 24 bits; masks, ranges, clipping, hidden, vector and
// adjustment layers. Each also as a version-3 twin.
void RandomPictures(CCorpus& corpus) {
    // Goes up with every picture through all three loops. Each picture has its own seed, and
    // another run makes the same files.
    uint32_t seed = 1;
    for (int d = 0; d < int(std::size(kPictureDepths)); ++d) {
        for (uint16_t code = 0; code < 3; ++code) {
            for (int n = 0; n < 8; ++n, ++seed) {
                const SPictureDepth& depth = kPictureDepths[d];
                CRandomPicture random(seed);
                corpus.Add(Name("random", d, code, n),
                           LayeredFileOf(random.Make(depth.depth, depth.greyscale, code)));
                // The first three pictures of each depth and compression also get a version-3
                // file. It comes from a second generator with the same seed but the constructor's
                // second argument set, so its picture need not equal the one above.
                if (n < 3) {
                    CRandomPicture raster(seed, true);
                    corpus.Add(Name("v3", d, code, n),
                               V3LayeredFileOf(raster.Make(depth.depth, depth.greyscale, code)));
                }
            }
        }
    }
}

// Blend ranges as a file may hold them, ordered or not (out-of-order bounds
// make infinite and undefined slopes).
void BlendRanges(CCorpus& corpus) {
    const uint8_t bounds[][4] = {{0, 50, 200, 255},    {50, 50, 200, 200},   {0, 128, 128, 255},
                                 {100, 100, 100, 100}, {255, 255, 255, 255}, {200, 50, 40, 10},
                                 {10, 200, 11, 10},    {0, 0, 1, 0},         {255, 0, 255, 0},
                                 {3, 2, 1, 0},         {128, 0, 0, 129},     {1, 1, 0, 255}};
    int n = 0;
    for (const auto& b : bounds) {
        // n runs on through both loops: row r of the table gives 2r for the colour canvas and 2r +
        // 1 for the grey one, 24 files in all.
        for (int grey = 0; grey <= 1; ++grey, ++n) {
            SLayeredPicture picture;
            picture.width = 16;
            picture.height = 16;
            picture.depth = grey ? 8 : 24;
            picture.greyscale = uint8_t(grey);
            const int bytes = grey ? 1 : 3;
            SLayerModel bottom;
            bottom.layer.rect = RECT{0, 0, 16, 16};
            bottom.saved = SRectFields{0, 0, 16, 16};
            // Channel 1 counts down the columns and the others along the rows, so a range on one
            // channel cuts out other pixels than the same range on another.
            bottom.layer.image = Pixels(16, 16, bytes, [](int x, int y, int c) {
                return uint8_t(c == 1 ? x * 16 + y : y * 16 + x);
            });
            // Copies the rectangles of the bottom layer; only the image and the ranges are
            // replaced.
            SLayerModel top = bottom;
            // The values run against those of the bottom layer. For the first pixel 255 + c passes
            // 255 in channels 1 and 2 and wraps to 0 and 1.
            top.layer.image = Pixels(
                16, 16, bytes, [](int x, int y, int c) { return uint8_t(255 - (y * 16 + x) + c); });
            // Has to match the number of pairs the loop below fills.
            top.blendRangeCount = 5;
            for (int k = 0; k < 5; ++k) {
                SBlendRangePair& pair = top.layer.ranges[k];
                for (int i = 0; i < 4; ++i) {
                    // The row from the table goes into some of the five pairs and the rest get 0,
                    // 0, 255, 255. Which ones depends on n: for n = 0 the sources 0 and 3 and the
                    // destinations 0, 2 and 4. A destination gets the row backwards, so {200, 50,
                    // 40, 10} is out of order as a source and in order, {10, 40, 50, 200}, as a
                    // destination.
                    pair.source[i] = (k + n) % 3 == 0 ? b[i] : uint8_t(i < 2 ? 0 : 255);
                    pair.destination[i] = (k + n) % 2 == 0 ? b[3 - i] : uint8_t(i < 2 ? 0 : 255);
                }
            }
            picture.layers = {bottom, top};
            corpus.Add(Name("ranges", n), LayeredFileOf(picture));
        }
    }
}

// Stored composites as channels (every depth and compression, with and
// without transparency), thumbnails, and composites in the host's encoding.
void Composites(CCorpus& corpus) {
    // The 24 combinations use the seeds 100 to 123 and their thumbnails 150 to 173, so no two
    // patterns share a seed.
    uint32_t seed = 100;
    for (uint16_t depth : {1, 4, 8, 24}) {
        for (uint16_t code = 0; code < 3; ++code) {
            for (int alpha = 0; alpha <= 1; ++alpha, ++seed) {
                SStoredComposite full =
                    PatternComposite(CompositeFields(7, 5, depth, code), seed, alpha != 0);
                SStoredComposite thumbnail = PatternComposite(
                    CompositeFields(3, 2, depth, code, kStoredThumbnail), seed + 50, false);
                // The thumbnail stands before the full picture, so a reader cannot simply take the
                // first composite of the bank.
                corpus.Add(Name("composite", depth, code, alpha),
                           QvxFile({CompositeBankOf({thumbnail, full})}));
                // A file whose only composite is the thumbnail, with no full picture beside it.
                corpus.Add(Name("thumbnail", depth, code, alpha),
                           QvxFile({PaletteBlock({0x102030}), CompositeBankOf({thumbnail})}));
            }
        }
    }
    // The encoded streams are whole DIBs, one of the default composite and one of 8 bits. Three
    // more are no DIBs: two that differ in their second byte, and an empty one.
    const std::vector<uint8_t> dib = ExpectedDib(PatternComposite({}, 13, false));
    const std::vector<uint8_t> grey =
        ExpectedDib(PatternComposite(CompositeFields(5, 3, 8), 14, false));
    const std::vector<uint8_t> refused = {'N', 'O', 1, 2, 3};
    const std::vector<uint8_t> noImage = {'N', 'I', 1, 2, 3};
    const std::vector<std::vector<uint8_t>> streams = {dib, grey, refused, noImage, {}};
    int n = 0;
    // Every stream is stored in three files: as the full picture, as a thumbnail, and as the full
    // picture in front of a layer bank.
    for (const auto& stream : streams) {
        const SCompositeFields full = CompositeFields(4, 3, 24, kStoredEncoded);
        const SCompositeFields small = CompositeFields(4, 3, 24, kStoredEncoded, kStoredThumbnail);
        corpus.Add(Name("encoded", n),
                   QvxFile({CompositeBank({full}, {EncodedCompositeBlock(stream)})}));
        corpus.Add(Name("encoded-thumbnail", n),
                   QvxFile({CompositeBank({small}, {EncodedCompositeBlock(stream)})}));
        corpus.Add(Name("encoded-layers", n),
                   QvxFile({CompositeBank({full}, {EncodedCompositeBlock(stream)}),
                            LayerBank({SLayerFields{}}, 0)}));
        ++n;
    }
}

// Frames: layers with transparency planes, and alpha channels.
void Frames(CCorpus& corpus) {
    for (int n = 0; n < 12; ++n) {
        CRandomPicture random(900 + n);
        // Depth and compression go round with periods 5 and 3, which have no common factor, so the
        // 12 pictures have 12 different pairs: n = 7 takes depth 2 and compression 1.
        const SPictureDepth& depth = kPictureDepths[n % 5];
        SLayeredPicture picture = random.Make(depth.depth, depth.greyscale, uint16_t(n % 3));
        const int w = picture.width;
        const int h = picture.height;
        // The first alpha channel covers the whole picture; the second is only 2 x 2, so mixing
        // them up changes the size.
        ChannelRows first = Rows(uint32_t(w), uint32_t(h), uint8_t(40 + n));
        ChannelRows second = Rows(2, 2, 200);
        // For odd n the second box of the first channel starts at column 1, so the two boxes of
        // that channel differ in half of the files.
        corpus.Add(
            Name("frame", n),
            LayeredFileOf(picture, {})
                .Append(AlphaBank({AlphaChannelBlock("one", Box(0, 0, w, h), Box(n % 2, 0, w, h),
                                                     {MaskChannel(uint16_t(n % 3), first)}),
                                   AlphaChannelBlock("two", Box(0, 0, 2, 2), Box(0, 0, 2, 2),
                                                     {MaskChannel(0, second)})})));
    }
}

// Bytes that count up from `first` and wrap after 255: starting at 0xD8 there are 40 bytes up to
// 0xFF, then 0 follows.
std::vector<uint8_t> Counting(size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(first + i);
    }
    return bytes;
}

// EXIF data of every directory kind in both byte orders, maker notes in
// both forms, and damaged directories.
std::vector<std::vector<uint8_t>> ExifBlobs() {
    // Eight blocks from the loops, then five damaged or cut ones. The position matters: Exif puts
    // it into the file ids and Damaged takes number 1, so new blocks belong at the end.
    std::vector<std::vector<uint8_t>> blobs;
    for (bool big : {false, true}) {
        for (int variant = 0; variant < 4; ++variant) {
            CExifBlob blob(big);
            // All directories are requested first, because the pointers below refer to them by
            // number.
            const int ifd0 = blob.Directory();
            const int ifd1 = blob.Directory();
            const int photo = blob.Directory();
            const int gps = blob.Directory();
            const int interop = blob.Directory();
            const int note = blob.Directory();
            const int generic = blob.Directory();
            blob.Ascii(ifd0, 0x010F, "Camera");
            blob.Ascii(ifd0, 0x0110, "Model 7");
            blob.Shorts(ifd0, 0x0112, {6});
            blob.Ascii(ifd0, 0x0132, "2024:05:06 07:08:09");
            blob.Rationals(ifd0, 0x011A, {{72, 1}});
            blob.Rationals(ifd0, 0x013F, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}});
            blob.Longs(ifd0, 0x0111, {8, 16, 24});
            blob.Shorts(ifd0, 0x0102, {8, 8, 8});
            blob.Ascii(ifd0, 0xFFFE, "comment");
            blob.Pointer(ifd0, 0x8769, photo);
            blob.Pointer(ifd0, 0x8825, gps);
            // The second directory is reached through the link at the end of the first and not
            // through a tag, as the other directories are.
            blob.Next(ifd0, ifd1);
            const int thumb = blob.Data(Counting(variant == 3 ? 5000 : 300, 0xD8));
            // The thumbnail's place (0x0201) and length (0x0202) come in different forms: variant
            // 1 gives the length first, variants 0 and 3 the place first, and variant 2 leaves the
            // length out.
            if (variant == 1) {
                blob.Longs(ifd1, 0x0202, {variant == 3 ? 5000u : 300u});
                blob.DataOffset(ifd1, 0x0201, thumb);
            } else {
                blob.DataOffset(ifd1, 0x0201, thumb);
                if (variant != 2) {
                    blob.Longs(ifd1, 0x0202, {variant == 3 ? 5000u : 300u});
                }
            }
            blob.Shorts(ifd1, 0x0103, {6});
            blob.Rationals(photo, 0x829A, {{1, 60}});
            blob.Rationals(photo, 0x829D, {{28, 10}});
            blob.Shorts(photo, 0x8827, {100, 200});
            blob.Bytes(photo, 0x9000, 7, {'0', '2', '3', '0'});
            blob.Bytes(photo, 0x9286, 7, Counting(20, 'A'));
            blob.Ascii(photo, 0x9003, "2024:05:06 07:08:10");
            blob.Ascii(photo, 0xA420, "0123456789abcdef0123456789abcdef");
            blob.Shorts(photo, 0x9214, {1, 2, 3, 4});
            blob.Pointer(photo, 0xA005, interop);
            // Even variants hold the maker note as 100 plain bytes. Odd ones make it a directory,
            // with a further directory inside it behind tag 0x03E9.
            if (variant % 2 == 0) {
                blob.Bytes(photo, 0x927C, 7, Counting(100, 3));
            } else {
                blob.Pointer(photo, 0x927C, note, 4);
                blob.Shorts(note, 0x0001, {7});
                blob.Bytes(note, 0x0002, 7, {1, 2, 3, 4, 5, 6});
                blob.Bytes(note, 0x03E8, 7, {9, 8, 7});
                blob.Pointer(note, 0x03E9, generic);
                blob.Shorts(generic, 0x0010, {300, 400});
                blob.Ascii(generic, 0x0012, "hello");
                blob.Rationals(generic, 0x0014, {{1, 3}}, 10);
                blob.Longs(generic, 0x0015, {0xDEADBEEF, 5}, 9);
            }
            blob.Ascii(interop, 0x0001, "R98");
            blob.Bytes(interop, 0x0002, 7, {'0', '1', '0', '0'});
            blob.Ascii(interop, 0x1000, "format");
            blob.Bytes(gps, 0x0000, 1, {2, 2, 0, 0});
            blob.Ascii(gps, 0x0001, "N");
            // Degrees, minutes and seconds as fractions: 40, 26 and 4910 / 100 = 49.1.
            blob.Rationals(gps, 0x0002, {{40, 1}, {26, 1}, {4910, 100}});
            blob.Ascii(gps, 0x0012, "WGS-84");
            blob.Ascii(gps, 0x001D, "2024:05:06");
            blob.Shorts(gps, 0x001E, {1});
            if (variant == 3) {
                blob.RawNext(ifd1, 0); // and a damaged entry or two
                // The first entry claims 0x7FFFFFFF characters, far more than the block holds; the
                // second puts its three fractions at an offset just below 4 GiB.
                blob.Raw(photo, 0x9290, 2, 0x7FFFFFFF, 0x10);
                blob.Raw(gps, 0x0004, 5, 3, 0xFFFFFF00);
            }
            blobs.push_back(blob.Build());
        }
    }
    // Damaged data: a directory pointing at itself, offsets past the end.
    {
        CExifBlob blob(false);
        const int ifd0 = blob.Directory();
        blob.Ascii(ifd0, 0x010F, "Loop");
        // The directory names itself as the next one, so a reader that follows the links without
        // remembering where it has been would not come to an end.
        blob.Next(ifd0, ifd0);
        blobs.push_back(blob.Build());
    }
    {
        CExifBlob blob(true);
        const int ifd0 = blob.Directory();
        const int photo = blob.Directory();
        blob.Pointer(ifd0, 0x8769, photo);
        // A loop over two directories: the main one points to the second, which points back by the
        // same tag.
        blob.Pointer(photo, 0x8769, ifd0);
        // Offset and length are each below 2^31, but their sum is 0x800FFFF0, which a signed
        // 32-bit number cannot hold.
        blob.Raw(ifd0, 0x0201, 4, 1, 0x7FFFFFF0);
        blob.Raw(ifd0, 0x0202, 4, 1, 0x100000);
        blobs.push_back(blob.Build());
    }
    {
        CExifBlob blob(false);
        blob.Directory();
        // The first directory is said to start 16 bytes below 4 GiB; adding 16 or more to that in
        // 32 bits wraps to a small offset.
        blob.SetFirstOffset(0xFFFFFFF0);
        blobs.push_back(blob.Build());
    }
    // Ends right after the byte order mark, before the rest of the TIFF header. The block after it
    // has no bytes at all.
    blobs.push_back({'E', 'x', 'i', 'f', 0, 0, 'I', 'I'});
    blobs.push_back({});
    return blobs;
}

void Exif(CCorpus& corpus, const fs::path& samples) {
    int n = 0;
    for (const std::vector<uint8_t>& blob : ExifBlobs()) {
        // The EXIF field is neither first in its block nor is its block last in the file, so a
        // reader has to step over data on both sides of it.
        corpus.Add(Name("exif", n++),
                   QvxFile({CreatorBlock({CreatorText(0, "camera")}),
                            ExtendedDataBlock({ValueField(1), ExifField(blob)}), Block11(0, {})}));
    }
    // The real camera blocks kept in the tree, when they are there.
    std::error_code error;
    std::vector<fs::path> files;
    // With the error code a missing folder does not throw; the loop then runs over nothing and the
    // corpus is made without samples.
    for (const auto& entry : fs::directory_iterator(samples, error)) {
        if (entry.path().extension() == ".exif") {
            files.push_back(entry.path());
        }
    }
    // A folder is listed in no fixed order. Sorting gives the index the same order on every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> blob((std::istreambuf_iterator<char>(in)), {});
        std::string id = "exif-sample-" + file.stem().string();
        for (char& c : id) {
            // Keeps blanks and other signs out of the id, where a blank would split the index
            // line: "a b_1" becomes "a-b-1". The cast is needed because isalnum is undefined for
            // negative values, which a plain char can have.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        }
        corpus.Add(id, QvxFile({ExtendedDataBlock({ExifField(blob)})}));
    }
}

// Damaged files: bad magic and versions, hostile lengths, truncations and
// byte changes of a file of many blocks.
void Damaged(CCorpus& corpus) {
    CRandomPicture random(77);
    SLayeredPicture picture = random.Make(24, 0, 2);
    ByteWriter whole = LayeredFileOf(picture, {CreatorBlock({CreatorText(0, "me")})});
    whole.Append(CompositeBankOf(
        {PatternComposite(CompositeFields(3, 2, 24, 1, kStoredThumbnail), 5, false)}));
    whole.Append(ExtendedDataBlock({ValueField(3), ExifField(ExifBlobs()[1])}));
    const std::vector<uint8_t>& bytes = whole.Data();
    corpus.Add("damaged-whole", bytes);
    // The + 1 keeps the step above zero and the number of cuts at 60 or fewer: 6000 bytes give a
    // step of 101 and cuts at 0, 101 and so on up to 5959.
    const size_t step = bytes.size() / 60 + 1;
    for (size_t size = 0; size < bytes.size(); size += step) {
        corpus.Add(Name("truncated", int(size)), whole.Prefix(size));
    }
    // The wider step changes bytes at other offsets than those where the file was cut, apart from
    // the first.
    for (size_t offset = 0; offset < bytes.size(); offset += step + 3) {
        std::vector<uint8_t> changed = bytes;
        // Flips all eight bits, so the byte differs from the original whatever it was.
        changed[offset] ^= 0xFF;
        corpus.Add(Name("changed", int(offset)), changed);
    }
    std::vector<uint8_t> magic = bytes;
    magic[0] = 'm';
    corpus.Add("bad-magic", magic);
    for (uint16_t major : {0, 2, 5, 99, 0xFFFF}) {
        // The major version is the 16-bit number at offset 32. Each file starts from a fresh copy,
        // so the changes do not add up.
        corpus.Add(Name("version", major), ByteWriter(bytes).PatchU16(32, major));
    }
    // The file header takes 36 bytes and a block header 10, so offset 46 is the start of the first
    // block's data, its 32-bit length.
    const size_t attributesChunk = 36 + 10;
    corpus.Add("hostile-attributes-4gib", QvxFile().PatchU32(attributesChunk, 0xFFFFFFF0));
    corpus.Add("hostile-attributes-0", QvxFile().PatchU32(attributesChunk, 0));
    // A block header that announces 2 GiB less one byte, with nothing behind it.
    corpus.Add("hostile-block-past-end", QvxFile({BlockHeader(99, 0x7FFFFFFF)}));
    // The field states nearly 4 GiB but holds a single character.
    corpus.Add("hostile-field-4gib",
               QvxFile({CreatorBlock({FieldWithLength(0, 0xFFFFFFF0, Text("x"))})}));
    SAttributesFields huge = LayeredAttributes(4, 3, 24, 1);
    // 60000 x 60000 pixels of three bytes are 10.8 thousand million bytes, more than 32 bits can
    // count, while the layer itself is tiny in the file.
    huge.width = 60000;
    huge.height = 60000;
    huge.imageBytes = 0xFFFFFFFFu;
    SLayerFields layer;
    layer.imageRect = SRectFields{0, 0, 60000, 60000};
    corpus.Add("hostile-huge-layer", LayeredFile({layer}, huge));
    SAttributesFields nan;
    // All exponent bits are set and the top bit of the fraction is clear, which marks a signalling
    // NaN. It is copied as bytes because handling it as a double may turn it into a quiet one.
    const uint64_t signalling = 0x7FF4000000000001ull;
    std::memcpy(&nan.resolution, &signalling, sizeof nan.resolution);
    corpus.Add("resolution-signalling-nan", LayeredFile({SLayerFields{}}, nan));
    for (double resolution : {72.0, 300.0, 96.5, 1e300, -1e300, 0.0, 2540.000000000001}) {
        for (uint8_t unit : {1, 2, 3}) {
            SAttributesFields attributes = LayeredAttributes(4, 3, 24, 1);
            attributes.resolution = resolution;
            attributes.resolutionUnit = unit;
            // Name takes whole numbers only, so the file is named by the running count and not by
            // its resolution. The count grows with every entry, which keeps the ids apart, but
            // adding files earlier in the run renumbers these.
            corpus.Add(Name("resolution", int(corpus.Count()), unit),
                       LayeredFile({SLayerFields{}}, attributes));
        }
    }
    corpus.Add("empty", std::vector<uint8_t>{});
}

// Paths: a missing file, a folder, and a path of more than 512 characters
// whose first 512 name a file.
void Paths(CCorpus& corpus, const fs::path& sample) {
    corpus.Entry("missing", "no-such-file.qvx");
    // A folder that carries the extension of a file: the path exists but cannot be read as a
    // picture.
    fs::create_directories(corpus.Folder() / "folder.qvx");
    corpus.Entry("folder", "folder.qvx");
    const std::string first(200, 'a');
    const std::string second(200, 'b');
    fs::create_directories(corpus.Folder() / first / second);
    // 200 + 1 + 200 + 1 + 110 = 512 characters. The path is split into folders because common file
    // systems limit one name to 255.
    const std::string file = first + "/" + second + "/" + std::string(110, 'c');
    std::ifstream in(sample, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    {
        std::ofstream out(corpus.Folder() / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The index gets 520 characters, while the file on disk has the name of the first 512. Entry
    // is used directly because Add would name the file after its id.
    corpus.Entry("long-path", file + ".ignored");
    corpus.Add("sample", bytes);
}

// Layers of a million pixels, whose channels are inflated on the pool's
// threads: whole, with a byte of the data changed, with a channel's stated
// length one too long, and cut short.
void LargeLayers(CCorpus& corpus) {
    const SLayeredPicture picture = LargeLayersPicture(1024);
    const std::vector<uint8_t> whole = LayeredFileOf(picture).Data();
    corpus.Add("large-layers", whole);
    std::vector<uint8_t> changed = whole;
    // A byte three quarters into the file is changed; XOR with a value other than zero cannot
    // leave it as it was.
    changed[changed.size() * 3 / 4] ^= 0x5A;
    corpus.Add("large-layers-changed", changed);
    // The first channel sub-block: its chunk's second field is the stated
    // length of its data.
    static const uint8_t kChannelHeader[] = {'~', 'B', 'K', 0, 5, 0};
    // Looks for the block signature followed by the type 5 as a little-endian 16-bit number.
    const auto at = std::search(whole.begin(), whole.end(), std::begin(kChannelHeader),
                                std::end(kChannelHeader));
    if (at != whole.end()) {
        std::vector<uint8_t> longer = whole;
        // Signature, type and block length take 4 + 2 + 4 = 10 bytes and the chunk's first field
        // another 4, so the stated length starts at offset 14. Only its lowest byte is changed.
        const size_t length = size_t(at - whole.begin()) + 14;
        longer[length] = uint8_t(longer[length] + 1);
        corpus.Add("large-layers-wrong-length", longer);
    }
    corpus.Add("large-layers-cut",
               std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
}

} // namespace

// Needs the target folder, a sample picture and a folder of EXIF samples, and returns 2 if their
// number is wrong. The order of the calls fixes the order of the index and, through the running
// count, the ids of the resolution files in Damaged.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: qvx_make_corpus FOLDER SAMPLE_QVX EXIF_FOLDER\n");
        return 2;
    }
    // Has to come before CCorpus, which opens its index in this folder at once.
    fs::create_directories(argv[1]);
    CCorpus corpus(argv[1]);
    BlendModes(corpus);
    RandomPictures(corpus);
    BlendRanges(corpus);
    Composites(corpus);
    Frames(corpus);
    Exif(corpus, argv[3]);
    Damaged(corpus);
    Paths(corpus, argv[2]);
    LargeLayers(corpus);
    std::printf("qvx_make_corpus: %d files\n", corpus.Count());
    return 0;
}
