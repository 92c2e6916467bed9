// A stand-in for the host's decoder of encoded composites. Its "encoding" is
// the DIB itself: a stream decodes into a new global-memory block holding
// the same bytes. It can also refuse, answer no image, hand back a block
// that is not a DIB, or throw.
#pragma once

#include <cstdint>
#include <vector>

#include "gwqvx/gwqvx.h"

namespace qvxtest {

class CStubDecoder final : public VHostDecoder {
public:
    enum class EBehaviour {
        kCopy,            // a new block holding the stream's bytes
        kRefuse,          // answers 0 and no handle
        kRefuseWithBlock, // answers 0 but leaves a block in the handle
        kNoImage,         // answers 1 and no handle
        kThrowKelvor,     // throws CKException
        kThrowStandard,   // throws std::runtime_error
        kThrowInteger,    // throws an int
    };

    explicit CStubDecoder(EBehaviour behaviour = EBehaviour::kCopy) : m_behaviour(behaviour) {}

    uint8_t DecodeStream(const uint8_t* data, uint32_t length, HGLOBAL* image, int32_t fourth,
                         int32_t fifth) override;

    uint32_t calls = 0;
    std::vector<uint8_t> seen; // the last stream's bytes
    int32_t seenFourth = -1;
    int32_t seenFifth = -1;

private:
    EBehaviour m_behaviour;
};

} // namespace qvxtest
