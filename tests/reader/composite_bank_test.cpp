// The composite image bank: which stored image is offered as the thumbnail
// and in what order, which is delivered as the full composite, the flags
// that tell the block loop what was delivered, and the move to the bank's
// end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "support/composite_blocks.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"

namespace {

using namespace qvxtest;

SStoredComposite Full() {
    return PatternComposite(CompositeFields(5, 3), 1, true);
}

SStoredComposite Thumbnail() {
    return PatternComposite(CompositeFields(2, 2, 24, 0, kStoredThumbnail), 2, false);
}

// The image handle a delivery was given (0 when none).
HGLOBAL DeliveredImage(const CRecordingConduit& conduit, const std::string& name, size_t nth = 0) {
    const SConduitCall* call = conduit.Find(name, nth);
    if (!call) {
        return 0;
    }
    if (name == "PutThumbnail") {
        return call->As<SBitmapPair>().image;
    }
    return HandleFromValue(static_cast<uint32_t>(call->values.at(0)));
}

// A reader run whose receiver keeps what it is given and answers
// AcceptThumbnail from `accepts` in turn (then 0).
struct SBankRun {
    explicit SBankRun(const ByteWriter& file, std::vector<uint8_t> accepts = {})
        : run(file), answers(std::move(accepts)) {
        run.conduit.KeepHandles(true);
        run.conduit.OnCall([this](const SConduitCall& call) {
            if (call.name == "AcceptThumbnail") {
                uint8_t answer = next < answers.size() ? answers[next] : 0;
                ++next;
                run.conduit.SetAnswer("AcceptThumbnail", answer);
            }
        });
    }
    void Want(const char* query) { run.conduit.SetAnswer(query, 1); }
    const CRecordingConduit& conduit() const { return run.conduit; }

    CReaderRun run;
    std::vector<uint8_t> answers;
    size_t next = 0;
};

TEST(CompositeBank, AFullCompositeAloneIsTheThumbnailCandidate) {
    CLeakCheck leaks;
    SStoredComposite full = Full();
    SBankRun bank(QvxFile({CompositeBankOf({full}), PaletteBlock({1})}), {1});
    bank.Want("WantThumbnail");
    ASSERT_EQ(bank.run.Read(), ERR_NONE);

    ASSERT_EQ(bank.conduit().Count("AcceptThumbnail"), 1u);
    const SConduitCall& offer = *bank.conduit().Find("AcceptThumbnail");
    SImageSize candidate = offer.As<SImageSize>();
    SImageSize image = offer.As2<SImageSize>();
    // The records are packed: a unary plus copies each field out before
    // the comparison binds a reference to it.
    EXPECT_EQ(+candidate.size, 14u);
    EXPECT_EQ(+candidate.width, 5);
    EXPECT_EQ(+candidate.height, 3);
    EXPECT_EQ(+candidate.bitDepth, 24);
    EXPECT_EQ(+image.size, 14u);
    EXPECT_EQ(+image.width, 4) << "the file's own size";
    EXPECT_EQ(+image.height, 3);
    EXPECT_EQ(+image.bitDepth, 24);

    SBitmapPair pair = bank.conduit().Find("PutThumbnail")->As<SBitmapPair>();
    EXPECT_EQ(+pair.size, 12u);
    EXPECT_EQ(GlobalBytes(pair.image), ExpectedDib(full));
    EXPECT_EQ(GlobalBytes(pair.transparency), ExpectedPlane(5, 3, full.alpha));
    EXPECT_EQ(bank.conduit().Count("PutCompositeWithAlpha"), 0u);
    EXPECT_EQ(bank.conduit().Count("PutPalette"), 0u) << "the thumbnail came: no palette needed";
}

// The thumbnail is offered first; when it is declined the full composite is
// offered next; declining both is not a failure.
TEST(CompositeBank, DeclinedCandidatesFallBackToTheFullComposite) {
    struct SCase {
        const char* name;
        std::vector<uint8_t> accepts;
        KelvorErrorCode putThumbnail;
        size_t offers;
        int delivered; // 0 the thumbnail, 1 the full composite, -1 none
    } cases[] = {
        {"the thumbnail accepted", {1}, ERR_NONE, 1, 0},
        {"the thumbnail declined, the full composite accepted", {0, 1}, ERR_NONE, 2, 1},
        {"an answer of 2 is no acceptance", {2, 1}, ERR_NONE, 2, 1},
        {"both declined", {0, 0}, ERR_NONE, 2, -1},
        {"PutThumbnail declines both", {1, 1}, ERR_DECLINED, 2, -1},
    };
    const SStoredComposite thumbnail = Thumbnail();
    const SStoredComposite full = Full();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SBankRun bank(QvxFile({CompositeBankOf({full, thumbnail}), PaletteBlock({1})}), c.accepts);
        bank.Want("WantThumbnail");
        bank.run.conduit.SetCode("PutThumbnail", c.putThumbnail);
        ASSERT_EQ(bank.run.Read(), ERR_NONE);
        ASSERT_EQ(bank.conduit().Count("AcceptThumbnail"), c.offers);
        EXPECT_EQ(bank.conduit().Find("AcceptThumbnail", 0)->As<SImageSize>().width, 2);
        if (c.offers > 1) {
            EXPECT_EQ(bank.conduit().Find("AcceptThumbnail", 1)->As<SImageSize>().width, 5);
        }
        if (c.delivered < 0) {
            EXPECT_EQ(bank.conduit().Count("PutPalette"), 1u) << "no thumbnail yet: read on";
            continue;
        }
        const SStoredComposite& expected = c.delivered == 0 ? thumbnail : full;
        size_t last = bank.conduit().Count("PutThumbnail") - 1;
        EXPECT_EQ(GlobalBytes(DeliveredImage(bank.conduit(), "PutThumbnail", last)),
                  ExpectedDib(expected));
        EXPECT_EQ(bank.conduit().Count("PutPalette"), 0u);
    }
}

TEST(CompositeBank, TheThumbnailBeforeTheFullCompositeIsMovedOverForAFrame) {
    CLeakCheck leaks;
    SStoredComposite full = Full();
    SBankRun bank(QvxFile({CompositeBankOf({Thumbnail(), full}), CreatorBlock({})}));
    bank.Want("WantLayers");
    bank.run.ReportProgress();
    ASSERT_EQ(bank.run.Read(), ERR_NONE);
    EXPECT_EQ(bank.conduit().Count("AcceptThumbnail"), 0u);
    const SConduitCall* delivery = bank.conduit().Find("PutCompositeWithAlpha");
    ASSERT_NE(delivery, nullptr);
    EXPECT_EQ(GlobalBytes(HandleFromValue(uint32_t(delivery->values[0]))), ExpectedDib(full));
    EXPECT_EQ(GlobalBytes(HandleFromValue(uint32_t(delivery->values[1]))),
              ExpectedPlane(5, 3, full.alpha));
    EXPECT_EQ(bank.conduit().Count("PutCreatorInfo"), 1u);
}

// A receiver that wants both gets the thumbnail first, then the full
// composite.
TEST(CompositeBank, BothWantedGiveTheThumbnailThenTheComposite) {
    CLeakCheck leaks;
    SBankRun bank(QvxFile({CompositeBankOf({Full(), Thumbnail()})}), {1});
    bank.Want("WantThumbnail");
    bank.Want("WantLayers");
    ASSERT_EQ(bank.run.Read(), ERR_NONE);
    std::vector<std::string> deliveries;
    for (const std::string& name : bank.conduit().Names()) {
        if (name == "PutThumbnail" || name == "PutCompositeWithAlpha") {
            deliveries.push_back(name);
        }
    }
    EXPECT_EQ(deliveries, (std::vector<std::string>{"PutThumbnail", "PutCompositeWithAlpha"}));
}

// Whatever the bank holds after what was read, the next block is found at
// the bank's stated end.
TEST(CompositeBank, TheReadGoesOnAtTheBanksEnd) {
    const SStoredComposite full = Full();
    struct SCase {
        const char* name;
        ByteWriter bank;
    } cases[] = {
        {"a count of 0", CompositeBank({}, {}, 12)},
        {"a count of 0 and nothing more", CompositeBank({}, {})},
        {"bytes after the image sub-blocks",
         CompositeBank({full.fields}, {ChannelCompositeBlock(full)}, 23)},
        {"an image of another type only",
         CompositeBank({CompositeFields(3, 3, 24, 0, 2)}, {FillerBlock(9, 40)})},
        {"images after the one read",
         CompositeBank({full.fields, full.fields},
                       {ChannelCompositeBlock(full), FillerBlock(77, 9)})},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SBankRun bank(QvxFile({c.bank, CreatorBlock({CreatorNumber(1, 9)})}), {1});
        bank.Want("WantThumbnail");
        bank.Want("WantLayers");
        ASSERT_EQ(bank.run.Read(), ERR_NONE);
        ASSERT_EQ(bank.conduit().Count("PutCreatorInfo"), 1u);
        EXPECT_EQ(bank.conduit().Find("PutCreatorInfo")->As<SCreatorInfo>().number1, 9u);
    }
}

// The block loop takes a composite or thumbnail as delivered only when an
// image was handed over. An encoded composite of length 0, or one stored
// without an image channel, gives none, and the palette and layers after
// the bank must still be read.
TEST(CompositeBank, NothingHandedOverIsNotTakenAsDelivered) {
    const SCompositeFields encoded = CompositeFields(4, 3, 24, kStoredEncoded);
    SStoredComposite alphaOnly = Full();
    alphaOnly.colour.clear();
    SStoredComposite empty = Full();
    empty.fields.width = 0;
    empty.colour = {{}, {}, {}};
    empty.alpha.clear();
    struct SCase {
        const char* name;
        ByteWriter bank;
        bool delivers;
    } cases[] = {
        {"an empty encoded composite", CompositeBank({encoded}, {EncodedCompositeBlock({})}),
         false},
        {"a composite with only a transparency channel", CompositeBankOf({alphaOnly}), false},
        {"a composite of width 0", CompositeBankOf({empty}), false},
        {"a composite with an image", CompositeBankOf({Full()}), true},
    };
    gwqvx::testing::SkipSleeping(true);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* mode : {"image", "thumbnail"}) {
            SCOPED_TRACE(mode);
            CLeakCheck leaks;
            uint64_t sleeps = gwqvx::testing::SleepCalls();
            SBankRun bank(QvxFile({c.bank, PaletteBlock({1, 2})}), {1});
            if (std::string(mode) == "image") {
                bank.Want("WantLayers");
                bank.Want("WantComposite");
            } else {
                bank.Want("WantThumbnail");
            }
            ASSERT_EQ(bank.run.Read(), ERR_NONE);
            EXPECT_EQ(bank.conduit().Count("PutPalette"), c.delivers ? 0u : 1u);
            bool paused = gwqvx::testing::SleepCalls() != sleeps;
            EXPECT_EQ(paused, c.delivers && std::string(mode) == "image");
        }
    }
    gwqvx::testing::SkipSleeping(false);
}

} // namespace
