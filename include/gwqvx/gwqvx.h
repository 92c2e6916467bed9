/* gwqvx: reader of QVX layered raster images.
 *
 * Every image the library hands out is a packed device-independent bitmap
 * (BITMAPINFOHEADER, colour table, bottom-up rows padded to 4 bytes) in one
 * global-memory block. The caller owns each handle it receives and releases
 * it with GlobalFree.
 *
 * On Windows the global-memory functions are the system's own. Elsewhere the
 * library carries its own global memory with the same interface, and a
 * handle is an unsigned 32-bit value (0 = none) on every platform.
 */
#ifndef GWQVX_GWQVX_H
#define GWQVX_GWQVX_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#if defined(GWQVX_BUILDING)
#define GWQVX_API __declspec(dllexport)
#else
#define GWQVX_API __declspec(dllimport)
#endif
#else
#define GWQVX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if !defined(_WIN32)

/* A global-memory handle: never 0 for a live block, not reused while the
 * block lives. */
typedef uint32_t HGLOBAL;

#define GMEM_FIXED    0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND          (GMEM_MOVEABLE | GMEM_ZEROINIT)

/* Allocates a block of `bytes` bytes (at most 2 GiB); 0 on failure. */
GWQVX_API HGLOBAL GlobalAlloc(unsigned int flags, size_t bytes);
/* Locks the block and returns its address; NULL for a handle that is not
 * alive. Every lock adds one to the block's lock count. */
GWQVX_API void* GlobalLock(HGLOBAL block);
/* Takes one from the lock count; non-zero while the block stays locked. */
GWQVX_API int GlobalUnlock(HGLOBAL block);
/* Frees the block, locked or not; 0 on success, the handle on failure. */
GWQVX_API HGLOBAL GlobalFree(HGLOBAL block);
/* The block's size in bytes; 0 for a handle that is not alive. */
GWQVX_API size_t GlobalSize(HGLOBAL block);

#endif /* !_WIN32 */

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The exports use the C calling convention, so that the DLL exports them
 * under their plain names. */
#if defined(_WIN32)
#define GWQVX_CALL __cdecl
#else
#define GWQVX_CALL
#endif

/* The host's decoder of composite images stored in its own encoded format.
 * The library calls one operation of it, DecodeStream, the fifth entry of its
 * table of virtual operations; the four before it are the host's own and
 * never called. The class has no virtual destructor, so that DecodeStream
 * keeps that place under every compiler's layout. In C it is an opaque
 * object. */
#ifdef __cplusplus
class VHostDecoder {
public:
    virtual void HostOperation0() {}
    virtual void HostOperation1() {}
    virtual void HostOperation2() {}
    virtual void HostOperation3() {}
    /* Decodes `length` bytes at `data` into a DIB in global memory and stores
     * its handle in `*image`; `fourth` is always 4 and `fifth` always 0.
     * Answers non-zero on success. */
    virtual uint8_t DecodeStream(const uint8_t* data, uint32_t length, HGLOBAL* image,
                                 int32_t fourth, int32_t fifth) = 0;

protected:
    ~VHostDecoder() {}
};
#else
typedef struct VHostDecoder VHostDecoder;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The four exports. Each reads the file named by `path` (a zero-terminated
 * string; only its first 512 characters are used) and answers 0 on success,
 * 1 on failure. A call with a null or empty path or a null required output
 * answers 1 and writes nothing; otherwise every output is set to zero first.
 * Every non-zero handle written to an output is the caller's, whatever the
 * answer, and is freed with GlobalFree. Calls may overlap: any number of
 * threads may call them at once, on different files or the same one. */

/* The whole picture: the stored composite, or the layers flattened. */
GWQVX_API int32_t GWQVX_CALL DecodeQVX(const char* path, HGLOBAL* image, VHostDecoder* decoder);

/* The top layer's bitmap, its transparency plane (or 0) and the file's first
 * alpha channel (or 0). All three outputs are required. The transparency and
 * alpha outputs may hold handles also when the answer is 1. */
GWQVX_API int32_t GWQVX_CALL DecodeQVXAsFrame(const char* path, HGLOBAL* image,
                                              HGLOBAL* transparency, HGLOBAL* alpha,
                                              VHostDecoder* decoder);

/* The thumbnail stored in the file. */
GWQVX_API int32_t GWQVX_CALL GetQVXThumbnail(const char* path, HGLOBAL* thumbnail,
                                             VHostDecoder* decoder);

/* The image's width, height and bit depth, whether the file holds EXIF data,
 * and the parsed EXIF data (free it with ReleaseQVXExifData). Every output is
 * optional and written only when its pointer is not null; EXIF data is parsed
 * only when `exif` is not null. On failure the outputs hold what was read
 * before it: the size and depth once the image attributes were read, for
 * example. */
GWQVX_API int32_t GWQVX_CALL GetQVXFileInfo(const char* path, int32_t* width, int32_t* height,
                                            uint16_t* bitDepth, uint8_t* exifPresent,
                                            HGLOBAL* exif);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The parsed-EXIF tree of GetQVXFileInfo and its release. */
#include "gwqvx/exif.h"

/* The C interface for programs: open, describe, decode (gwqvx_*). */
#include "gwqvx/api.h"

#endif /* GWQVX_GWQVX_H */
