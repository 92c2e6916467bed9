/*
 * Fulfils the declared call without touching the file or the layer.
 */
#include "reader/vector_extension.h"

void ReadVectorExtension(SBlockLoop&, SLayerInfo&) {}
