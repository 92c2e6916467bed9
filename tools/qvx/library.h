// What the tool takes from the library: its public interface and nothing
// else, with the C++ helpers for native bitmaps under short names.
#pragma once

#include "gwqvx/dib.hpp"
#include "gwqvx/gwqvx.h"

using gwqvx::CLockedBlock;
using gwqvx::CLockedDib;
using gwqvx::HandleFromValue;
using gwqvx::IsGreyRamp;
using gwqvx::kDibColourBytes;
using gwqvx::ReleaseBlock;
using gwqvx::SDibHeader;
using gwqvx::SDibView;
