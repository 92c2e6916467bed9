// A global-memory block freed when the object goes.
#pragma once

#include "platform/global_block.h"

namespace qvxtest {

class COwnedBlock {
public:
    explicit COwnedBlock(HGLOBAL block = 0) : m_block(block) {}
    ~COwnedBlock() { ReleaseBlock(m_block); }
    COwnedBlock(const COwnedBlock&) = delete;
    COwnedBlock& operator=(const COwnedBlock&) = delete;

    HGLOBAL Get() const { return m_block; }

private:
    HGLOBAL m_block;
};

} // namespace qvxtest
