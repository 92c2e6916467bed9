/* A host written in C: the public header compiles as C99, and the exports
 * are reached under their plain names in the shared library.
 * Usage: abi_c_host FILE WIDTH HEIGHT DEPTH */
#include <stdio.h>
#include <stdlib.h>

#include "gwqvx/gwqvx.h"

/* Failed checks are counted rather than fatal, so one run reports them all and main turns the
   count into the exit code. */
static int g_failures = 0;

static void Check(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "c_host: %s\n", what);
        ++g_failures;
    }
}

/* Argument checks: answer 1 and leave the outputs alone. */
static void CheckRefusals(void) {
    /* Marker values that are compared but never used as handles; any write by a refused call
       changes one of them. */
    HGLOBAL untouched = (HGLOBAL)7;
    HGLOBAL second = (HGLOBAL)8;
    int32_t width = -3;
    Check(DecodeQVX(NULL, &untouched, NULL) == 1, "DecodeQVX accepted a null path");
    Check(GetQVXThumbnail("", &untouched, NULL) == 1, "GetQVXThumbnail accepted an empty path");
    /* Only the alpha output is null here, so the two valid outputs must still be left alone. */
    Check(DecodeQVXAsFrame("x.qvx", &untouched, &second, NULL, NULL) == 1,
          "DecodeQVXAsFrame accepted a null alpha output");
    Check(GetQVXFileInfo(NULL, &width, NULL, NULL, NULL, NULL) == 1,
          "GetQVXFileInfo accepted a null path");
    Check(untouched == (HGLOBAL)7 && second == (HGLOBAL)8 && width == -3,
          "a refused call wrote an output");
}

static void CheckFileInfo(const char* path, long width, long height, long depth) {
    /* The starting values differ from the expected ones, so an output that the call leaves
       unwritten fails a check below. */
    int32_t gotWidth = -1;
    int32_t gotHeight = -1;
    uint16_t gotDepth = 0xFFFF;
    uint8_t exifPresent = 0xFF;
    HGLOBAL exif = (HGLOBAL)5;
    Check(GetQVXFileInfo(path, &gotWidth, &gotHeight, &gotDepth, &exifPresent, &exif) == 0,
          "GetQVXFileInfo failed");
    Check(gotWidth == width && gotHeight == height && gotDepth == depth,
          "GetQVXFileInfo reported another size or depth");
    Check(exifPresent == 0 && exif == 0, "GetQVXFileInfo reported EXIF data");
    /* Releasing an already empty handle must also succeed and leave it empty. */
    Check(ReleaseQVXExifData(&exif) == 0 && exif == 0, "ReleaseQVXExifData failed");
    /* Each output is optional, so the path alone is enough for success. */
    Check(GetQVXFileInfo(path, NULL, NULL, NULL, NULL, NULL) == 0,
          "GetQVXFileInfo failed without outputs");
}

/* The image exports: whatever they answer, the handles are the host's. */
static void CheckImages(const char* path) {
    /* Starts nonzero so that a failed decode must clear it: result 1 with the handle still 1 fails
       the agreement check. This differs from refused arguments, which leave outputs untouched. */
    HGLOBAL image = (HGLOBAL)1;
    HGLOBAL transparency = (HGLOBAL)1;
    HGLOBAL alpha = (HGLOBAL)1;
    int32_t result = DecodeQVX(path, &image, NULL);
    Check(result == 0 || result == 1, "DecodeQVX answered neither 0 nor 1");
    /* Result 0 needs a nonzero handle, and result 1 needs a zero one. */
    Check((result == 0) == (image != 0), "DecodeQVX's answer and handle disagree");
    if (image) {
        GlobalFree(image);
    }
    result = DecodeQVXAsFrame(path, &image, &transparency, &alpha, NULL);
    Check(result == 0 || result == 1, "DecodeQVXAsFrame answered neither 0 nor 1");
    if (image) {
        GlobalFree(image);
    }
    /* The frame's handles are freed one by one, since each may be zero on its own. */
    if (transparency) {
        GlobalFree(transparency);
    }
    if (alpha) {
        GlobalFree(alpha);
    }
    /* Set again so that the thumbnail call is judged by what it writes, not by the frame's
       leftover handle. */
    image = (HGLOBAL)1;
    result = GetQVXThumbnail(path, &image, NULL);
    Check((result == 0) == (image != 0), "GetQVXThumbnail's answer and handle disagree");
    if (image) {
        GlobalFree(image);
    }
}

int main(int argc, char** argv) {
    /* Four arguments plus the program's name; a usage error exits with 2, apart from the 1 of
       failed checks. */
    if (argc != 5) {
        fprintf(stderr, "usage: abi_c_host FILE WIDTH HEIGHT DEPTH\n");
        return 2;
    }
    CheckRefusals();
    CheckFileInfo(argv[1], strtol(argv[2], NULL, 10), strtol(argv[3], NULL, 10),
                  strtol(argv[4], NULL, 10));
    CheckImages(argv[1]);
    return g_failures == 0 ? 0 : 1;
}
