// Stand-in until the layer compositing lands: paints nothing, so image-mode
// decodes of layered files end without a canvas. The layer's bitmaps are
// released as the interface promises.
#include "assembly/flatten.h"

KelvorErrorCode FlattenLayer(SFlattenState*, SLayerInfo* layer) {
    if (layer) {
        ReleaseLayerBitmaps(layer);
    }
    return ERR_NONE;
}
