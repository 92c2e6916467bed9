/*
 * Plays a host decoder whose answer is fixed when it is constructed. A call first records its
 * arguments and then acts out the chosen behaviour, so refused and throwing calls are counted and
 * can be inspected too.
 */
#include "support/stub_decoder.h"

#include <stdexcept>

#include "platform/kelvor_error.h"
#include "support/composite_blocks.h"

namespace qvxtest {

uint8_t CStubDecoder::DecodeStream(const uint8_t* data, uint32_t length, HGLOBAL* image,
                                   int32_t fourth, int32_t fifth) {
    ++calls;
    // A copy, so it stays readable after the caller's buffer is gone; each call replaces the
    // previous one's.
    seen.assign(data, data + length);
    seenFourth = fourth;
    seenFifth = fifth;
    switch (m_behaviour) {
    case EBehaviour::kCopy:
        *image = NewGlobalBlock(seen);
        return 1;
    case EBehaviour::kRefuse:
        return 0;
    case EBehaviour::kRefuseWithBlock:
        *image = NewGlobalBlock(seen);
        return 0;
    case EBehaviour::kNoImage:
        return 1;
    case EBehaviour::kThrowKelvor:
        *image = NewGlobalBlock(seen); // set before the failure: still the reader's
        throw CKException(ERR_OUT_OF_MEMORY);
    case EBehaviour::kThrowStandard:
        throw std::runtime_error("host decoder failed");
    // An int is not a std::exception, so only a handler for int or a catch-all stops it.
    case EBehaviour::kThrowInteger:
        throw 42;
    }
    return 0;
}

} // namespace qvxtest
