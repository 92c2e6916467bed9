// The layout of the native bitmaps (gwqvx/dib.hpp), under the names the
// library's own code uses for it: everything that builds or reads bitmaps
// (the read conduit, the channel decoder) shares one set of size rules.
#pragma once

#include "gwqvx/dib.hpp"

using gwqvx::SDibHeader;
using gwqvx::kDibHeaderBytes;
using gwqvx::kDibColourBytes;
using gwqvx::DibStride;
using gwqvx::DibDefaultColours;
using gwqvx::DibColourCount;
using gwqvx::DibBlockBytes;
using gwqvx::DibBytesFit;
using gwqvx::DibRowOffset;
using gwqvx::DibPixelByte;
using gwqvx::SDibView;
using gwqvx::ViewDib;
using gwqvx::CLockedDib;
