// Stand-in until the EXIF parser lands: parses nothing, frees the head block.
#include "exif/exif.h"

CErrorAutoThrow ParseExif(const KmmAccessor&, KmmAccessor&) {
    return CErrorAutoThrow();
}

KelvorErrorCode ReleaseExif(HGLOBAL* handle) {
    if (handle && *handle) {
        GlobalFree(*handle);
        *handle = 0;
    }
    return ERR_NONE;
}
