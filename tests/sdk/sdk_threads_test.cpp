// The C interface on eight threads at once, each with files of its own,
// some read from disk and some from memory: every thread gets what one
// thread alone gets.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "sample_picture.h"
#include "sdk_fixture.h"
#include "support/temp_file.h"

namespace {

using namespace sdk_test;

// Everything one round decodes, for comparing rounds.
struct SRound {
    std::vector<uint8_t> picture;
    std::vector<uint8_t> thumbnail;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> layer;
    gwqvx_status status = GWQVX_OK;

    bool operator==(const SRound& other) const {
        return picture == other.picture && thumbnail == other.thumbnail &&
               frame == other.frame && layer == other.layer && status == other.status;
    }
};

SRound DecodeRound(const std::vector<uint8_t>& bytes, const char* path) {
    SRound round;
    SFile file;
    round.status = path ? gwqvx_open_path(path, nullptr, &file.file, nullptr)
                        : gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file,
                                            nullptr);
    const struct {
        gwqvx_item item;
        std::vector<uint8_t>* out;
    } items[] = {{GWQVX_ITEM_PICTURE, &round.picture},
                 {GWQVX_ITEM_THUMBNAIL, &round.thumbnail},
                 {GWQVX_ITEM_FRAME, &round.frame}};
    for (const auto& item : items) {
        SImage image;
        if (round.status == GWQVX_OK) {
            round.status = gwqvx_decode(file.file, item.item, GWQVX_FORMAT_RGBA8, &image.image);
        }
        if (round.status == GWQVX_OK) {
            *item.out = PixelsOf(image.image);
        }
    }
    SImage layer;
    if (round.status == GWQVX_OK) {
        round.status = gwqvx_decode_layer(file.file, 4, GWQVX_FORMAT_RGBA8, &layer.image);
    }
    if (round.status == GWQVX_OK) {
        round.layer = PixelsOf(layer.image);
    }
    return round;
}

TEST_F(Sdk, EightThreadsDecodeWhatOneDoes) {
    const std::vector<uint8_t> bytes = sample::SampleFileBytes();
    qvxtest::CTempFile path(bytes);
    const SRound serial = DecodeRound(bytes, nullptr);
    ASSERT_EQ(serial.status, GWQVX_OK);
    ASSERT_FALSE(serial.layer.empty());

    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                if (!(DecodeRound(bytes, t % 2 ? path.c_str() : nullptr) == serial)) {
                    ++differing;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(differing.load(), 0);
}

} // namespace
