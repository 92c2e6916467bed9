/*
 * Writes one layered picture to three files side by side, each storing the channel data its own
 * way. WriteBenchFiles fills in the three variants, opens a writer on each, then makes one layer's
 * pixels at a time and hands them to all three writers. A writer's constructor puts out the start
 * of the file, WriteLayer adds one block per layer, and Finish completes the bank header and
 * records the file size, so Finish must come after the last layer.
 */
#include "decode/bench_files.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "decode/bench_picture.h"
#include "support/byte_writer.h"

namespace bench {

namespace {

using qvxtest::ByteWriter;

// The bank's length is known at the end; its header is written with 0 and
// patched then.
constexpr long kBankLengthOffsetInHeader = 6;

class CVariantWriter {
public:
    CVariantWriter(SBenchVariant& variant, int32_t side, bool keepStreams)
        : m_variant(variant), m_side(side), m_keepStreams(keepStreams) {
        m_file = std::fopen(variant.path.c_str(), "wb");
        if (!m_file) {
            throw std::runtime_error("cannot write " + variant.path);
        }
        const ByteWriter start = qvxtest::Header(4, 0).Append(qvxtest::AttributesBlock(
            qvxtest::LayeredAttributes(side, side, 24, uint16_t(variant.layers), variant.code)));
        Write(start);
        // Nothing precedes these bytes in the file, so their count is also the offset of the bank
        // header.
        m_bankHeader = start.Size();
        Write(qvxtest::BlockHeader(3, 0));
    }
    ~CVariantWriter() {
        if (m_file) {
            std::fclose(m_file);
        }
    }
    CVariantWriter(const CVariantWriter&) = delete;
    CVariantWriter& operator=(const CVariantWriter&) = delete;

    // The order of the AddChannel calls fixes the order of the kept streams: entry 4 * layer + 0
    // to 3 of streamStart is red, green, blue, transparency. The green of layer 2 is entry 9.
    void WriteLayer(int layer, const SLayerChannels& channels) {
        ByteWriter body = qvxtest::LayerChunk(BenchLayerFields(layer, m_side));
        body.Append(qvxtest::BitmapChunk(4));
        AddChannel(body, 0, 1, channels.red);
        AddChannel(body, 0, 2, channels.green);
        AddChannel(body, 0, 3, channels.blue);
        AddChannel(body, 1, 0, channels.transparency);
        Write(qvxtest::Block(4, body));
    }

    void Finish() {
        // The 10 bytes of the bank header itself do not count: with the header at offset 100 and
        // 1110 bytes written, the body is 1000 long.
        const uint64_t bankBody = m_written - m_bankHeader - 10;
        const ByteWriter length = ByteWriter().U32(uint32_t(bankBody));
        // These four bytes overwrite the zero length, so they go through fwrite directly; Write
        // would add them to m_written and make fileBytes 4 too large.
        if (std::fseek(m_file, long(m_bankHeader) + kBankLengthOffsetInHeader, SEEK_SET) != 0 ||
            std::fwrite(length.Data().data(), 1, 4, m_file) != 4 || std::fclose(m_file) != 0) {
            m_file = nullptr;
            throw std::runtime_error("cannot write " + m_variant.path);
        }
        // Cleared so that the destructor does not close the file a second time.
        m_file = nullptr;
        m_variant.fileBytes = m_written;
    }

private:
    void AddChannel(ByteWriter& body, uint16_t type, uint16_t kind,
                    const qvxtest::ChannelRows& rows) {
        const std::vector<uint8_t> data = qvxtest::EncodeChannel(m_variant.code, rows);
        if (m_keepStreams) {
            // Noted before the bytes are appended: channels of 10 and 20 bytes start at 0 and 10.
            // A channel ends where the next one starts, the last at the end of `streams`.
            m_variant.streamStart.push_back(m_variant.streams.size());
            m_variant.streams.insert(m_variant.streams.end(), data.begin(), data.end());
        }
        body.Append(qvxtest::ChannelBlockOf(type, kind, data));
    }

    void Write(const ByteWriter& bytes) {
        if (std::fwrite(bytes.Data().data(), 1, bytes.Size(), m_file) != bytes.Size()) {
            throw std::runtime_error("cannot write " + m_variant.path);
        }
        m_written += bytes.Size();
    }

    SBenchVariant& m_variant;
    int32_t m_side;
    bool m_keepStreams;
    std::FILE* m_file = nullptr;
    uint64_t m_written = 0;
    uint64_t m_bankHeader = 0;
};

} // namespace

std::vector<SBenchVariant> WriteBenchFiles(const std::string& directory, int layers, int32_t side,
                                           bool keepStreams) {
    // Sized once, since the writers hold references to the elements: the vector must not grow
    // while they live.
    std::vector<SBenchVariant> variants(3);
    const char* const kNames[] = {"raw", "run-length", "deflate"};
    const std::string count = std::to_string(layers) + (layers == 1 ? " layer" : " layers");
    // The index doubles as the code given to EncodeChannel, so kNames has to stay in code order.
    for (uint16_t code = 0; code < 3; ++code) {
        variants[code].name = count + "/" + kNames[code];
        variants[code].code = code;
        variants[code].layers = layers;
        variants[code].path = directory + "/bench-" + std::to_string(layers) + "-" +
                              std::to_string(side) + "-" + kNames[code] + ".qvx";
    }
    CVariantWriter raw(variants[0], side, keepStreams);
    CVariantWriter runLength(variants[1], side, keepStreams);
    CVariantWriter deflate(variants[2], side, keepStreams);
    for (int layer = 0; layer < layers; ++layer) {
        const SLayerChannels channels = BenchLayerChannels(layer, side);
        for (CVariantWriter* writer : {&raw, &runLength, &deflate}) {
            writer->WriteLayer(layer, channels);
        }
    }
    for (CVariantWriter* writer : {&raw, &runLength, &deflate}) {
        writer->Finish();
    }
    return variants;
}

} // namespace bench
