// What the exports do before they read: refuse bad arguments without
// touching anything, and zero every output they were given.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gwqvx/gwqvx.h"
#include "platform/testing.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

// Non-zero, so that a handle an export has set to 0 can be told from one it never wrote. The tests
// here compare this value but do not free it, as it names no memory.
constexpr HGLOBAL kSentinel = 0x5A5A;

// Every output any export can be given, preset to values no export writes
// on its own.
struct SOutputs {
    // Each preset is non-zero, so AllZero fails for a field the export skipped, and Untouched
    // fails for one it cleared.
    HGLOBAL image = kSentinel;
    HGLOBAL transparency = kSentinel;
    HGLOBAL alpha = kSentinel;
    int32_t width = -77;
    int32_t height = -88;
    uint16_t bitDepth = 0xBEEF;
    uint8_t exifPresent = 0xAB;
    HGLOBAL exif = kSentinel;

    // Compares with the same literals as the initialisers above, so a preset changed there must be
    // changed here too.
    bool Untouched() const {
        return image == kSentinel && transparency == kSentinel && alpha == kSentinel &&
               width == -77 && height == -88 && bitDepth == 0xBEEF && exifPresent == 0xAB &&
               exif == kSentinel;
    }
    // Looks at all eight fields. A caller whose export takes fewer outputs has to clear the others
    // itself first.
    bool AllZero() const {
        return image == 0 && transparency == 0 && alpha == 0 && width == 0 && height == 0 &&
               bitDepth == 0 && exifPresent == 0 && exif == 0;
    }
};

// One bad call. `call` gets the path of a good file and fresh outputs; the null and empty path
// cases ignore that path, and the null output cases use it, so just one argument is wrong at a
// time.
struct SRefusal {
    const char* name;
    std::function<int32_t(const char* file, SOutputs& o)> call;
};

TEST(ExportArguments, RefusedCallsAnswerOneAndTouchNothing) {
    // A complete file, so in the null output cases a failing read cannot be the reason for the
    // answer 1.
    CTempFile file(QvxFile().Data());
    const SRefusal refusals[] = {
        {"DecodeQVX null path",
         [](const char*, SOutputs& o) { return DecodeQVX(nullptr, &o.image, nullptr); }},
        {"DecodeQVX empty path",
         [](const char*, SOutputs& o) { return DecodeQVX("", &o.image, nullptr); }},
        {"DecodeQVX null image",
         [](const char* f, SOutputs&) { return DecodeQVX(f, nullptr, nullptr); }},
        {"GetQVXThumbnail null path",
         [](const char*, SOutputs& o) { return GetQVXThumbnail(nullptr, &o.image, nullptr); }},
        {"GetQVXThumbnail empty path",
         [](const char*, SOutputs& o) { return GetQVXThumbnail("", &o.image, nullptr); }},
        {"GetQVXThumbnail null thumbnail",
         [](const char* f, SOutputs&) { return GetQVXThumbnail(f, nullptr, nullptr); }},
        {"DecodeQVXAsFrame null path",
         [](const char*, SOutputs& o) {
             return DecodeQVXAsFrame(nullptr, &o.image, &o.transparency, &o.alpha, nullptr);
         }},
        {"DecodeQVXAsFrame empty path",
         [](const char*, SOutputs& o) {
             return DecodeQVXAsFrame("", &o.image, &o.transparency, &o.alpha, nullptr);
         }},
        {"DecodeQVXAsFrame null image",
         [](const char* f, SOutputs& o) {
             // The three handles are left out in turn while the other two are passed, so Untouched
             // also shows that those two were not zeroed before the refusal.
             return DecodeQVXAsFrame(f, nullptr, &o.transparency, &o.alpha, nullptr);
         }},
        {"DecodeQVXAsFrame null transparency",
         [](const char* f, SOutputs& o) {
             return DecodeQVXAsFrame(f, &o.image, nullptr, &o.alpha, nullptr);
         }},
        {"DecodeQVXAsFrame null alpha",
         [](const char* f, SOutputs& o) {
             return DecodeQVXAsFrame(f, &o.image, &o.transparency, nullptr, nullptr);
         }},
        {"GetQVXFileInfo null path",
         [](const char*, SOutputs& o) {
             // GetQVXFileInfo has path cases alone, because each of its outputs may be null; the
             // last test in this file passes it nulls.
             return GetQVXFileInfo(nullptr, &o.width, &o.height, &o.bitDepth, &o.exifPresent,
                                   &o.exif);
         }},
        {"GetQVXFileInfo empty path",
         [](const char*, SOutputs& o) {
             return GetQVXFileInfo("", &o.width, &o.height, &o.bitDepth, &o.exifPresent, &o.exif);
         }},
    };
    for (const SRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        CLeakCheck leaks;
        SOutputs outputs;
        // Counted after the file and the outputs are set up, so just the refused call lies between
        // the two readings. A call that allocated and then freed everything would get past the
        // leak check, but not past this count.
        const uint64_t allocationsBefore = gwqvx::testing::GlobalAllocCalls();
        // A failed read answers 1 as well, so this alone does not prove a refusal; the two checks
        // after it do.
        EXPECT_EQ(refusal.call(file.c_str(), outputs), 1);
        EXPECT_TRUE(outputs.Untouched());
        EXPECT_EQ(gwqvx::testing::GlobalAllocCalls(), allocationsBefore) << "the request ran";
    }
}

// A file that cannot be opened: the read fails after every output was set
// to zero.
TEST(ExportArguments, EveryGivenOutputIsZeroedBeforeTheRead) {
    // Not empty, so the path gets through the argument check and fails later, when the file is
    // opened.
    const std::string missing = TestDirectory() + "/no such file.qvx";
    const char* path = missing.c_str();
    SOutputs o;
    EXPECT_EQ(DecodeQVX(path, &o.image, nullptr), 1);
    EXPECT_EQ(o.image, 0u);
    // Brings the sentinels back. Without this the 0 that DecodeQVX left in `image` would satisfy
    // the next check even if GetQVXThumbnail wrote nothing.
    o = SOutputs();
    EXPECT_EQ(GetQVXThumbnail(path, &o.image, nullptr), 1);
    EXPECT_EQ(o.image, 0u);
    o = SOutputs();
    EXPECT_EQ(DecodeQVXAsFrame(path, &o.image, &o.transparency, &o.alpha, nullptr), 1);
    EXPECT_TRUE(o.image == 0 && o.transparency == 0 && o.alpha == 0);
    o = SOutputs();
    // The export has no parameter for these three, so they are cleared by hand to let AllZero
    // judge the five it does have.
    o.image = o.transparency = o.alpha = 0;
    EXPECT_EQ(GetQVXFileInfo(path, &o.width, &o.height, &o.bitDepth, &o.exifPresent, &o.exif), 1);
    EXPECT_TRUE(o.AllZero());
}

// GetQVXFileInfo writes only where it was given somewhere to write.
TEST(ExportArguments, FileInfoWritesOnlyTheOutputsGiven) {
    CTempFile file(QvxFile().Data());
    SOutputs o;
    // Nulls and real pointers alternate, so a null must not keep the outputs after it from being
    // written.
    EXPECT_EQ(GetQVXFileInfo(file.c_str(), nullptr, &o.height, nullptr, &o.exifPresent, nullptr),
              0);
    EXPECT_EQ(o.width, -77);
    EXPECT_EQ(o.height, 3);
    EXPECT_EQ(o.bitDepth, 0xBEEF);
    // The file has no EXIF block, yet the flag changes from 0xAB to 0: absence is reported, not
    // left unsaid.
    EXPECT_EQ(o.exifPresent, 0);
    EXPECT_EQ(o.exif, kSentinel);
    // Without any output the file is still read: a damaged one fails.
    EXPECT_EQ(GetQVXFileInfo(file.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // With no outputs given, the answer is the one sign that the read came to a bad end.
    CTempFile damaged(QvxFile().Prefix(60));
    EXPECT_EQ(GetQVXFileInfo(damaged.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

} // namespace
