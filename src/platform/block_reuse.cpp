// The Windows side: the system's GlobalAlloc keeps nothing for us.
#include "platform/block_reuse.h"

#if defined(_WIN32)

CBlockReuse::CBlockReuse() = default;
CBlockReuse::~CBlockReuse() = default;

#endif
