// The library's own stream decoders on streams made here: every PNG layout,
// JPEG in colour and grey, the answer through the C interface's decoder,
// and damaged, truncated and oversized streams answering no with nothing
// left behind.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include "api/stream_decoder.h"
#include "codecs/stream_decoders.h"
#include "platform/global_block.h"
#include "platform/testing.h"
#include "support/dib_view.h"
#include "support/image_codecs.h"
#include "support/leak_check.h"
#include "support/owned_block.h"

namespace {

using namespace qvxtest;

constexpr uint32_t kWidth = 5; // rows of 15 bytes at 24 bits: the DIB pads them
constexpr uint32_t kHeight = 4;

// The picture every PNG case stores, as red, green, blue and alpha.
std::array<uint8_t, 4> Truth(uint32_t x, uint32_t y) {
    return {uint8_t(40 * x + 7), uint8_t(60 * y + 3), uint8_t(11 * x * y), uint8_t(x * 60 + y * 5)};
}

uint8_t OverWhite(uint32_t value, uint32_t alpha) {
    return uint8_t((value * alpha + 255 * (255 - alpha) + 128) / 255);
}

struct SPngCase {
    const char* name;
    int colourType;
    int bitDepth;
    bool interlaced;
};

// The samples of the picture in the case's layout: grey takes the red
// value, 16-bit samples repeat the byte, palette images use four entries.
SPngSpec SpecFor(const SPngCase& c) {
    SPngSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.colourType = c.colourType;
    spec.bitDepth = c.bitDepth;
    spec.interlaced = c.interlaced;
    if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
        spec.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 99, 199}};
        spec.transparency = {255, 128, 0, 30};
    }
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const std::array<uint8_t, 4> p = Truth(x, y);
            std::vector<uint8_t> samples;
            switch (c.colourType) {
            case PNG_COLOR_TYPE_GRAY:
                samples = {p[0]};
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                samples = {p[0], p[3]};
                break;
            case PNG_COLOR_TYPE_RGB:
                samples = {p[0], p[1], p[2]};
                break;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                samples = {p[0], p[1], p[2], p[3]};
                break;
            default:
                break;
            }
            for (uint8_t s : samples) {
                spec.samples.push_back(s);
                if (c.bitDepth == 16) {
                    spec.samples.push_back(uint8_t(s ^ 0x5A)); // the low byte is cut
                }
            }
        }
    }
    if (c.colourType == PNG_COLOR_TYPE_PALETTE) { // 4-bit indexes (x + y) % 4, rows of 3 bytes
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; x += 2) {
                const uint32_t left = (x + y) % 4;
                const uint32_t right = x + 1 < kWidth ? (x + 1 + y) % 4 : 0;
                spec.samples.push_back(uint8_t(left << 4 | right));
            }
        }
    }
    return spec;
}

// What the DIB must hold at (x, y): grey or red, green, blue, merged over
// white by the stream's alpha.
std::array<uint8_t, 3> Expected(const SPngCase& c, const SPngSpec& spec, uint32_t x, uint32_t y) {
    std::array<uint8_t, 4> p = Truth(x, y);
    if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
        const uint32_t index = (x + y) % 4;
        p = {spec.palette[index][0], spec.palette[index][1], spec.palette[index][2],
             spec.transparency[index]};
    }
    const bool alpha = (c.colourType & PNG_COLOR_MASK_ALPHA) || !spec.transparency.empty();
    const uint32_t a = alpha ? p[3] : 255;
    if (!(c.colourType & PNG_COLOR_MASK_COLOR)) {
        const uint8_t grey = OverWhite(p[0], a);
        return {grey, grey, grey};
    }
    return {OverWhite(p[0], a), OverWhite(p[1], a), OverWhite(p[2], a)};
}

TEST(PngStream, EveryLayoutBecomesGreyOrBgr) {
    const SPngCase cases[] = {
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false},
        {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, false},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"palette with tRNS", PNG_COLOR_TYPE_PALETTE, 4, false},
        {"RGB interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        {"grey and alpha interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true},
    };
    for (const SPngCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        const SPngSpec spec = SpecFor(c);
        const std::vector<uint8_t> stream = EncodePng(spec);
        COwnedBlock dib(DecodePngStream(stream.data(), stream.size()));
        CDibView view(dib.Get());
        ASSERT_TRUE(view.Valid());
        EXPECT_EQ(view.Width(), int32_t(kWidth));
        EXPECT_EQ(view.Height(), int32_t(kHeight));
        const bool grey = !(c.colourType & PNG_COLOR_MASK_COLOR);
        EXPECT_EQ(view.BitCount(), grey ? 8 : 24);
        EXPECT_EQ(view.IsGreyRamp(), grey);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                ASSERT_EQ(view.Rgb(int32_t(x), int32_t(y)), Expected(c, spec, x, y))
                    << x << ", " << y;
            }
        }
    }
}

// A grey of 1 bit is stretched to the full range.
TEST(PngStream, GreyOfOneBitBecomesBlackAndWhite) {
    SPngSpec spec;
    spec.width = 10;
    spec.height = 1;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.bitDepth = 1;
    spec.samples = {0xA5, 0x80};
    const std::vector<uint8_t> stream = EncodePng(spec);
    COwnedBlock dib(DecodePngStream(stream.data(), stream.size()));
    CDibView view(dib.Get());
    ASSERT_TRUE(view.Valid());
    const uint32_t expected[10] = {255, 0, 255, 0, 0, 255, 0, 255, 255, 0};
    for (int32_t x = 0; x < 10; ++x) {
        EXPECT_EQ(view.Index(x, 0), expected[x]) << x;
    }
}

// Four flat 8 x 8 blocks: red, green, blue and white (grey: four levels).
std::vector<uint8_t> Quadrants(int components) {
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const uint8_t greys[4] = {0, 90, 170, 255};
    std::vector<uint8_t> samples;
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const int quadrant = (y / 8) * 2 + x / 8;
            if (components == 1) {
                samples.push_back(greys[quadrant]);
            } else {
                samples.insert(samples.end(), colours[quadrant], colours[quadrant] + 3);
            }
        }
    }
    return samples;
}

bool Near(const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > 6) {
            return false;
        }
    }
    return true;
}

TEST(JpegStream, ColourAndGreyStreams) {
    struct SCase {
        const char* name;
        int components;
        EJpegScans scans;
    };
    const SCase cases[] = {
        {"colour", 3, EJpegScans::kBaseline},
        {"colour progressive", 3, EJpegScans::kProgressive},
        {"grey", 1, EJpegScans::kBaseline},
        {"grey progressive", 1, EJpegScans::kProgressive},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        const std::vector<uint8_t> samples = Quadrants(c.components);
        const std::vector<uint8_t> stream = EncodeJpeg(16, 16, c.components, samples, 100, c.scans);
        COwnedBlock dib(DecodeJpegStream(stream.data(), stream.size()));
        CDibView view(dib.Get());
        ASSERT_TRUE(view.Valid());
        EXPECT_EQ(view.BitCount(), c.components == 1 ? 8 : 24);
        EXPECT_EQ(view.IsGreyRamp(), c.components == 1);
        for (int32_t y = 2; y < 16; y += 8) {
            for (int32_t x = 2; x < 16; x += 8) {
                const uint8_t* s = &samples[size_t(y * 16 + x) * c.components];
                const std::array<uint8_t, 3> want = c.components == 1
                                                        ? std::array<uint8_t, 3>{s[0], s[0], s[0]}
                                                        : std::array<uint8_t, 3>{s[0], s[1], s[2]};
                EXPECT_TRUE(Near(view.Rgb(x, y), want)) << x << ", " << y;
            }
        }
    }
}

// The C interface's decoder with the default options: the built-in
// decoders by the stream's signature, no for anything else.
TEST(StreamDecoders, AnswerThroughTheHostInterface) {
    CLeakCheck leaks;
    const gwqvx_options options = GWQVX_OPTIONS_INIT;
    CStreamDecoder streams(options);
    VHostDecoder* decoder = &streams;
    const std::vector<uint8_t> png = EncodePng(SpecFor({"RGB", PNG_COLOR_TYPE_RGB, 8, false}));
    const std::vector<uint8_t> jpeg = EncodeJpeg(16, 16, 3, Quadrants(3));
    for (const std::vector<uint8_t>* stream : {&png, &jpeg}) {
        HGLOBAL image = 0;
        EXPECT_EQ(decoder->DecodeStream(stream->data(), uint32_t(stream->size()), &image, 4, 0), 1);
        COwnedBlock owned(image);
        EXPECT_TRUE(CDibView(image).Valid());
    }
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    HGLOBAL untouched = 0;
    EXPECT_FALSE(streams.MetNoDecoder());
    EXPECT_EQ(decoder->DecodeStream(gif.data(), uint32_t(gif.size()), &untouched, 4, 0), 0);
    EXPECT_EQ(untouched, 0u);
    EXPECT_TRUE(streams.MetNoDecoder());
    EXPECT_EQ(decoder->DecodeStream(nullptr, 10, &untouched, 4, 0), 0);
    EXPECT_EQ(decoder->DecodeStream(png.data(), uint32_t(png.size()), nullptr, 4, 0), 0);
    EXPECT_EQ(untouched, 0u);
}

// The decoder a stream's signature picks.
HGLOBAL Decode(const std::vector<uint8_t>& stream) {
    switch (StreamEncoding(stream.data(), stream.size())) {
    case EStreamEncoding::kStreamPng:
        return DecodePngStream(stream.data(), stream.size());
    case EStreamEncoding::kStreamJpeg:
        return DecodeJpegStream(stream.data(), stream.size());
    case EStreamEncoding::kStreamUnknown:
        break;
    }
    return 0;
}

// A PNG's header chunk with other sides, its checksum made to match.
std::vector<uint8_t> WithPngSides(std::vector<uint8_t> stream, uint32_t width, uint32_t height) {
    const uint32_t sides[2] = {width, height};
    for (int i = 0; i < 2; ++i) {
        for (int b = 0; b < 4; ++b) {
            stream[16 + 4 * i + b] = uint8_t(sides[i] >> (24 - 8 * b));
        }
    }
    const uint32_t crc = uint32_t(crc32(0, stream.data() + 12, 17));
    for (int b = 0; b < 4; ++b) {
        stream[29 + b] = uint8_t(crc >> (24 - 8 * b));
    }
    return stream;
}

// A JPEG's frame header with other sides.
std::vector<uint8_t> WithJpegSides(std::vector<uint8_t> stream, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 8 < stream.size(); ++i) {
        if (stream[i] == 0xFF && (stream[i + 1] == 0xC0 || stream[i + 1] == 0xC2)) {
            stream[i + 5] = uint8_t(height >> 8);
            stream[i + 6] = uint8_t(height);
            stream[i + 7] = uint8_t(width >> 8);
            stream[i + 8] = uint8_t(width);
            break;
        }
    }
    return stream;
}

// Sides the library's bitmaps cannot have, or a bitmap larger than the
// largest block, are refused before the pixels are read; so are colour
// spaces other than grey and RGB, and a progressive stream of more scans
// than any encoder writes.
TEST(StreamDecoders, StreamsBeyondTheLimitsAnswerNo) {
    gwqvx::testing::ResetPeakGlobalBytes();
    CLeakCheck leaks;
    const std::vector<uint8_t> png = EncodePng(SpecFor({"RGB", PNG_COLOR_TYPE_RGB, 8, false}));
    const std::vector<uint8_t> jpeg = EncodeJpeg(16, 16, 3, Quadrants(3));
    const std::vector<uint8_t> cmyk(16 * 16 * 4, 100);
    struct SCase {
        const char* name;
        std::vector<uint8_t> stream;
    };
    const SCase cases[] = {
        {"PNG wider than 65535", WithPngSides(png, 65536, 1)},
        {"PNG of 40000 x 40000 RGB", WithPngSides(png, 40000, 40000)},
        {"PNG of zero width", WithPngSides(png, 0, 4)},
        {"JPEG of 65500 x 65500", WithJpegSides(jpeg, 65500, 65500)},
        {"CMYK JPEG", EncodeJpeg(16, 16, 4, cmyk)},
        {"JPEG of 190 scans",
         EncodeJpeg(16, 16, 3, Quadrants(3), 90, EJpegScans::kOneScanPerCoefficient)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.stream), 0u);
    }
    EXPECT_LT(gwqvx::testing::PeakGlobalBytes(), uint64_t(1) << 20) << "refused after allocating";
}

// Every cut of a stream, and every byte of a PNG turned over (each chunk
// has a checksum), answers no; byte changes in a JPEG, which has none,
// may decode but never crash or leak.
TEST(StreamDecoders, DamagedStreamsAnswerNoAndLeaveNothing) {
    CLeakCheck leaks;
    const std::vector<uint8_t> png =
        EncodePng(SpecFor({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false}));
    const std::vector<uint8_t> jpeg =
        EncodeJpeg(16, 16, 3, Quadrants(3), 90, EJpegScans::kProgressive);
    for (const std::vector<uint8_t>* stream : {&png, &jpeg}) {
        for (size_t length = 0; length < stream->size(); ++length) {
            std::vector<uint8_t> cut(stream->begin(), stream->begin() + ptrdiff_t(length));
            ASSERT_EQ(Decode(cut), 0u) << "cut at " << length;
        }
    }
    for (size_t i = 0; i < png.size(); ++i) {
        std::vector<uint8_t> changed = png;
        changed[i] ^= 0xFF;
        ASSERT_EQ(Decode(changed), 0u) << "byte " << i;
    }
    for (size_t i = 0; i < jpeg.size(); ++i) {
        std::vector<uint8_t> changed = jpeg;
        changed[i] ^= 0xFF;
        ReleaseBlock(Decode(changed));
    }
}

TEST(StreamDecoders, AFailedAllocationAnswersNo) {
    const std::vector<uint8_t> png =
        EncodePng(SpecFor({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, true}));
    const std::vector<uint8_t> jpeg = EncodeJpeg(16, 16, 1, Quadrants(1));
    for (const std::vector<uint8_t>* stream : {&png, &jpeg}) {
        ForEachAllocationFailure([&](uint64_t failing) {
            COwnedBlock dib(Decode(*stream));
            EXPECT_EQ(dib.Get() != 0, failing == 0);
        });
    }
}

} // namespace
