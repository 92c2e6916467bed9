// Which decoder the C interface gives a stored stream: the caller's C
// callback first, then the caller's host decoder, then the library's own
// JPEG and PNG decoders unless the caller leaves them out; without one that
// knows the stream the answer is GWQVX_ERR_ENCODED, and a damaged stream is
// a damaged file. The exports keep to the host's decoder alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gwqvx/api.h"
#include "sdk_fixture.h"
#include "support/composite_blocks.h"
#include "support/image_codecs.h"
#include "support/qvx_blocks.h"
#include "support/stub_decoder.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;
using namespace sdk_test;

// A file whose composite is `stream`, stored encoded.
std::vector<uint8_t> EncodedFile(const std::vector<uint8_t>& stream) {
    return QvxFile({CompositeBank({CompositeFields(3, 2, 24, kStoredEncoded)},
                                  {EncodedCompositeBlock(stream)})})
        .Data();
}

std::vector<uint8_t> PngStream() {
    SPngSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.samples.assign(3 * 2 * 3, 90);
    return EncodePng(spec);
}

// The bytes of a 3 x 2 DIB: the stand-in host decoder's "encoding".
std::vector<uint8_t> DibStream() {
    const HGLOBAL dib = gwqvx_dib_new(3, 2, 24, 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
    std::vector<uint8_t> stream(bytes, bytes + GlobalSize(dib));
    GlobalUnlock(dib);
    GlobalFree(dib);
    return stream;
}

int CountingCallback(void* user, uint32_t, const uint8_t*, size_t, HGLOBAL* dib) {
    ++*static_cast<int*>(user);
    *dib = gwqvx_dib_new(3, 2, 24, 0);
    return 1;
}

int RefusingCallback(void* user, uint32_t, const uint8_t*, size_t, HGLOBAL*) {
    ++*static_cast<int*>(user);
    return 0;
}

gwqvx_status DecodePicture(const std::vector<uint8_t>& bytes, const gwqvx_options& options) {
    SFile file;
    gwqvx_status status =
        gwqvx_open_memory(bytes.data(), bytes.size(), &options, &file.file, nullptr);
    if (status == GWQVX_OK) {
        SImage image;
        image.image = GWQVX_IMAGE_INIT;
        status = gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &image.image);
    }
    return status;
}

TEST_F(Sdk, EachStreamGoesToTheDecoderItsOptionsChoose) {
    const std::vector<uint8_t> png = EncodedFile(PngStream());
    const std::vector<uint8_t> cutPng = [] {
        std::vector<uint8_t> stream = PngStream();
        stream.resize(stream.size() - 12); // no end chunk
        return EncodedFile(stream);
    }();
    const std::vector<uint8_t> dib = EncodedFile(DibStream());
    CStubDecoder host;
    int calls = 0;
    struct SCase {
        const char* name;
        const std::vector<uint8_t>* file;
        uint32_t flags;
        gwqvx_decode_stream_fn callback;
        VHostDecoder* decoder;
        gwqvx_status expected;
        int callbackCalls; // the callback's calls, in this case
        uint32_t hostCalls;
    } cases[] = {
        {"PNG, built-in", &png, 0, nullptr, nullptr, GWQVX_OK, 0, 0},
        {"PNG, none", &png, GWQVX_OPTION_NO_BUILTIN_DECODERS, nullptr, nullptr, GWQVX_ERR_ENCODED,
         0, 0},
        {"damaged PNG, built-in", &cutPng, 0, nullptr, nullptr, GWQVX_ERR_BAD_FILE, 0, 0},
        {"unknown stream, built-in", &dib, 0, nullptr, nullptr, GWQVX_ERR_ENCODED, 0, 0},
        {"unknown stream, host", &dib, 0, nullptr, &host, GWQVX_OK, 0, 1},
        {"callback before host", &dib, 0, CountingCallback, &host, GWQVX_OK, 1, 0},
        {"callback before built-in", &png, 0, CountingCallback, nullptr, GWQVX_OK, 1, 0},
        {"refusing callback", &png, 0, RefusingCallback, nullptr, GWQVX_ERR_BAD_FILE, 1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        host.calls = 0;
        gwqvx_options options = GWQVX_OPTIONS_INIT;
        options.flags = c.flags;
        options.decode_stream = c.callback;
        options.decode_stream_user = &calls;
        options.decoder = c.decoder;
        EXPECT_EQ(DecodePicture(*c.file, options), c.expected);
        EXPECT_EQ(calls, c.callbackCalls);
        EXPECT_EQ(host.calls, c.hostCalls);
    }
}

// The exports never use the library's own decoders: without a host decoder
// a PNG composite is a file they cannot decode, as before.
TEST_F(Sdk, TheExportsUseTheHostsDecoderAlone) {
    CTempFile file(EncodedFile(PngStream()));
    HGLOBAL image = 0;
    EXPECT_EQ(DecodeQVX(file.c_str(), &image, nullptr), 1);
    EXPECT_EQ(image, HGLOBAL(0));
    HGLOBAL thumbnail = 0;
    EXPECT_EQ(GetQVXThumbnail(file.c_str(), &thumbnail, nullptr), 1);
    CStubDecoder host(CStubDecoder::EBehaviour::kRefuse);
    EXPECT_EQ(DecodeQVX(file.c_str(), &image, &host), 1);
    EXPECT_EQ(host.calls, 1u);
}

} // namespace
