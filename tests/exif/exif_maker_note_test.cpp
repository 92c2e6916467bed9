// The maker note in its directory form: its own tags, the generic directory
// of tag 1001, and a maker-note directory whose next link is not followed.
#include "exif_fixture.h"

namespace gwqvx::testing {
namespace {

class ExifMakerNoteTest : public ExifTest, public ::testing::WithParamInterface<bool> {
protected:
    // IFD0 -> EXIF directory -> maker note of type LONG -> its directory.
    void Start() {
        m_ifd0 = m_blob.Directory();
        m_photo = m_blob.Directory();
        m_note = m_blob.Directory();
        m_blob.Pointer(m_ifd0, 0x8769, m_photo);
        m_blob.Pointer(m_photo, 0x927C, m_note, 4);
    }
    SExifMakerNote ParseNote() {
        SExifImage image = Record<SExifImage>(Parse(m_blob.Build()));
        SExifPhoto photo = Record<SExifPhoto>(image.photo);
        return Record<SExifMakerNote>(photo.makerNote);
    }
    static std::vector<SExifTagEntry> Entries(const SExifMakerNote& note) {
        std::vector<uint8_t> bytes = BlockBytes(note.entries);
        std::vector<SExifTagEntry> entries(bytes.size() / sizeof(SExifTagEntry));
        std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(SExifTagEntry));
        return entries;
    }

    CExifBlob m_blob{GetParam()};
    int m_ifd0 = 0, m_photo = 0, m_note = 0;
};

TEST_P(ExifMakerNoteTest, DirectoryFormWithGenericEntries) {
    Start();
    int generic = m_blob.Directory();
    m_blob.Shorts(m_note, 0x0001, {7});
    m_blob.Bytes(m_note, 0x0002, 7, {1, 2, 3, 4, 5, 6});
    m_blob.Bytes(m_note, 0x03E8, 7, {9, 8, 7});
    m_blob.Pointer(m_note, 0x03E9, generic);
    m_blob.Shorts(generic, 0x0010, {300, 400});
    m_blob.Raw(generic, 0x0011, 12, 1, 0); // unknown type: skipped
    m_blob.Ascii(generic, 0x0012, "hello");
    m_blob.Raw(generic, 0x0013, 5, 0x20000000, 8); // 8 x count wraps to 0: outside
    m_blob.Rationals(generic, 0x0014, {{1, 3}}, 10);
    SExifMakerNote note = ParseNote();

    EXPECT_EQ(note.tag1.present, 1u);
    EXPECT_EQ(note.tag1.value[0], 7u);
    EXPECT_EQ(BlockBytes(note.tag2.block), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(BlockBytes(note.data.block), (std::vector<uint8_t>{9, 8, 7}));
    ASSERT_EQ(note.entryCount, 3u);
    std::vector<SExifTagEntry> entries = Entries(note);
    ASSERT_EQ(entries.size(), 5u); // room for every entry of the directory

    EXPECT_STREQ(entries[0].name, "UNDEFINED");
    EXPECT_EQ(entries[0].tag, 0x0010u);
    EXPECT_EQ(entries[0].type, 3u);
    EXPECT_EQ(entries[0].count, 2u);
    EXPECT_EQ(entries[0].size, 4u);
    EXPECT_EQ(BlockBytes(entries[0].block), (std::vector<uint8_t>{0x2C, 0x01, 0x90, 0x01}));
    EXPECT_EQ(entries[1].tag, 0x0012u);
    EXPECT_EQ(entries[1].type, 2u);
    EXPECT_EQ(ValueText(SExifValue{1, entries[1].block, 6}), std::string("hello\0", 6));
    EXPECT_EQ(entries[2].tag, 0x0014u);
    EXPECT_EQ(entries[2].count, 1u);
    EXPECT_EQ(entries[2].size, 8u);
    EXPECT_EQ(BlockBytes(entries[2].block), (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 0, 0}));
    for (size_t i = 3; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].tag, 0u);
        EXPECT_EQ(entries[i].block, 0u);
    }
}

// A generic directory where no entry can be kept: an empty array.
TEST_P(ExifMakerNoteTest, GenericDirectoryWithNothingToKeep) {
    Start();
    int generic = m_blob.Directory();
    m_blob.Pointer(m_note, 0x03E9, generic);
    m_blob.Raw(generic, 0x0011, 12, 1, 0);
    m_blob.Raw(generic, 0x0012, 2, 0, 0);
    SExifMakerNote note = ParseNote();
    EXPECT_EQ(note.entryCount, 0u);
}

// The record has no successor field: a next link, even to itself, is not
// followed and never written over tag 1's slot.
TEST_P(ExifMakerNoteTest, NextLinkIsNotFollowed) {
    Start();
    int other = m_blob.Directory();
    m_blob.Shorts(m_note, 0x0001, {3});
    m_blob.Next(m_note, other);
    m_blob.Shorts(other, 0x0001, {4});
    SExifMakerNote note = ParseNote();
    EXPECT_EQ(note.tag1.present, 1u);
    EXPECT_EQ(note.tag1.value[0], 3u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifMakerNoteTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BigEndian" : "LittleEndian";
                         });

} // namespace
} // namespace gwqvx::testing
