// The per-channel decoder: run-length packets, the run-length read-ahead
// given back, one deflate stream across rows, and the row window.
#include <cstring>

#include <gtest/gtest.h>

#include "channel_fixture.h"
#include "reader/channels/decompress.h"
#include "support/channel_data.h"
#include "support/leak_check.h"

namespace qvxtest {
namespace {

// Decodes rows of the given sizes from `data` (followed by the next
// header), finishes, and checks that the file stands at that header.
ChannelRows DecodeRows(uint16_t code, const std::vector<uint8_t>& data,
                       const std::vector<uint32_t>& counts) {
    COpenFile file(WithNextHeader(data));
    SDecompressor* context = nullptr;
    EXPECT_EQ(CreateDecompressor(code, &context), ERR_NONE);
    ChannelRows rows;
    for (uint32_t count : counts) {
        rows.emplace_back(count, 0xEE);
        EXPECT_EQ(DecompressRow(code, context, file, rows.back().data(), count), ERR_NONE);
    }
    EXPECT_EQ(FinishDecompressor(code, context, file), ERR_NONE);
    EXPECT_EQ(file.Position(), data.size());
    EXPECT_TRUE(AtNextHeader(file));
    return rows;
}

struct SRunLengthCase {
    const char* name;
    std::vector<uint8_t> data;
    std::vector<uint32_t> counts;
    ChannelRows rows;
};

ChannelRow Bytes128() {
    ChannelRow bytes;
    for (int i = 0; i < 128; ++i) {
        bytes.push_back(static_cast<uint8_t>(i * 3));
    }
    return bytes;
}

std::vector<uint8_t> Literal128() {
    std::vector<uint8_t> data{128};
    ChannelRow bytes = Bytes128();
    data.insert(data.end(), bytes.begin(), bytes.end());
    return data;
}

void PrintTo(const SRunLengthCase& c, std::ostream* out) {
    *out << c.name;
}

class RunLengthPackets : public ::testing::TestWithParam<SRunLengthCase> {};

TEST_P(RunLengthPackets, DecodeAndConsumeExactly) {
    const SRunLengthCase& c = GetParam();
    CLeakCheck leaks;
    EXPECT_EQ(DecodeRows(kChannelRunLength, c.data, c.counts), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLengthPackets,
    ::testing::Values(
        SRunLengthCase{"Run", {130, 7}, {2}, {{7, 7}}},
        SRunLengthCase{"Literal", {2, 1, 2}, {2}, {{1, 2}}},
        SRunLengthCase{"Literal128", Literal128(), {128}, {Bytes128()}},
        SRunLengthCase{"ControlZeroWritesNothing", {0, 129, 9}, {1}, {{9}}},
        SRunLengthCase{"Run127", {255, 4}, {127}, {ChannelRow(127, 4)}},
        SRunLengthCase{"PacketsAcrossRows", {1, 5, 130, 6, 2, 8, 9}, {3, 2}, {{5, 6, 6}, {8, 9}}},
        // A packet reaching past the row is consumed whole and cut at the
        // row's end; the next row starts with a new control byte.
        SRunLengthCase{"RunPastRowEnd", {133, 5, 129, 6}, {2, 1}, {{5, 5}, {6}}},
        SRunLengthCase{"LiteralPastRowEnd", {4, 1, 2, 3, 4, 130, 7}, {2, 2}, {{1, 2}, {7, 7}}},
        SRunLengthCase{"ZeroSizedRowReadsNothing", {130, 7}, {0, 2}, {{}, {7, 7}}}),
    [](const ::testing::TestParamInfo<SRunLengthCase>& info) { return info.param.name; });

TEST(RunLengthChannel, EndsInsideAReadBlockAndGivesTheRestBack) {
    CLeakCheck leaks;
    // Several rows whose data spans two 1024-byte reads and ends inside the
    // third.
    ChannelRows rows = PatternRows(400, 7);
    std::vector<uint8_t> data = RunLengthChannel(rows);
    ASSERT_GT(data.size(), 2048u);
    ASSERT_NE(data.size() % 1024, 0u);
    EXPECT_EQ(DecodeRows(kChannelRunLength, data, std::vector<uint32_t>(7, 400)), rows);
}

// Widths around 2041 make the input block that completes a single stored
// row end just before the stream's checksum.
class DeflateChannelTest : public ::testing::TestWithParam<std::tuple<uint32_t, uint32_t, int>> {};

TEST_P(DeflateChannelTest, NextHeaderFollowsTheStream) {
    auto [width, height, level] = GetParam();
    CLeakCheck leaks;
    ChannelRows rows = PatternRows(width, height, width);
    EXPECT_EQ(DecodeRows(kChannelDeflate, DeflateChannel(rows, level),
                         std::vector<uint32_t>(height, width)),
              rows);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DeflateChannelTest,
    ::testing::Values(std::make_tuple(1u, 1u, 6), std::make_tuple(13u, 9u, 6),
                      std::make_tuple(1500u, 3u, 6), std::make_tuple(3000u, 2u, 9),
                      std::make_tuple(700u, 5u, 0), std::make_tuple(2039u, 1u, 0),
                      std::make_tuple(2041u, 1u, 0), std::make_tuple(2044u, 1u, 0)));

TEST(DeflateChannel, ChecksumBeyondTheLastReadIsStillTaken) {
    CLeakCheck leaks;
    // 2 bytes of zlib header, 5 of stored-block header, 2041 data bytes:
    // the second 1024-byte read ends with the last data byte, the checksum
    // is left for the next read.
    ChannelRows rows = PatternRows(2041, 1);
    std::vector<uint8_t> data = DeflateChannel(rows, 0);
    ASSERT_EQ(data.size(), 2u + 5u + 2041u + 4u);
    EXPECT_EQ(DecodeRows(kChannelDeflate, data, {2041}), rows);
}

TEST(DeflateChannel, StreamEndingBeforeItsRowsGivesReadError) {
    CLeakCheck leaks;
    std::vector<uint8_t> data = DeflateChannel({{1, 2, 3}});
    COpenFile file(ByteWriter().Bytes(data).Append(NextHeader()).Fill(3000, 0).Data());
    SDecompressor* context = nullptr;
    ASSERT_EQ(CreateDecompressor(kChannelDeflate, &context), ERR_NONE);
    uint8_t row[5];
    EXPECT_EQ(DecompressRow(kChannelDeflate, context, file, row, 5), ERR_READ);
    EXPECT_EQ(FinishDecompressor(kChannelDeflate, context, file), ERR_NONE);

    // A stream that ended exactly with a row has nothing for the next one,
    // and nothing more is read for it.
    COpenFile second(WithNextHeader(data));
    ASSERT_EQ(CreateDecompressor(kChannelDeflate, &context), ERR_NONE);
    EXPECT_EQ(DecompressRow(kChannelDeflate, context, second, row, 3), ERR_NONE);
    uint64_t reads = second.Reads();
    EXPECT_EQ(DecompressRow(kChannelDeflate, context, second, row, 1), ERR_READ);
    EXPECT_EQ(second.Reads(), reads);
    EXPECT_EQ(FinishDecompressor(kChannelDeflate, context, second), ERR_NONE);
    EXPECT_EQ(second.Position(), data.size());
}

TEST(DeflateChannel, CorruptStreamsGiveReadError) {
    CLeakCheck leaks;
    std::vector<uint8_t> good = DeflateChannel(PatternRows(50, 4));
    std::vector<uint8_t> badHeader = good;
    badHeader[0] ^= 0x01; // header check fails
    std::vector<uint8_t> badChecksum = good;
    ASSERT_GE(badChecksum.size(), 4u);
    badChecksum.at(badChecksum.size() - 1) ^= 0x80; // the checksum fails
    std::vector<uint8_t> notDeflate(300, 0xFF);
    for (const auto& data : {badHeader, badChecksum, notDeflate}) {
        COpenFile file(WithNextHeader(data));
        SDecompressor* context = nullptr;
        ASSERT_EQ(CreateDecompressor(kChannelDeflate, &context), ERR_NONE);
        std::vector<uint8_t> row(50);
        KelvorErrorCode result = ERR_NONE;
        for (int y = 0; y < 4 && result == ERR_NONE; ++y) {
            result = DecompressRow(kChannelDeflate, context, file, row.data(), 50);
        }
        EXPECT_EQ(result, ERR_READ);
        FinishDecompressor(kChannelDeflate, context, file);
    }
}

// Only the window's bytes are written; every code consumes the whole row.
TEST(RowWindow, KeepsItsPartAndConsumesTheRow) {
    CLeakCheck leaks;
    ChannelRows rows = PatternRows(40, 3);
    for (uint16_t code : {kChannelRaw, kChannelRunLength, kChannelDeflate}) {
        SCOPED_TRACE(code);
        std::vector<uint8_t> data = EncodeChannel(code, rows);
        COpenFile file(WithNextHeader(data));
        SDecompressor* context = nullptr;
        ASSERT_EQ(CreateDecompressor(code, &context), ERR_NONE);
        const SRowWindow windows[] = {{nullptr, 0, 0}, {nullptr, 17, 0}, {nullptr, 5, 30}};
        for (int y = 0; y < 3; ++y) {
            std::vector<uint8_t> kept(windows[y].size + 1, 0xEE);
            SRowWindow window = windows[y];
            window.destination = window.size ? kept.data() : nullptr;
            ASSERT_EQ(DecompressRow(code, context, file, 40, window), ERR_NONE);
            auto from = rows[y].begin() + window.first;
            std::vector<uint8_t> expected(from, from + window.size);
            expected.push_back(0xEE);
            EXPECT_EQ(kept, expected) << "row " << y;
        }
        EXPECT_EQ(FinishDecompressor(code, context, file), ERR_NONE);
        EXPECT_EQ(file.Position(), data.size());
    }
}

TEST(Decompressor, RefusesUnknownCodesAndForeignContexts) {
    CLeakCheck leaks;
    COpenFile file(std::vector<uint8_t>(16, 1));
    uint8_t row[4];
    SDecompressor* context = reinterpret_cast<SDecompressor*>(&row);
    EXPECT_EQ(CreateDecompressor(3, &context), ERR_BAD_PARAMETER);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(DecompressRow(3, nullptr, file, row, 4), ERR_BAD_PARAMETER);
    EXPECT_EQ(FinishDecompressor(3, nullptr, file), ERR_BAD_PARAMETER);

    // A run-length context is not taken for a deflate one, nor a missing
    // one for either; finishing with the wrong code still releases it.
    ASSERT_EQ(CreateDecompressor(kChannelRunLength, &context), ERR_NONE);
    EXPECT_EQ(DecompressRow(kChannelDeflate, context, file, row, 4), ERR_BAD_PARAMETER);
    EXPECT_EQ(DecompressRow(kChannelRunLength, nullptr, file, row, 4), ERR_BAD_PARAMETER);
    // A window that leaves the row.
    EXPECT_EQ(DecompressRow(kChannelRunLength, context, file, 4, SRowWindow{row, 2, 3}),
              ERR_BAD_PARAMETER);
    EXPECT_EQ(DecompressRow(kChannelRunLength, context, file, 4, SRowWindow{nullptr, 0, 1}),
              ERR_BAD_PARAMETER);
    EXPECT_EQ(FinishDecompressor(kChannelDeflate, context, file), ERR_BAD_PARAMETER);
    EXPECT_EQ(file.Reads(), 0u);
}

} // namespace
} // namespace qvxtest
