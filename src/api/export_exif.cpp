// ReleaseQVXExifData: frees a parsed-EXIF tree that GetQVXFileInfo handed out.
#include "exif/exif.h"
#include "gwqvx/exif.h"
#include "platform/mfc.h"

extern "C" GWQVX_API int32_t ReleaseQVXExifData(HGLOBAL* exif) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!exif) {
        return 1;
    }
    try {
        ReleaseExif(exif);
    } catch (...) { // nothing may cross into the host
        return 1;
    }
    return 0;
}
