#include "support/exif_hostile.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/exif_blob.h"

namespace gwqvx::testing {

namespace {

constexpr size_t kTiff = 6; // the TIFF header's place in the field

// A little-endian field whose IFD0 holds Make `make` (inline, up to 3
// letters) and Orientation `orientation`.
CExifBlob MakeAndOrientation(bool bigEndian, const std::string& make, uint16_t orientation) {
    CExifBlob blob(bigEndian);
    const int ifd0 = blob.Directory();
    blob.Ascii(ifd0, 0x010F, make);
    blob.Shorts(ifd0, 0x0112, {orientation});
    return blob;
}

std::vector<uint8_t> LittleEndianRational(uint32_t numerator, uint32_t denominator) {
    std::vector<uint8_t> bytes;
    for (uint32_t value : {numerator, denominator}) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(uint8_t(value >> (8 * i)));
        }
    }
    return bytes;
}

// The preamble's last byte is 0xFF instead of 0, before a valid structure.
std::vector<uint8_t> BadPreamble() {
    std::vector<uint8_t> field = MakeAndOrientation(false, "Cam", 6).Build();
    field[5] = 0xFF;
    return field;
}

// IFD0's offset is 0, though a valid directory follows at offset 8.
std::vector<uint8_t> Ifd0Zero() {
    CExifBlob blob = MakeAndOrientation(false, "Cam", 6);
    blob.SetFirstOffset(0);
    return blob.Build();
}

// The field ends before IFD0's offset.
std::vector<uint8_t> Tiny() {
    std::vector<uint8_t> field = MakeAndOrientation(false, "Cam", 6).Build();
    field.resize(kTiff + 4);
    return field;
}

// "MM" followed by 0x2A 0x00 before a little-endian structure: read as
// little-endian, so Make and Orientation are found.
std::vector<uint8_t> MmMagicLe() {
    std::vector<uint8_t> field = MakeAndOrientation(false, "LE", 3).Build();
    field[kTiff] = 'M';
    field[kTiff + 1] = 'M';
    return field;
}

// "MM" followed by 0x00 0x2B and a big-endian structure: read as
// little-endian, so IFD0's offset is 0x08000000, past the end.
std::vector<uint8_t> MmWrong42() {
    std::vector<uint8_t> field = MakeAndOrientation(true, "BE", 3).Build();
    field[kTiff + 3] = 0x2B;
    return field;
}

// "II" followed by 43 and a valid structure: not rejected.
std::vector<uint8_t> IiWrong42() {
    std::vector<uint8_t> field = MakeAndOrientation(false, "II", 8).Build();
    field[kTiff + 2] = 43;
    return field;
}

// IFD0's offset 0xFFFFFFF0: past the end, and wrapping a 32-bit address.
std::vector<uint8_t> Ifd0PastEnd() {
    CExifBlob blob = MakeAndOrientation(false, "Cam", 6);
    blob.SetFirstOffset(0xFFFFFFF0);
    return blob.Build();
}

// IFD0's next link points at IFD0 itself.
std::vector<uint8_t> NextSelf() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    blob.Shorts(ifd0, 0x0112, {6});
    blob.Next(ifd0, ifd0);
    return blob.Build();
}

// IFD0 -> IFD1 -> IFD0.
std::vector<uint8_t> ChainCycle() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int ifd1 = blob.Directory();
    blob.Ascii(ifd0, 0x010F, "One");
    blob.Shorts(ifd1, 0x0112, {6});
    blob.Next(ifd0, ifd1);
    blob.Next(ifd1, ifd0);
    return blob.Build();
}

// An Exif directory whose next link is itself, and a GPS directory whose
// next link is IFD0.
std::vector<uint8_t> SubIfdCycles() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    const int gps = blob.Directory();
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Pointer(ifd0, 0x8825, gps);
    blob.Rationals(photo, 0x829A, {{1, 250}});
    blob.Next(photo, photo);
    blob.Ascii(gps, 0x0001, "N");
    blob.Next(gps, ifd0);
    return blob.Build();
}

// Counts whose byte sizes are past the end and wrap to 0 or 2 in 32-bit
// arithmetic; two fixed slots of count 0xFFFFFFFF, of which the readers
// take one value, in bounds.
std::vector<uint8_t> HugeCounts() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int rational = blob.Data(LittleEndianRational(72, 1));
    blob.Raw(ifd0, 0x010F, 2, 0xFFFFFFFF, 8);
    blob.Raw(ifd0, 0x0111, 3, 0x80000000, 8);
    blob.Raw(ifd0, 0x0117, 4, 0x40000000, 8);
    blob.Raw(ifd0, 0x012D, 3, 0x80000001, 8);
    blob.Raw(ifd0, 0x0112, 3, 0xFFFFFFFF, 3);
    blob.DataOffset(ifd0, 0x011A, rational, 5, 0xFFFFFFFF);
    return blob.Build();
}

// Value offsets past the end, straddling it, or wrapping to small offsets
// in 32-bit arithmetic; an Exif directory past the end; a GPS directory
// whose count is inside the field and whose entries are not; then a valid
// Orientation.
std::vector<uint8_t> ValueOffsets() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int letters = blob.Data({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'});
    const int gpsCount = blob.Data({3, 0, 'x', 'y'}); // the field's last bytes
    blob.Raw(ifd0, 0x0110, 2, 16, 0xFFFFFFF8);
    blob.DataOffset(ifd0, 0x0131, letters, 2, 32);
    blob.Raw(ifd0, 0x0132, 2, 20, 0x100000);
    blob.Raw(ifd0, 0x011B, 5, 1, 0xFFFFFFFC);
    blob.Raw(ifd0, 0x8769, 4, 1, 0xFFFFFFF0);
    blob.DataOffset(ifd0, 0x8825, gpsCount);
    blob.Shorts(ifd0, 0x0112, {8});
    return blob.Build();
}

// IFD0 claims 65535 entries; the field ends 7 bytes into the third; no
// next link.
std::vector<uint8_t> TruncatedEntries() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    blob.Ascii(ifd0, 0x010F, "Ab");
    blob.Shorts(ifd0, 0x0112, {5});
    blob.Ascii(ifd0, 0x0110, "Abc");
    std::vector<uint8_t> field = blob.Build();
    const size_t entries = kTiff + blob.DirectoryOffset(ifd0);
    field[entries] = 0xFF;
    field[entries + 1] = 0xFF;
    field.resize(entries + 2 + 2 * 12 + 7);
    return field;
}

// JPEGInterchangeFormat/Length pairs outside the field: offset 0xFFFFFFF0
// with length 0x20 (wraps) in IFD0; an in-bounds offset with length
// 0x7FFFFFFF in IFD1.
std::vector<uint8_t> ThumbnailBounds() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int ifd1 = blob.Directory();
    const int jpeg =
        blob.Data({0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x06, 'T', 'E', 'S', 'T', 0xFF, 0xD9});
    blob.Raw(ifd0, 0x0201, 4, 1, 0xFFFFFFF0);
    blob.Longs(ifd0, 0x0202, {0x20});
    blob.Next(ifd0, ifd1);
    blob.Shorts(ifd1, 0x0103, {6});
    blob.DataOffset(ifd1, 0x0201, jpeg);
    blob.Longs(ifd1, 0x0202, {0x7FFFFFFF});
    return blob.Build();
}

// IFD0 of 0 entries whose next link leads to IFD1, which holds Orientation
// 6 and a 12-byte thumbnail: the list holds only IFD1's record.
std::vector<uint8_t> ZeroEntryIfd0() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int ifd1 = blob.Directory();
    const int jpeg =
        blob.Data({0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x06, 'T', 'E', 'S', 'T', 0xFF, 0xD9});
    blob.Next(ifd0, ifd1);
    blob.Shorts(ifd1, 0x0112, {6});
    blob.DataOffset(ifd1, 0x0201, jpeg);
    blob.Longs(ifd1, 0x0202, {12});
    return blob.Build();
}

// Make and Orientation twice each in IFD0: the last wins.
std::vector<uint8_t> DuplicateTags() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    blob.Ascii(ifd0, 0x010F, "One");
    blob.Shorts(ifd0, 0x0112, {1});
    blob.Ascii(ifd0, 0x010F, "Two");
    blob.Shorts(ifd0, 0x0112, {8});
    return blob.Build();
}

// Big-endian tags in types their readers do not expect: Orientation as
// LONG (the 16-bit reader reads 0), XResolution as LONG (the rational reader
// takes the value field as an offset), Make as UNDEFINED, ImageWidth and
// ImageLength as SHORT and LONG.
std::vector<uint8_t> TypeMismatchMm() {
    CExifBlob blob(true);
    const int ifd0 = blob.Directory();
    const int rational = blob.Data({0, 0, 1, 0x2C, 0, 0, 0, 1}); // 300 / 1, big-endian
    blob.Longs(ifd0, 0x0112, {6});
    blob.Shorts(ifd0, 0x0100, {640});
    blob.Longs(ifd0, 0x0101, {480});
    blob.Bytes(ifd0, 0x010F, 7, {'A', 'b', 'c', 0});
    blob.DataOffset(ifd0, 0x011A, rational, 4);
    return blob.Build();
}

// A MakerNote of type LONG leading to a maker-note directory with tags 1,
// 2, 1000 and 1001; the generic directory of tag 1001 holds a SHORT, a
// DOUBLE (a type it does not know), an ASCII and an out-of-bounds RATIONAL
// of count 0x20000000 (8 x count wraps to 0).
std::vector<uint8_t> MakerNoteIfd() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    const int note = blob.Directory();
    const int generic = blob.Directory();
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Pointer(photo, 0x927C, note);
    blob.Shorts(note, 0x0001, {7});
    blob.Bytes(note, 0x0002, 7, {'H', 'E', 'L', 'L', 'O'});
    blob.Bytes(note, 0x03E8, 7, {'a', 'b', 'c'});
    blob.Pointer(note, 0x03E9, generic);
    blob.Shorts(generic, 0x10, {0x0201, 0x0202});
    blob.Raw(generic, 0x11, 12, 1, 0);
    blob.Ascii(generic, 0x12, "abc");
    blob.Raw(generic, 0x13, 5, 0x20000000, 0x62);
    return blob.Build();
}

// Counts above and below the fixed slots' capacities: GPSLatitudeRef of
// count 5 and ExifVersion of count 6, whose few kept bytes the reader takes
// from the value field itself; DateTime of 25 bytes; 4 BitsPerSample; 4
// GPSLatitude rationals; a rational of count 0; SubjectLocation of count 1.
std::vector<uint8_t> CapacityCuts() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    const int gps = blob.Directory();
    blob.Ascii(ifd0, 0x010F, "Abc");
    blob.Bytes(ifd0, 0x0110, 2, {'M', 'o', 'd', 'e', 'l'});
    const std::string dateTime("2001:02:03 04:05:06\0EXTRA", 25);
    blob.Bytes(ifd0, 0x0132, 2, std::vector<uint8_t>(dateTime.begin(), dateTime.end()));
    blob.Shorts(ifd0, 0x0102, {8, 8, 8, 8});
    blob.Raw(ifd0, 0x011A, 5, 0, 0);
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Pointer(ifd0, 0x8825, gps);
    blob.Raw(photo, 0x9000, 7, 6, 0xA8);
    blob.Shorts(photo, 0xA214, {0x4D});
    blob.Raw(gps, 0x0001, 2, 5, 0xDA);
    blob.Rationals(gps, 0x0002, {{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    return blob.Build();
}

// A maker-note directory (MakerNote of type LONG) whose next link points
// at itself.
std::vector<uint8_t> MakerNoteNextSelf() {
    CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    const int note = blob.Directory();
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Pointer(photo, 0x927C, note);
    blob.Shorts(note, 0x0001, {9});
    blob.Next(note, note);
    return blob.Build();
}

// An image chain of 1000 directories without a cycle, directory i holding
// ImageWidth i: the head stays IFD0's record and each later record
// replaces the head's successor.
std::vector<uint8_t> LongChain() {
    CExifBlob blob(false);
    for (uint16_t i = 0; i < 1000; ++i) {
        const int dir = blob.Directory();
        blob.Shorts(dir, 0x0100, {i});
        if (i > 0) {
            blob.Next(dir - 1, dir);
        }
    }
    return blob.Build();
}

} // namespace

const std::vector<SHostileExif>& HostileExifFields() {
    static const std::vector<SHostileExif> fields = {
        {"bad-preamble", BadPreamble()},
        {"ifd0-zero", Ifd0Zero()},
        {"tiny", Tiny()},
        {"ifd0-past-end", Ifd0PastEnd()},
        {"mm-wrong-42", MmWrong42()},
        {"mm-magic-le", MmMagicLe()},
        {"ii-wrong-42", IiWrong42()},
        {"next-self", NextSelf()},
        {"chain-cycle", ChainCycle()},
        {"subifd-cycles", SubIfdCycles()},
        {"huge-counts", HugeCounts()},
        {"value-offsets", ValueOffsets()},
        {"truncated-entries", TruncatedEntries()},
        {"thumbnail-bounds", ThumbnailBounds()},
        {"zero-entry-ifd0", ZeroEntryIfd0()},
        {"duplicate-tags", DuplicateTags()},
        {"type-mismatch-mm", TypeMismatchMm()},
        {"makernote-ifd", MakerNoteIfd()},
        {"capacity-cuts", CapacityCuts()},
        {"makernote-next-self", MakerNoteNextSelf()},
        {"long-chain", LongChain()},
    };
    return fields;
}

std::vector<uint8_t> HostileExifField(const std::string& name) {
    const std::vector<SHostileExif>& fields = HostileExifFields();
    auto found = std::find_if(fields.begin(), fields.end(),
                              [&](const SHostileExif& field) { return field.name == name; });
    if (found == fields.end()) {
        ADD_FAILURE() << "no hostile EXIF field named " << name;
        return {};
    }
    return found->field;
}

} // namespace gwqvx::testing
