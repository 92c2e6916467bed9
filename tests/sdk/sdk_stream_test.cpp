// Opening from the caller's callbacks: the same answers as from a path and
// from memory (description, pixels, failures and where they happened) on
// whole and damaged files, callbacks that fail or give short reads, and
// the close callback called exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sample_picture.h"
#include "sdk_fixture.h"
#include "support/composite_blocks.h"
#include "support/layer_blocks.h"
#include "support/qvx_blocks.h"
#include "support/read_sweeps.h"
#include "support/temp_file.h"

namespace sdk_test {
namespace {

using namespace qvxtest;

// A source over bytes held in memory that hands out at most `chunk`
// bytes a read and can be made to fail.
struct SSource {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
    size_t chunk = 7;
    int64_t failReadAfter = -1; // bytes read before every read fails; -1 never
    bool failSeek = false;
    bool failLength = false;
    uint64_t bytesRead = 0;
    uint64_t reads = 0;
    int closes = 0;

    static int64_t Read(void* user, void* buffer, size_t count) {
        SSource& s = *static_cast<SSource*>(user);
        ++s.reads;
        if (s.failReadAfter >= 0 && s.bytesRead >= uint64_t(s.failReadAfter)) {
            return -1;
        }
        const uint64_t left = s.position < s.bytes.size() ? s.bytes.size() - s.position : 0;
        const size_t got = size_t(std::min<uint64_t>({count, left, s.chunk}));
        std::memcpy(buffer, s.bytes.data() + s.position, got);
        s.position += got;
        s.bytesRead += got;
        return int64_t(got);
    }
    static int Seek(void* user, uint64_t offset) {
        SSource& s = *static_cast<SSource*>(user);
        if (s.failSeek) {
            return -1;
        }
        s.position = offset;
        return 0;
    }
    static int64_t Length(void* user) {
        SSource& s = *static_cast<SSource*>(user);
        return s.failLength ? -1 : int64_t(s.bytes.size());
    }
    static void Close(void* user) { ++static_cast<SSource*>(user)->closes; }

    gwqvx_stream Stream() {
        gwqvx_stream stream = GWQVX_STREAM_INIT;
        stream.user = this;
        stream.read = Read;
        stream.seek = Seek;
        stream.length = Length;
        stream.close = Close;
        return stream;
    }
};

// What the C interface answers for one source: the open, the description,
// each item's pixels and the failures' places.
std::string Outcome(gwqvx_status opened, gwqvx_file* file, const gwqvx_failure& failure) {
    std::string text = "open " + std::to_string(opened);
    const auto place = [](const gwqvx_failure& f) {
        return " (" + std::to_string(f.code) + " " + std::to_string(f.block) + " " +
               std::to_string(f.block_offset) + " " + std::to_string(f.offset) + ")";
    };
    if (!file) {
        return text + place(failure);
    }
    gwqvx_info info = GWQVX_INFO_INIT;
    gwqvx_get_info(file, &info);
    text += " " + std::to_string(info.width) + "x" + std::to_string(info.height) + " layers " +
            std::to_string(info.layer_count);
    for (const gwqvx_item item : {GWQVX_ITEM_PICTURE, GWQVX_ITEM_THUMBNAIL, GWQVX_ITEM_FRAME}) {
        SImage image;
        const gwqvx_status status = gwqvx_decode(file, item, GWQVX_FORMAT_RGBA8, &image.image);
        text += " | " + std::to_string(status);
        if (status == GWQVX_OK) {
            const std::vector<uint8_t> pixels = PixelsOf(image.image);
            text += " " + std::to_string(image.image.width) + "x" +
                    std::to_string(image.image.height) + " " +
                    std::string(pixels.begin(), pixels.end());
        } else {
            gwqvx_failure last = GWQVX_FAILURE_INIT;
            gwqvx_last_failure(file, &last);
            text += place(last);
        }
    }
    gwqvx_layer layer = GWQVX_LAYER_INIT;
    text += " | layer " + std::to_string(gwqvx_get_layer(file, 0, &layer)) + " " + layer.name;
    return text;
}

std::string FromPath(const std::vector<uint8_t>& bytes) {
    CTempFile path(bytes);
    SFile file;
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    const gwqvx_status status = gwqvx_open_path(path.c_str(), nullptr, &file.file, &failure);
    return Outcome(status, file.file, failure);
}

std::string FromMemory(const std::vector<uint8_t>& bytes) {
    SFile file;
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    const gwqvx_status status =
        gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, &failure);
    return Outcome(status, file.file, failure);
}

std::string FromStream(const std::vector<uint8_t>& bytes) {
    SSource source;
    source.bytes = bytes;
    std::string outcome;
    {
        const gwqvx_stream stream = source.Stream();
        SFile file;
        gwqvx_failure failure = GWQVX_FAILURE_INIT;
        const gwqvx_status status = gwqvx_open_stream(&stream, nullptr, &file.file, &failure);
        outcome = Outcome(status, file.file, failure);
        EXPECT_EQ(source.closes, file.file ? 0 : 1);
    }
    EXPECT_EQ(source.closes, 1);
    return outcome;
}

SLayerFields ColourLayer(const char* name, uint8_t red, uint8_t green, uint8_t blue) {
    SLayerFields layer;
    layer.name = name;
    layer.channels = {{0, 1, Rows(4, 3, red)},
                      {0, 2, Rows(4, 3, green)},
                      {0, 3, Rows(4, 3, blue)},
                      {1, 0, Rows(4, 3, 128)}};
    return layer;
}

std::vector<std::vector<uint8_t>> Files() {
    const SStoredComposite full = PatternComposite(CompositeFields(4, 3, 24, 1), 11, true);
    const SStoredComposite thumbnail =
        PatternComposite(CompositeFields(2, 2, 8, 2, kStoredThumbnail), 12, true);
    return {
        LayeredFile({ColourLayer("below", 200, 100, 50), ColourLayer("above", 10, 20, 30)},
                    LayeredAttributes(4, 3, 24, 2, 2))
            .Data(),
        QvxFile({CompositeBankOf({thumbnail, full}), LayerBank({ColourLayer("only", 1, 2, 3)}, 1)})
            .Data(),
    };
}

TEST_F(Sdk, AStreamAnswersAsAPathAndMemoryDo) {
    for (const std::vector<uint8_t>& whole : Files()) {
        const std::string expected = FromPath(whole);
        ASSERT_NE(expected.find("| 0 4x3"), std::string::npos) << "the picture decodes";
        EXPECT_EQ(FromMemory(whole), expected);
        EXPECT_EQ(FromStream(whole), expected);
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE("cut to " + std::to_string(length));
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
            EXPECT_EQ(FromStream(cut), FromPath(cut));
        }
        ForEachByteChange(whole, {0xFF}, [&](const std::vector<uint8_t>& changed) {
            EXPECT_EQ(FromStream(changed), FromMemory(changed));
        });
    }
}

TEST_F(Sdk, FailingCallbacksFailTheCallAndCloseOnce) {
    const std::vector<uint8_t> whole = Files()[0];
    // A read that fails at any point (counted over all the reads) fails the
    // call that made it.
    for (int64_t after : {int64_t(0), int64_t(40), int64_t(200), int64_t(whole.size() + 100)}) {
        SCOPED_TRACE("reads fail after " + std::to_string(after) + " bytes");
        SSource source;
        source.bytes = whole;
        source.failReadAfter = after;
        const gwqvx_stream stream = source.Stream();
        SFile file;
        gwqvx_failure failure = GWQVX_FAILURE_INIT;
        const gwqvx_status opened = gwqvx_open_stream(&stream, nullptr, &file.file, &failure);
        if (opened != GWQVX_OK) {
            EXPECT_EQ(opened, GWQVX_ERR_READ);
            EXPECT_EQ(failure.code, GWQVX_ERR_READ);
            EXPECT_EQ(source.closes, 1);
            continue;
        }
        // Every decode reads the file again: the reads fail within this one.
        SImage image;
        EXPECT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image.image),
                  GWQVX_ERR_READ);
        gwqvx_close(file.file);
        file.file = nullptr;
        EXPECT_EQ(source.closes, 1);
    }
    SSource seekless;
    seekless.bytes = whole;
    seekless.failSeek = true;
    SSource lengthless;
    lengthless.bytes = whole;
    lengthless.failLength = true;
    for (auto [source, code] :
         {std::pair{&seekless, GWQVX_ERR_READ}, std::pair{&lengthless, GWQVX_ERR_SEEK}}) {
        const gwqvx_stream stream = source->Stream();
        SFile file;
        EXPECT_EQ(gwqvx_open_stream(&stream, nullptr, &file.file, nullptr), code);
        EXPECT_EQ(source->closes, 1);
    }
    // Refused arguments: the source is closed all the same when it can be.
    SSource refused;
    gwqvx_stream stream = refused.Stream();
    stream.read = nullptr;
    SFile file;
    EXPECT_EQ(gwqvx_open_stream(&stream, nullptr, &file.file, nullptr), GWQVX_ERR_BAD_PARAMETER);
    stream = refused.Stream();
    EXPECT_EQ(gwqvx_open_stream(&stream, nullptr, nullptr, nullptr), GWQVX_ERR_BAD_PARAMETER);
    EXPECT_EQ(refused.closes, 2);
    EXPECT_EQ(gwqvx_open_stream(nullptr, nullptr, &file.file, nullptr), GWQVX_ERR_BAD_PARAMETER);
}

// The reader's many small reads (block headers, chunk lengths, rows of
// run-length channels) are served from the stream's read-ahead: a decode
// calls the source about once per 64 KiB it reads, not once per read, and
// gives the path's pixels.
TEST_F(Sdk, AStreamIsReadInLargePieces) {
    for (const std::vector<uint8_t>& whole : {sample::SampleFileBytes(), Files()[0]}) {
        SSource source;
        source.bytes = whole;
        source.chunk = whole.size();
        const std::string expected = FromPath(whole);
        {
            const gwqvx_stream stream = source.Stream();
            SFile file;
            gwqvx_failure failure = GWQVX_FAILURE_INIT;
            const gwqvx_status status = gwqvx_open_stream(&stream, nullptr, &file.file, &failure);
            EXPECT_EQ(Outcome(status, file.file, failure), expected);
        }
        // Five reads of the file (the open, three items, the layer), each a
        // few calls more than its 64 KiB pieces where it seeks back.
        EXPECT_LE(source.reads, 5 * (whole.size() / (64 * 1024) + 4)) << source.reads;
    }
}

} // namespace
} // namespace sdk_test
