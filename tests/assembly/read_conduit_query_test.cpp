// The read conduit's modes, its answers to the queries, and the
// descriptive records it copies into the description.
#include <array>
#include <cstring>
#include <functional>

#include "read_conduit_fixture.h"

namespace {

using assembly_test::NewBlock;
using assembly_test::ReadConduitTest;
using assembly_test::Val;

// Answers of WantLayers, WantComposite, NeedImage, WantThumbnail,
// AcceptThumbnail, WantAlphaChannels, WantExif.
using Answers = std::array<int, 7>;

class ReadConduitQueryTest : public ReadConduitTest {
protected:
    // The order of the calls must match the order given at Answers, because the tables compare by
    // position. One 1 by 1 size record serves as both arguments of AcceptThumbnail.
    Answers Ask() {
        const SImageSize size{sizeof(SImageSize), 1, 1, 8};
        return {T().WantLayers(C()),
                T().WantComposite(C()),
                conduit->NeedImage(),
                T().WantThumbnail(C()),
                T().AcceptThumbnail(C(), &size, &size),
                T().WantAlphaChannels(C()),
                T().WantExif(C())};
    }
    // Queries that answer no whatever is held.
    void ExpectAlwaysNo() {
        EXPECT_EQ(T().WantSelection(C()), 0);
        EXPECT_EQ(T().WantReserved7(C()), 0);
        EXPECT_EQ(T().WantReserved9(C()), 0);
        EXPECT_EQ(T().WantReserved10(C()), 0);
        EXPECT_EQ(T().WantReserved11(C()), 0);
        EXPECT_EQ(T().WantReserved12(C()), 0);
    }
};

TEST_F(ReadConduitQueryTest, EachModeAsksForItsOwnItems) {
    using Attach = std::function<KelvorErrorCode(CGWReadConduit&, SFileDescription*)>;
    struct Case {
        const char* name;
        // A std::function can be empty, which is how the table expresses the case that never
        // attaches; the loop tests it before calling.
        Attach attach;
        // The second argument of AttachForFileInfo shows up in the mode: 0 gives 1, while 1 gives
        // 3 and turns on WantExif.
        uint32_t mode;
        Answers answers;
    };
    // Image mode wants layers as well as a composite, since either can supply the picture. Frame
    // mode wants layers and alpha channels but answers 0 to NeedImage.
    const Case cases[] = {
        {"not attached", nullptr, 0, {0, 0, 0, 0, 0, 0, 0}},
        {"image", [](auto& c, auto* d) { return c.AttachForImage(d); }, 8, {1, 1, 1, 0, 0, 0, 0}},
        {"frame", [](auto& c, auto* d) { return c.AttachForFrame(d); }, 16, {1, 0, 0, 0, 0, 1, 0}},
        {"thumbnail",
         [](auto& c, auto* d) { return c.AttachForThumbnail(d); },
         4,
         {0, 0, 0, 1, 1, 0, 0}},
        {"file information",
         [](auto& c, auto* d) { return c.AttachForFileInfo(d, 0); },
         1,
         {0, 0, 0, 0, 0, 0, 0}},
        {"file information with EXIF",
         [](auto& c, auto* d) { return c.AttachForFileInfo(d, 1); },
         3,
         {0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a conduit without a mode from the case before; the unattached case
        // depends on it for its expected mode 0.
        Restart();
        if (c.attach) {
            ASSERT_EQ(c.attach(*conduit, &description), ERR_NONE);
        }
        EXPECT_EQ(conduit->Mode(), c.mode);
        EXPECT_EQ(Ask(), c.answers);
        ExpectAlwaysNo();
    }
}

TEST_F(ReadConduitQueryTest, AttachZeroesTheDescriptionAndWritesItsSizes) {
    // The filler makes the zero checks meaningful: a field that attaching did not clear would
    // still read as 0xAB bytes.
    std::memset(&description, 0xAB, sizeof description);
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    // The sizes are written as numbers, not as sizeof, so a change in the packing or fields of a
    // record fails here instead of passing unnoticed.
    EXPECT_EQ(Val(description.attributes.size), 61u);
    EXPECT_EQ(Val(description.formatInfo.size), 640u);
    EXPECT_EQ(Val(description.extendedInfo.size), 7u);
    EXPECT_EQ(Val(description.creatorInfo.size), 2900u);
    EXPECT_EQ(Val(description.attributes.width), 0);
    EXPECT_EQ(Val(description.formatInfo.options), 0u);
    // An index deep inside the largest record shows that clearing goes well beyond its leading
    // fields.
    EXPECT_EQ(Val(description.creatorInfo.text5[2111]), 0);
    EXPECT_EQ(Val(description.zero1), 0u);
    EXPECT_EQ(Val(description.exif), 0u);
}

TEST_F(ReadConduitQueryTest, AttachRefusesANullDescription) {
    EXPECT_EQ(conduit->AttachForImage(nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(conduit->AttachForFrame(nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(conduit->AttachForThumbnail(nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(conduit->AttachForFileInfo(nullptr, 1), ERR_BAD_PARAMETER);
    // A refused attach must not leave a mode behind, otherwise the queries would ask for items
    // with no description to put them in.
    EXPECT_EQ(conduit->Mode(), 0u);
    // Without a description nothing descriptive is accepted.
    const SExtendedInfo extended{sizeof(SExtendedInfo), 5, 1};
    // The record and the output pointer used below are valid, so the missing description is the
    // only ground for refusal.
    uint32_t value = 0;
    EXPECT_EQ(T().PutExtendedInfo(C(), &extended), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().SetFormatOptions(C(), 31), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().GetFormatOptions(C(), &value), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().GetFormatValue(C(), &value), ERR_BAD_PARAMETER);
}

TEST_F(ReadConduitQueryTest, QueriesFollowWhatIsHeld) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    // One held composite switches off three answers together: layers, composite and NeedImage.
    ASSERT_EQ(T().PutComposite(C(), NewBlock()), ERR_NONE);
    EXPECT_EQ(Ask(), (Answers{0, 0, 0, 0, 0, 0, 0}));
    // Taking the items does not end the mode, so the conduit asks again exactly as it did after
    // attaching.
    TakeAndFreeEverything();
    EXPECT_EQ(Ask(), (Answers{1, 1, 1, 0, 0, 0, 0})); // nothing held any more

    Restart();
    ASSERT_EQ(conduit->AttachForThumbnail(&description), ERR_NONE);
    // The second bitmap of the pair is 0; the first alone is enough to stop both WantThumbnail and
    // AcceptThumbnail.
    SBitmapPair pair{sizeof pair, NewBlock(), 0};
    ASSERT_EQ(T().PutThumbnail(C(), &pair), ERR_NONE);
    EXPECT_EQ(Ask(), (Answers{0, 0, 0, 0, 0, 0, 0}));

    Restart();
    ASSERT_EQ(conduit->AttachForFrame(&description), ERR_NONE);
    ASSERT_EQ(PutAlpha(NewBlock()), ERR_NONE);
    // Only the alpha answer drops from 1 to 0. Layers are still wanted, because the frame is
    // collected independently of the alpha channel.
    EXPECT_EQ(Ask(), (Answers{1, 0, 0, 0, 0, 0, 0}));
}

// Each sized record: the right size is accepted, any other size, a null
// record or a missing description is refused.
TEST_F(ReadConduitQueryTest, SizedRecordsAreChecked) {
    struct Case {
        const char* name;
        uint32_t size;
        // False only for GetThumbnailSize, which succeeds even before a conduit is attached.
        bool needsDescription;
        // Calls the entry with a record whose size field is `size`, or
        // with null.
        std::function<KelvorErrorCode(SConduit&, ConduitContext, uint32_t, bool)> call;
    };
    // Turns a member of the operation table and a record of the matching type into one uniform
    // call. The table is passed in at call time, so the cases can be built before Restart.
    auto with = [](auto entry, auto record) {
        return [entry, record](SConduit& t, ConduitContext c, uint32_t size, bool null) mutable {
            // The closure owns its copy of the record, hence mutable. The size is set anew for
            // each call because the Get operations write into that same copy.
            record.size = size;
            return (t.*entry)(c, null ? nullptr : &record);
        };
    };
    const Case cases[] = {
        {"PutImageAttributes", 61, true, with(&SConduit::PutImageAttributes, SImageAttributes{})},
        {"PutCreatorInfo", 2900, true, with(&SConduit::PutCreatorInfo, SCreatorInfo{})},
        {"PutFormatInfo", 640, true, with(&SConduit::PutFormatInfo, SFormatInfo{})},
        {"GetFormatInfo", 640, true, with(&SConduit::GetFormatInfo, SFormatInfo{})},
        {"GetThumbnailSize", 14, false, with(&SConduit::GetThumbnailSize, SImageSize{})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Run before attaching and with the correct size, so a refusal here can only come from the
        // missing description.
        EXPECT_EQ(c.call(T(), C(), c.size, false),
                  c.needsDescription ? ERR_BAD_PARAMETER : ERR_NONE);
        ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
        EXPECT_EQ(c.call(T(), C(), c.size, false), ERR_NONE);
        // Tries zero, one byte less, one byte more and an unrelated size. For GetThumbnailSize
        // these are 0, 13, 15 and 1599, so the check has to be for equality and not for a minimum.
        for (uint32_t wrong : {0u, c.size - 1, c.size + 1, 1599u}) {
            EXPECT_EQ(c.call(T(), C(), wrong, false), ERR_BAD_PARAMETER) << wrong;
        }
        EXPECT_EQ(c.call(T(), C(), c.size, true), ERR_BAD_PARAMETER);
    }
}

TEST_F(ReadConduitQueryTest, EveryRecordOperationRefusesNull) {
    // A description is attached first so that the null argument, and not a missing description, is
    // what each call refuses.
    ASSERT_EQ(conduit->AttachForFrame(&description), ERR_NONE);
    EXPECT_EQ(T().PutExtendedInfo(C(), nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().PutExifData(C(), nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().PutPalette(C(), nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().PutSelection(C(), nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().PutLayer(C(), nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().PutShape(C(), nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().PutThumbnail(C(), nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().PutAlphaChannel(C(), nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().GetFormatValue(C(), nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(T().GetFormatOptions(C(), nullptr), ERR_BAD_PARAMETER);
}

TEST_F(ReadConduitQueryTest, RecordsAreCopiedIntoTheDescription) {
    ASSERT_EQ(conduit->AttachForFileInfo(&description, 0), ERR_NONE);
    SImageAttributes attributes{};
    attributes.size = sizeof attributes;
    attributes.width = 640;
    attributes.bitDepth2 = 24;
    ASSERT_EQ(T().PutImageAttributes(C(), &attributes), ERR_NONE);
    // The record says EXIF is present although the attach did not ask for it. The value is copied
    // as given and is not adjusted to the mode.
    const SExtendedInfo extended{sizeof(SExtendedInfo), 5, 1};
    ASSERT_EQ(T().PutExtendedInfo(C(), &extended), ERR_NONE);
    SCreatorInfo creator{};
    creator.size = sizeof creator;
    std::strcpy(creator.text5, "a creator");
    creator.number7 = 9;
    ASSERT_EQ(T().PutCreatorInfo(C(), &creator), ERR_NONE);

    // The results are read from the description the test passed in, so the conduit writes straight
    // into the caller's object and no closing call is needed.
    EXPECT_EQ(Val(description.attributes.width), 640);
    EXPECT_EQ(Val(description.attributes.bitDepth2), 24);
    EXPECT_EQ(Val(description.extendedInfo.key0Value), 5);
    EXPECT_EQ(Val(description.extendedInfo.exifPresent), 1);
    EXPECT_STREQ(description.creatorInfo.text5, "a creator");
    EXPECT_EQ(Val(description.creatorInfo.number7), 9u);
}

// The reader's record carries 0 in the options word; the owner's 31 stays.
TEST_F(ReadConduitQueryTest, FormatInfoKeepsTheOptionsWord) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    // The options must be set before PutFormatInfo for this test to mean anything: the record that
    // follows has 0 there and would wipe out the 31 if it were copied whole.
    ASSERT_EQ(T().SetFormatOptions(C(), 31), ERR_NONE);
    SFormatInfo info{};
    info.size = sizeof info;
    info.compression = 8;
    info.formatValue = 77;
    info.majorVersion = 5;
    ASSERT_EQ(T().PutFormatInfo(C(), &info), ERR_NONE);
    EXPECT_EQ(Val(description.formatInfo.options), 31u);
    EXPECT_EQ(Val(description.formatInfo.compression), 8u);
    EXPECT_EQ(Val(description.formatInfo.majorVersion), 5);

    uint32_t value = 0;
    ASSERT_EQ(T().GetFormatOptions(C(), &value), ERR_NONE);
    EXPECT_EQ(value, 31u);
    // The value comes from the record just put, so one structure serves both sides: 77 from the
    // reader's record next to 31 from the owner.
    ASSERT_EQ(T().GetFormatValue(C(), &value), ERR_NONE);
    EXPECT_EQ(value, 77u);
    SFormatInfo out{};
    // The size must be filled in even for an output record, since GetFormatInfo refuses any other
    // value there.
    out.size = sizeof out;
    ASSERT_EQ(T().GetFormatInfo(C(), &out), ERR_NONE);
    EXPECT_EQ(Val(out.options), 31u);
    EXPECT_EQ(Val(out.majorVersion), 5);

    // Width, height and depth start as 5, 6 and 8, so the zeros below show that the call
    // overwrites them while the size field keeps 14.
    SImageSize size{sizeof size, 5, 6, 8};
    ASSERT_EQ(T().GetThumbnailSize(C(), &size), ERR_NONE);
    EXPECT_EQ(Val(size.size), 14u);
    EXPECT_EQ(Val(size.width), 0);
    EXPECT_EQ(Val(size.height), 0);
    EXPECT_EQ(Val(size.bitDepth), 0);
}

TEST_F(ReadConduitQueryTest, OperationsTheReaderNeverCallsAnswerFixedCodes) {
    ASSERT_EQ(conduit->AttachForImage(&description), ERR_NONE);
    SConduit& t = T();
    const ConduitContext c = C();
    // The operations are function pointers held in the table. A braced list needs a single element
    // type, so entries with another signature have to go in a loop or call of their own.
    for (auto entry : {t.Reserved34, t.Reserved35, t.Reserved36, t.Reserved39, t.Reserved40,
                       t.Reserved41, t.Reserved42, t.Reserved43, t.Reserved44, t.Reserved47,
                       t.Reserved49, t.Reserved50, t.Reserved51, t.Reserved52, t.Reserved55}) {
        EXPECT_EQ(entry(c, 1), ERR_NOT_SUPPORTED);
    }
    for (auto entry : {t.Reserved37, t.Reserved45, t.Reserved46}) {
        EXPECT_EQ(entry(c, 1, 2), ERR_NOT_SUPPORTED);
    }
    EXPECT_EQ(t.Reserved38(c), ERR_NOT_SUPPORTED);
    EXPECT_EQ(t.Reserved48(c), ERR_NOT_SUPPORTED);
    // These three report a read error instead of the not-supported code that the other refused
    // entries give.
    for (auto entry : {t.Reserved56, t.Reserved57, t.Reserved58}) {
        EXPECT_EQ(entry(c, 1), ERR_READ);
    }
    EXPECT_EQ(t.Reserved24(c, 1), ERR_NONE);
    // Succeeds in image mode although WantAlphaChannels answers no there, so the call is accepted
    // regardless of what was asked for.
    EXPECT_EQ(t.BeginAlphaChannels(c, 3), ERR_NONE);
    EXPECT_EQ(t.EndShapes(c), ERR_NONE);
}

} // namespace
