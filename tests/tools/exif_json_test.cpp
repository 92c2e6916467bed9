// The JSON form of a parsed-EXIF tree: its layout on a small tree, the
// values of a full one, text escaping, and trees a host might hold that are
// damaged.
#include <gtest/gtest.h>

#include "exif/exif.h"
#include "platform/testing.h"
#include "support/exif_blob.h"
#include "tools/qvx/exif_json.h"

namespace gwqvx::testing {
namespace {

// Parses the field, writes the tree as JSON and releases it.
std::string JsonOf(const std::vector<uint8_t>& field) {
    // The tree must outlive the conversion; the returned string holds its own text, so the tree
    // can be released before returning.
    HGLOBAL head = HandleFromValue(ParseField(field));
    std::string json = ExifTreeToJson(head);
    ReleaseExif(&head);
    return json;
}

// Fields are added in a different order from the one expected: Make (0x010F) goes in first but is
// printed last of the three plain IFD0 fields, so the layout does not follow insertion or tag
// number.
TEST(ExifJson, SmallTreeLayout) {
    CExifBlob blob(true);
    int ifd0 = blob.Directory();
    int ifd1 = blob.Directory();
    int gps = blob.Directory();
    // Six bytes, which the JSON reports as a size under "Thumbnail"; the bytes themselves and the
    // offset field pointing to them are not printed.
    int thumbnail = blob.Data({0xFF, 0xD8, 1, 2, 3, 4});
    blob.Ascii(ifd0, 0x010F, "Maker");
    blob.Shorts(ifd0, 0x0112, {6});
    // Three values become an array, while the single orientation value above is printed as a bare
    // number.
    blob.Shorts(ifd0, 0x0102, {8, 8, 8});
    blob.Pointer(ifd0, 0x8825, gps);
    blob.Next(ifd0, ifd1);
    blob.DataOffset(ifd1, 0x0201, thumbnail);
    blob.Longs(ifd1, 0x0202, {6});
    blob.Ascii(gps, 0x0001, "N");
    // Rationals stay as unreduced numerator and denominator pairs: 4910/100 is neither shortened
    // to 491/10 nor turned into 49.1.
    blob.Rationals(gps, 0x0002, {{40, 1}, {26, 1}, {4910, 100}});
    blob.Bytes(gps, 0x0000, 1, {2, 2, 0, 0});
    blob.Bytes(gps, 0x001B, 7, {0xAB, 0x01});
    EXPECT_EQ(JsonOf(blob.Build()), R"({
  "IFD0": {
    "BitsPerSample": [8, 8, 8],
    "Orientation": 6,
    "Make": "Maker",
    "GPS": {
      "GPSVersionID": [2, 2, 0, 0],
      "GPSLatitudeRef": "N",
      "GPSLatitude": [[40, 1], [26, 1], [4910, 100]],
      "GPSProcessingMethod": "ab01"
    }
  },
  "IFD1": {
    "JPEGInterchangeFormatLength": 6,
    "Thumbnail": 6
  }
})");
    // A null handle is a valid argument and gives an empty object.
    EXPECT_EQ(ExifTreeToJson(HandleFromValue(0)), "{}");
}

TEST(ExifJson, FullTreeValues) {
    CExifBlob blob(false);
    int ifd0 = blob.Directory();
    int photo = blob.Directory();
    int interop = blob.Directory();
    int note = blob.Directory();
    int generic = blob.Directory();
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Rationals(photo, 0x829A, {{1, 60}});
    // Type 10 is the signed rational, so the stored 4294967294 must come back as -2.
    blob.Rationals(photo, 0x9204, {{uint32_t(-2), 3}}, 10);
    blob.Shorts(photo, 0x8827, {100, 200});
    blob.Bytes(photo, 0x9000, 7, {'0', '2', '3', '0'});
    blob.Bytes(photo, 0xA000, 7, {1, 2, 3, 4});
    // The first eight bytes name the character code and are not part of the comment; the closing
    // space and zero are dropped too, leaving "hi".
    blob.Bytes(photo, 0x9286, 7, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'i', ' ', 0});
    blob.Pointer(photo, 0xA005, interop);
    blob.Pointer(photo, 0x927C, note);
    blob.Ascii(interop, 0x0001, "R98");
    blob.Shorts(note, 0x0001, {5});
    // This directory hangs below the maker note, and its entries are written as objects with "tag"
    // and "values" instead of under a hexadecimal key.
    blob.Pointer(note, 0x03E9, generic);
    // Type 8 is the signed short: 65532 is stored and -4 expected.
    blob.Shorts(generic, 0x0007, {uint16_t(-4)}, 8);
    blob.Ascii(generic, 0x0008, "text");
    const std::vector<uint8_t> field = blob.Build();
    std::string json = JsonOf(field);
    // Each piece is searched for anywhere in the output, so this checks names and values but not
    // where they are nested.
    for (const char* expected : {
             R"("ExposureTime": [1, 60])",
             R"("ExposureBiasValue": [-2, 3])",
             R"("ISOSpeedRatings": [100, 200])",
             R"("ExifVersion": "0230")",         // printable: as text
             R"("FlashpixVersion": "01020304")", // not printable: as hex
             R"("UserComment": "hi")",
             R"("InteroperabilityIndex": "R98")",
             R"("0x0001": 5)",
             R"("tag": 7,)",
             R"("values": -4)",
             R"("values": "text")",
         }) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\nin\n" << json;
    }
    // JsonOf has released its tree and uses the default names, so the field is parsed again for
    // the other naming.
    HGLOBAL head = HandleFromValue(ParseField(field));
    json = ExifTreeToJson(head, EExifNames::kExiftool);
    ReleaseExif(&head);
    for (const char* expected : {
             R"("ExifIFD": {)",
             R"("ExposureTime": [1, 60])",
             R"("ExposureCompensation": [-2, 3])",
             R"("ISO": [100, 200])",
             R"("InteropIFD": {)",
             R"("InteropIndex": "R98")",
         }) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\nin\n" << json;
    }
}

TEST(ExifJson, TextsAreEscapedAndEndAtZero) {
    CExifBlob blob(false);
    int ifd0 = blob.Directory();
    // The explicit length carries the string past its embedded zero: 16 bytes end with "ta", which
    // must not show up in the JSON.
    const std::string text("q\"b\\s\x01 \xE9 \xC3\xA9 \xC3\0tail", 16);
    blob.Bytes(ifd0, 0x010F, 2, std::vector<uint8_t>(text.begin(), text.end()));
    std::string json = JsonOf(blob.Build());
    // A lone 0xE9 or 0xC3 is not valid UTF-8 and is escaped by its byte value, while the pair C3
    // A9 is valid and passes through unchanged. That pair sits in an ordinary literal because a
    // raw one would not interpret \x.
    EXPECT_NE(json.find(R"("Make": "q\"b\\s\u0001 \u00e9 )"
                        "\xC3\xA9"
                        R"( \u00c3")"),
              std::string::npos)
        << json;
}

// A tree whose blocks are missing, too small, shorter than their counts say,
// or linked in a cycle: written without reading past any block.
TEST(ExifJson, DamagedTree) {
    // Taken before the first allocation, so the comparison at the end shows whether the test or
    // the writer left a block behind.
    size_t live = LiveGlobalBlocks();
    // GHND gives zeroed memory, so a block made without bytes holds zeros.
    auto block = [](size_t size, const void* bytes = nullptr) {
        HGLOBAL handle = GlobalAlloc(GHND, size);
        if (bytes) {
            std::memcpy(GlobalLock(handle), bytes, size);
            GlobalUnlock(handle);
        }
        return HandleValue(handle);
    };
    // Keeps the value of a handle that is already freed; the model text and the GPS directory
    // below refer to it, and both must come out as null.
    HGLOBAL dead = GlobalAlloc(GHND, 16);
    GlobalFree(dead);

    SExifTagEntry entry{};
    entry.tag = 9;
    entry.type = 4;
    entry.count = 1000;
    entry.size = 4000;
    // The entry claims 1000 four-byte values, but three bytes cannot hold even one, hence the
    // empty "values" array.
    entry.block = block(3);
    SExifMakerNote note{};
    note.entries = block(sizeof entry, &entry);
    // Claims 50 entries where the block has room for one.
    note.entryCount = 50;
    SExifPhoto photo{};
    photo.makerNote = block(sizeof note, &note);
    photo.interop = block(10);
    SExifImage image{};
    // Claims 100 bytes over a block of three; the text stops at the block's end and gives "abc".
    image.make = SExifValue{1, block(3, "abc"), 100};
    image.model = SExifValue{1, HandleValue(dead), 5};
    image.gps = HandleValue(dead);
    image.photo = block(sizeof photo, &photo);
    image.thumbnail = SExifThumbnail{1, block(7), 5000};
    uint32_t head = block(sizeof image, &image);
    // The head's handle exists only after the first copy is made, so the image is copied into its
    // block a second time with the link set. The writer must notice the return to the head and
    // print IFD1 as null instead of looping.
    image.next = head; // back to itself
    std::memcpy(GlobalLock(HandleFromValue(head)), &image, sizeof image);
    GlobalUnlock(HandleFromValue(head));

    std::string json = ExifTreeToJson(HandleFromValue(head));
    for (const char* expected :
         {R"("Make": "abc")", R"("Model": null)", R"("GPS": null)", R"("Interop": null)",
          R"("Thumbnail": 7)", R"("IFD1": null)", R"("values": [])"}) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\nin\n" << json;
    }

    // The blocks are freed one by one from the values kept here; the dead handle is left out
    // because it was freed at the start.
    for (uint32_t handle : {entry.block, note.entries, photo.makerNote, photo.interop,
                            image.make.block, image.photo, image.thumbnail.block, head}) {
        GlobalFree(HandleFromValue(handle));
    }
    EXPECT_EQ(LiveGlobalBlocks(), live);
}

} // namespace
} // namespace gwqvx::testing
