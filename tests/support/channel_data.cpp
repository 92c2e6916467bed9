/*
 * Turns rows of channel bytes into the stored forms a test file needs, and makes the rows
 * themselves from a seed. EncodeChannel picks the coder by compression code: run-length codes each
 * row separately, so no packet crosses a row boundary, while deflate joins the rows first and
 * compresses them as one stream. The functions share no state.
 */
#include "support/channel_data.h"

#include <algorithm>
#include <stdexcept>

#include <zlib.h>

namespace qvxtest {

namespace {

// Length of the run of equal bytes starting at `at`, at most 127.
size_t RunAt(const ChannelRow& row, size_t at) {
    size_t end = at + 1;
    while (end < row.size() && end - at < 127 && row[end] == row[at]) {
        ++end;
    }
    return end - at;
}

void AppendLiteral(std::vector<uint8_t>& out, const ChannelRow& row, size_t from, size_t to) {
    while (from < to) {
        size_t piece = std::min<size_t>(to - from, 128);
        out.push_back(static_cast<uint8_t>(piece));
        out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(from),
                   row.begin() + static_cast<std::ptrdiff_t>(from + piece));
        from += piece;
    }
}

} // namespace

std::vector<uint8_t> RawChannel(const ChannelRows& rows) {
    std::vector<uint8_t> out;
    for (const ChannelRow& row : rows) {
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> RunLengthRow(const ChannelRow& row) {
    std::vector<uint8_t> out;
    size_t literalStart = 0;
    size_t at = 0;
    while (at < row.size()) {
        size_t run = RunAt(row, at);
        // A run of one or two bytes stays in the pending literal, which begins at literalStart and
        // is written out when a longer run or the row's end is reached. The row 5 5 5 9 becomes
        // 131 5, then 1 9.
        if (run < 3) {
            at += run;
            continue;
        }
        AppendLiteral(out, row, literalStart, at);
        // Literal headers are 1 to 128 and run headers 131 to 255, so the header byte alone tells
        // them apart; the cap of 127 in RunAt keeps this sum within a byte.
        out.push_back(static_cast<uint8_t>(128 + run));
        out.push_back(row[at]);
        at += run;
        literalStart = at;
    }
    AppendLiteral(out, row, literalStart, row.size());
    return out;
}

std::vector<uint8_t> RunLengthChannel(const ChannelRows& rows) {
    std::vector<uint8_t> out;
    for (const ChannelRow& row : rows) {
        std::vector<uint8_t> coded = RunLengthRow(row);
        out.insert(out.end(), coded.begin(), coded.end());
    }
    return out;
}

std::vector<uint8_t> DeflateChannel(const ChannelRows& rows, int level) {
    std::vector<uint8_t> raw = RawChannel(rows);
    // compress2 takes the capacity in `size` and replaces it with the length written, hence the
    // resize afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> EncodeChannel(uint16_t code, const ChannelRows& rows) {
    switch (code) {
    case 0:
        return RawChannel(rows);
    case 1:
        return RunLengthChannel(rows);
    case 2:
        return DeflateChannel(rows);
    default:
        throw std::invalid_argument("unknown compression code");
    }
}

ChannelRows PatternRows(uint32_t width, uint32_t height, uint32_t seed) {
    ChannelRows rows(height, ChannelRow(width));
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            // Stretches of one value alternating with changing bytes.
            bool inRun = ((x / 9 + y + seed) % 3) == 0;
            // Stretches are 9 bytes wide and every third one is a run: with seed 1, bytes 18 to 26
            // of row 0 all hold 1.
            rows[y][x] =
                inRun ? static_cast<uint8_t>(y * 7 + seed) : static_cast<uint8_t>(state >> 16);
        }
    }
    return rows;
}

} // namespace qvxtest
