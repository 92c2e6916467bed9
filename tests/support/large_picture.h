// A picture whose layers are large enough to be decoded on the pool's
// threads: two 24-bit deflate layers of side x side pixels, the upper one
// Multiply at part opacity with a transparency plane.
#pragma once

#include "support/layer_model.h"

namespace qvxtest {

SLayeredPicture LargeLayersPicture(int side);

} // namespace qvxtest
