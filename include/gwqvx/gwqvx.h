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

/* The parsed-EXIF tree of GetQVXFileInfo and its release. */
#include "gwqvx/exif.h"

#endif /* GWQVX_GWQVX_H */
