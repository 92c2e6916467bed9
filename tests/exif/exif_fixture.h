// What every EXIF test shares: a fixture that releases the trees it parsed
// and checks that nothing stays alive and no dead handle was used, and the
// small standard field most cases start from.
#pragma once

#include <gtest/gtest.h>

#include "exif/exif.h"
#include "platform/testing.h"
#include "support/exif_blob.h"

namespace gwqvx::testing {

class ExifTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_live = LiveGlobalBlocks();
        m_invalid = InvalidGlobalHandleUses();
    }
    void TearDown() override {
        for (uint32_t head : m_trees) {
            Release(head);
        }
        EXPECT_EQ(LiveGlobalBlocks(), m_live) << "blocks left alive";
        EXPECT_EQ(InvalidGlobalHandleUses(), m_invalid) << "dead handles used";
    }

    // Parses the field (expecting result 0) and releases the tree at the end.
    uint32_t Parse(const std::vector<uint8_t>& field) {
        KelvorErrorCode result = ERR_NONE;
        uint32_t head = ParseField(field, &result);
        EXPECT_EQ(result, ERR_NONE);
        m_trees.push_back(head);
        return head;
    }

    // Parses the field (expecting result 0) and releases the tree at once.
    static void ParseAndRelease(const std::vector<uint8_t>& field) {
        KelvorErrorCode result = ERR_NONE;
        uint32_t head = ParseField(field, &result);
        EXPECT_EQ(result, ERR_NONE);
        Release(head);
    }

    static void Release(uint32_t head) {
        HGLOBAL handle = HandleFromValue(head);
        EXPECT_EQ(ReleaseExif(&handle), ERR_NONE);
        EXPECT_EQ(HandleValue(handle), 0u);
    }

private:
    size_t m_live = 0;
    uint64_t m_invalid = 0;
    std::vector<uint32_t> m_trees;
};

// A JPEG-like thumbnail: FF D8, then a counting pattern.
inline std::vector<uint8_t> Thumbnail(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(i * 7 + 3);
    }
    bytes[0] = 0xFF;
    bytes[1] = 0xD8;
    return bytes;
}

inline std::vector<uint8_t> MakerNoteBytes() {
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = uint8_t(100 - i);
    }
    return bytes;
}

struct SStandardField {
    bool bigEndian = false;
    bool lengthFirst = false; // JPEGInterchangeFormatLength before the offset
    size_t thumbnail = 5000;
};

// IFD0 with Make "Camera" (count 7), Orientation 6, an EXIF directory (with
// exposure, ISO, an interoperability directory and a 100-byte undefined maker
// note) and a GPS directory; IFD1 with a JPEG thumbnail.
inline std::vector<uint8_t> StandardField(const SStandardField& options = {}) {
    CExifBlob blob(options.bigEndian);
    int ifd0 = blob.Directory();
    int ifd1 = blob.Directory();
    int photo = blob.Directory();
    int interop = blob.Directory();
    int gps = blob.Directory();
    int thumbnail = blob.Data(Thumbnail(options.thumbnail));
    blob.Ascii(ifd0, 0x010F, "Camera");
    blob.Shorts(ifd0, 0x0112, {6});
    blob.Ascii(ifd0, 0x0132, "2024:05:06 07:08:09");
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Pointer(ifd0, 0x8825, gps);
    blob.Next(ifd0, ifd1);
    if (options.lengthFirst) {
        blob.Longs(ifd1, 0x0202, {uint32_t(options.thumbnail)});
        blob.DataOffset(ifd1, 0x0201, thumbnail);
    } else {
        blob.DataOffset(ifd1, 0x0201, thumbnail);
        blob.Longs(ifd1, 0x0202, {uint32_t(options.thumbnail)});
    }
    blob.Rationals(photo, 0x829A, {{1, 60}});
    blob.Rationals(photo, 0x829D, {{28, 10}});
    blob.Shorts(photo, 0x8827, {100});
    blob.Pointer(photo, 0xA005, interop);
    blob.Bytes(photo, 0x927C, 7, MakerNoteBytes());
    blob.Ascii(interop, 0x0001, "R98");
    blob.Ascii(gps, 0x0001, "N");
    blob.Rationals(gps, 0x0002, {{40, 1}, {26, 1}, {4910, 100}});
    return blob.Build();
}

} // namespace gwqvx::testing
