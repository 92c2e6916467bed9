// Keeping large global blocks for the next request of the same size. A
// decode frees a layer's bitmaps just before the next layer asks for blocks
// of the same sizes; fresh memory from the system costs a fault and the
// zeroing of every page each time, and a block filled anyway (a colour
// bitmap filled with white) pays that for nothing.
#pragma once

// While one of these lives on a thread, the large global blocks freed on
// that thread (up to two at a time) are kept, and a later GlobalAlloc on
// that thread that fits one of them takes it: zeroed again when it asks
// for zeroed memory, as it is otherwise. A request that none fits gives
// them back before it takes fresh memory, and so does the end of the
// outermost scope: a kept block never sits beside a fresh one. Where the platform's own
// allocator serves (the Windows DLL) this does nothing.
class CBlockReuse {
public:
    CBlockReuse();
    ~CBlockReuse();
    CBlockReuse(const CBlockReuse&) = delete;
    CBlockReuse& operator=(const CBlockReuse&) = delete;
};
