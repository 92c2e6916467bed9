// The decode request and the C++ entry over it: the read conduit's mode and
// options word, teardown on every path, the reader's codes and the file's
// description handed back, and progress reporting with cancellation.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "api/decode.h"
#include "api/decode_request.h"
#include "blend/blend_tables.h"
#include "platform/testing.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

std::vector<uint8_t> SampleFile() {
    SAttributesFields fields;
    fields.width = 12;
    fields.height = 34;
    fields.bitDepth = 8;
    return QvxFile({CreatorBlock({CreatorText(0, "me"), CreatorNumber(1, 5)}),
                    PaletteBlock({0x102030, 0x405060})},
                   fields)
        .Data();
}

TEST(DecodeRequest, EachModeAttachesItsReadConduitMode) {
    struct SCase {
        EDecodeMode mode;
        bool exif;
        uint32_t conduitMode;
    } cases[] = {
        {EDecodeMode::kImage, false, CGWReadConduit::kModeImage},
        {EDecodeMode::kFrame, false, CGWReadConduit::kModeFrame},
        {EDecodeMode::kThumbnail, false, CGWReadConduit::kModeThumbnail},
        {EDecodeMode::kFileInfo, false, CGWReadConduit::kModeFileInfo},
        {EDecodeMode::kFileInfo, true, CGWReadConduit::kModeFileInfo | CGWReadConduit::kModeExif},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.conduitMode);
        SDecodeRequest request;
        InitDecodeRequest(request);
        EXPECT_EQ(AttachDecodeRequest(request, c.mode, c.exif), ERR_NONE);
        EXPECT_EQ(request.conduit.Mode(), c.conduitMode);
    }
}

// The options word 31 reaches the read conduit and survives the format
// information the reader delivers at the end.
TEST(DecodeRequest, TheReadConduitGetsOptionsWord31) {
    CTempFile file(SampleFile());
    SDecodeRequest request;
    InitDecodeRequest(request);
    ASSERT_EQ(AttachDecodeRequest(request, EDecodeMode::kFileInfo, false), ERR_NONE);
    ASSERT_EQ(RunDecodeRequest(request, file.c_str(), nullptr, EBlockPause::kNone), ERR_NONE);
    uint32_t options = 0;
    EXPECT_EQ(request.conduit.GetFormatOptions(&options), ERR_NONE);
    EXPECT_EQ(options, kDecodeOptions);
    const SFormatInfo format = request.description.formatInfo; // packed: copied out
    EXPECT_EQ(format.options, kDecodeOptions);
    EXPECT_EQ(format.majorVersion, 4) << "format information delivered";
}

// Whatever the read gives, the file is closed and destroyed; after a failure the read conduit holds
// nothing, and once the request is gone nothing of it is left.
TEST(DecodeRequest, EveryRunIsTornDown) {
    CTempFile good(SampleFile());
    // Cut after the palette, which the read conduit holds in image mode.
    CTempFile damaged(ByteWriter(SampleFile()).Append(BlockHeader(1, 20)).Data());
    const std::string missing = TestDirectory() + "/missing.qvx";
    std::vector<std::string> debugMessages;
    gwqvx::testing::SetDebugSink([&](const char* text) { debugMessages.push_back(text); });
    for (const std::string& path : {good.Path(), damaged.Path(), missing}) {
        for (EDecodeMode mode : {EDecodeMode::kImage, EDecodeMode::kFrame, EDecodeMode::kThumbnail,
                                 EDecodeMode::kFileInfo}) {
            SCOPED_TRACE(path + " in mode " + std::to_string(int(mode)));
            CLeakCheck leaks;
            SDecodeRequest request;
            InitDecodeRequest(request);
            ASSERT_EQ(AttachDecodeRequest(request, mode, true), ERR_NONE);
            if (RunDecodeRequest(request, path.c_str(), nullptr, EBlockPause::kNone) != ERR_NONE) {
                EXPECT_EQ(leaks.Leaked(), 0) << "a failed run leaves the read conduit empty";
            }
            EXPECT_EQ(request.state.file, nullptr);
        }
    }
    gwqvx::testing::SetDebugSink({});
    EXPECT_TRUE(debugMessages.empty()) << debugMessages.front();
}

// The C++ entry hands back the reader's own code and the description as the
// read left it.
TEST(DecodeQvxFile, AnswersTheReadersCodeAndTheDescription) {
    const std::vector<uint8_t> sample = SampleFile();
    const size_t attributesEnd = QvxFile().Size();
    SAttributesFields badCompression;
    badCompression.compression = 9;
    struct SCase {
        const char* name;
        std::vector<uint8_t> bytes; // empty: the path names a directory
        KelvorErrorCode error;
        int32_t width; // as the description holds it afterwards
    } cases[] = {
        {"a good file", sample, ERR_NONE, 12},
        {"a file cut inside its creator block", ByteWriter(sample).Prefix(attributesEnd + 12),
         ERR_READ, 12},
        {"a file shorter than the header", ByteWriter(sample).Prefix(20), ERR_READ, 0},
        {"a foreign file", std::vector<uint8_t>(64, 0x42), ERR_BAD_FILE, 0},
        {"an unknown compression code", QvxFile({}, badCompression).Data(), ERR_BAD_PARAMETER, 0},
        {"a directory", {}, ERR_OPEN_READ, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CTempFile file(c.bytes);
        const std::string path = c.bytes.empty() ? TestDirectory() : file.Path();
        SDecodeResult result = DecodeQvxFile(path.c_str(), SDecodeSettings());
        EXPECT_TRUE(result.attached);
        EXPECT_EQ(result.error, c.error);
        const int32_t width = result.description.attributes.width;
        EXPECT_EQ(width, c.width);
        ReleaseDecodeResult(result);
    }
    SDecodeResult missing = DecodeQvxFile((TestDirectory() + "/none.qvx").c_str(), {});
    EXPECT_EQ(missing.error, ERR_OPEN_READ);
    EXPECT_EQ(DecodeQvxFile("", {}).error, ERR_BAD_PARAMETER);
}

TEST(DecodeQvxFile, ReportsProgressFromStartToEnd) {
    const std::vector<uint8_t> bytes = SampleFile();
    CTempFile file(bytes);
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    SDecodeSettings settings;
    settings.progress = [&](uint32_t current, uint32_t total) {
        calls.emplace_back(current, total);
        return true;
    };
    SDecodeResult result = DecodeQvxFile(file.c_str(), settings);
    EXPECT_EQ(result.error, ERR_NONE);
    ASSERT_GE(calls.size(), 3u);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    EXPECT_EQ(calls.front(), std::make_pair(0u, 100u));
    EXPECT_EQ(calls.back(), std::make_pair(size, size));
}

// A progress function that says stop, or fails, cancels the read; the
// request is torn down as after any failure.
TEST(DecodeQvxFile, AProgressFunctionCanStopTheRead) {
    CTempFile file(SampleFile());
    const DecodeProgress stoppers[] = {
        [](uint32_t, uint32_t) { return false; },
        [](uint32_t, uint32_t) -> bool { throw std::runtime_error("progress failed"); },
    };
    for (const DecodeProgress& stop : stoppers) {
        for (EDecodeMode mode : {EDecodeMode::kImage, EDecodeMode::kFileInfo}) {
            CLeakCheck leaks;
            SDecodeSettings settings;
            settings.mode = mode;
            settings.progress = stop;
            SDecodeResult result = DecodeQvxFile(file.c_str(), settings);
            EXPECT_EQ(result.error, ERR_CANCELLED);
            EXPECT_EQ(result.image, 0u);
            ReleaseDecodeResult(result);
        }
    }
    EXPECT_EQ(DecodeQvxFile(file.c_str(), {}).error, ERR_NONE) << "the next read is not stopped";
}

} // namespace
