/* gwqvx: the C interface for programs that read QVX files.
 *
 *   gwqvx_file* file;
 *   if (gwqvx_open_path("picture.qvx", NULL, &file, NULL) == GWQVX_OK) {
 *       gwqvx_image image;
 *       if (gwqvx_decode(file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image) == GWQVX_OK) {
 *           ... image.pixels, image.width, image.height, image.stride ...
 *           gwqvx_image_free(&image);
 *       }
 *       gwqvx_close(file);
 *   }
 *
 * Opening reads the file's description (gwqvx_get_info); every decode reads
 * the file again. Between calls an open file keeps only the description and,
 * once asked for, the layers' records and the EXIF tree; no pixels. A file
 * opened from memory reads the caller's bytes, which must stay unchanged
 * until gwqvx_close.
 *
 * Threads: a gwqvx_file is used by one thread at a time; any number of them
 * may be used at once, from any threads.
 *
 * Every function answers a gwqvx_status: GWQVX_OK (0) or an error code,
 * which gwqvx_error_text names. After a failed call on an open file,
 * gwqvx_last_failure tells where in the file reading stopped.
 */
#ifndef GWQVX_API_H
#define GWQVX_API_H

#include <stddef.h>
#include <stdint.h>

#include "gwqvx/gwqvx.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The interface's version: a program built against MAJOR.MINOR works with a
 * library of the same MAJOR and the same or a later MINOR. */
#define GWQVX_VERSION_MAJOR 0
#define GWQVX_VERSION_MINOR 1
#define GWQVX_VERSION_PATCH 0
#define GWQVX_VERSION                                                                              \
    ((GWQVX_VERSION_MAJOR << 16) | (GWQVX_VERSION_MINOR << 8) | GWQVX_VERSION_PATCH)

/* The library's version as GWQVX_VERSION packs it. */
GWQVX_API uint32_t gwqvx_version(void);

typedef enum gwqvx_status {
    GWQVX_OK = 0,
    GWQVX_ERR_CANCELLED = 100,       /* the progress callback asked to stop */
    GWQVX_ERR_BAD_PARAMETER = 101,   /* an argument is missing or invalid, or a value unsupported */
    GWQVX_ERR_OUT_OF_MEMORY = 102,   /* memory could not be had */
    GWQVX_ERR_OPEN_WRITE = 200,      /* a file could not be opened for writing */
    GWQVX_ERR_OPEN_READ = 201,       /* the file could not be opened */
    GWQVX_ERR_READ = 202,            /* a read failed or ended early, or the data is corrupt */
    GWQVX_ERR_WRITE = 203,           /* a write failed */
    GWQVX_ERR_DELETE = 204,          /* a file could not be deleted */
    GWQVX_ERR_SEEK = 208,            /* the file's size or a position could not be had */
    GWQVX_ERR_BAD_FILE = 331,        /* not a QVX file, an unsupported version, or inconsistent */
    GWQVX_ERR_DECLINED = 604,        /* an optional item was declined */
    GWQVX_ERR_NOT_SUPPORTED = 650,   /* the bitmap or operation is not supported */
    GWQVX_ERR_ABSENT = 700,          /* the file holds no such item (no thumbnail, no frame...) */
    GWQVX_ERR_NOT_RASTER = 701,      /* the layer holds no pixels (adjustment or vector layer) */
    GWQVX_ERR_BUFFER_TOO_SMALL = 702 /* the caller's buffer cannot hold the image */
} gwqvx_status;

/* What went wrong, in a few English words ("file ends early or is
 * damaged"); "unknown error" for a code it does not know. Never NULL. */
GWQVX_API const char* gwqvx_error_text(int code);

/* The code's constant name without the prefix ("ERR_READ", "ERR_NONE");
 * NULL for a code it does not know. */
GWQVX_API const char* gwqvx_error_name(int code);

/* Where reading stopped in the last failed call. */
typedef struct gwqvx_failure {
    int32_t code;         /* the call's answer */
    int32_t block;        /* id of the last block (or sub-block) begun, -1 when none */
    int64_t block_offset; /* where that block's header starts, -1 when none */
    int64_t offset;       /* file position reached when reading stopped, -1 when unknown */
} gwqvx_failure;

/* Called as a read goes on with the position reached and the total (the
 * file's length); answer non-zero to stop, which fails the call with
 * GWQVX_ERR_CANCELLED. */
typedef int (*gwqvx_progress_fn)(void* user, uint32_t current, uint32_t total);

typedef struct gwqvx_options {
    /* Decodes composites stored in the host's encoded format; may be NULL,
     * and such composites are then reported as GWQVX_ERR_BAD_FILE. */
    VHostDecoder* decoder;
    gwqvx_progress_fn progress; /* may be NULL */
    void* progress_user;        /* passed to `progress` */
} gwqvx_options;

typedef struct gwqvx_file gwqvx_file;

/* Opens the file at `path` and reads its description. `options` may be
 * NULL. On success `*file` is the caller's (gwqvx_close); on failure it is
 * NULL and `failure`, when not NULL, says where reading stopped. */
GWQVX_API gwqvx_status gwqvx_open_path(const char* path, const gwqvx_options* options,
                                       gwqvx_file** file, gwqvx_failure* failure);

/* The same over `size` bytes at `data`, which are not copied: they must
 * stay valid and unchanged until gwqvx_close. */
GWQVX_API gwqvx_status gwqvx_open_memory(const void* data, size_t size,
                                         const gwqvx_options* options, gwqvx_file** file,
                                         gwqvx_failure* failure);

/* Replaces the progress callback of later calls (NULL: none). */
GWQVX_API gwqvx_status gwqvx_set_progress(gwqvx_file* file, gwqvx_progress_fn progress, void* user);

/* Frees the file and everything it holds; NULL is allowed. */
GWQVX_API void gwqvx_close(gwqvx_file* file);

/* Where reading stopped in the last failed call on `file` (code 0 when
 * the last call succeeded). */
GWQVX_API gwqvx_status gwqvx_last_failure(const gwqvx_file* file, gwqvx_failure* failure);

/* Units of the resolution. */
#define GWQVX_UNIT_INCH       1u
#define GWQVX_UNIT_CENTIMETRE 2u

/* How the channel data is stored. */
#define GWQVX_COMPRESSION_NONE       0u
#define GWQVX_COMPRESSION_RUN_LENGTH 1u
#define GWQVX_COMPRESSION_DEFLATE    2u

/* Colour models. */
#define GWQVX_COLOUR_RGB     0u /* 24-bit colour */
#define GWQVX_COLOUR_GREY    1u /* 8-bit grey levels */
#define GWQVX_COLOUR_INDEXED 2u /* 1, 4 or 8 bits through a palette */

typedef struct gwqvx_info {
    int32_t width;
    int32_t height;
    uint32_t depth;      /* bits per pixel: 1, 4, 8 or 24 */
    double x_resolution; /* pixels per unit; the file stores one value for both axes */
    double y_resolution;
    uint32_t resolution_unit; /* GWQVX_UNIT_*, or the code the file gives */
    uint32_t compression;     /* GWQVX_COMPRESSION_*, or the code the file gives */
    uint32_t colour_model;    /* GWQVX_COLOUR_* */
    uint32_t layer_count;
    uint32_t format_version;  /* major version; 0 for version 3 and earlier */
    uint8_t stores_composite; /* the file keeps a flattened picture */
    uint8_t stores_thumbnail; /* the file keeps a thumbnail */
    uint8_t exif_present;
    uint8_t reserved;
    /* The creator block's fields by key; texts end at their first zero. */
    char creator_text0[257];
    char creator_text3[257];
    char creator_text4[257];
    char creator_text5[2113];
    uint32_t creator_number1;
    uint32_t creator_number2;
    uint32_t creator_number6;
    uint32_t creator_number7;
} gwqvx_info;

GWQVX_API gwqvx_status gwqvx_get_info(const gwqvx_file* file, gwqvx_info* info);

/* The handle of the parsed EXIF tree's head record (an SExifImage,
 * gwqvx/exif.h; read each block of the tree with GlobalLock) in `*exif`,
 * or 0 when the file holds none. The first call reads and parses it. The
 * tree stays the file's, valid until gwqvx_close: do not free it. */
GWQVX_API gwqvx_status gwqvx_get_exif(gwqvx_file* file, HGLOBAL* exif);

/* The bytes of the EXIF field that gave the tree of gwqvx_get_exif, as the
 * file stores them: "Exif\0\0" and the TIFF-layout data after it, the
 * payload of a JPEG APP1 segment. `*data` is NULL and `*size` 0 when the
 * file holds no EXIF data the library can read. The first call reads
 * them, with the tree; they stay the file's, valid until gwqvx_close. */
GWQVX_API gwqvx_status gwqvx_get_exif_bytes(gwqvx_file* file, const uint8_t** data,
                                            size_t* size);

/* What to decode. */
typedef enum gwqvx_item {
    GWQVX_ITEM_PICTURE = 0,   /* the whole picture: the stored composite, or the layers flattened */
    GWQVX_ITEM_THUMBNAIL = 1, /* the stored thumbnail */
    GWQVX_ITEM_FRAME = 2      /* the top layer with its transparency, placed on the canvas */
} gwqvx_item;

/* Pixel layouts. Rows run top-down; `stride` bytes apart. */
typedef enum gwqvx_format {
    GWQVX_FORMAT_RGB8 = 1,  /* red, green, blue */
    GWQVX_FORMAT_RGBA8 = 2, /* red, green, blue, alpha (not premultiplied; 255 = opaque) */
    GWQVX_FORMAT_GREY8 = 3  /* one byte; used for masks */
} gwqvx_format;

typedef struct gwqvx_image {
    int32_t width;
    int32_t height;
    int32_t left; /* where the image's top-left pixel lies on the canvas */
    int32_t top;
    uint32_t format; /* gwqvx_format */
    size_t stride;   /* bytes from one row to the next */
    uint8_t* pixels; /* the top row; the library's, freed by gwqvx_image_free; NULL
                      * for an image of no pixels (an empty layer's, say) */
} gwqvx_image;

/* Decodes `item` into `*image` in `format` (RGB8 or RGBA8). The picture
 * and the thumbnail are opaque (alpha 255); the frame's alpha is its
 * transparency. GWQVX_ERR_ABSENT when the file holds no such item. */
GWQVX_API gwqvx_status gwqvx_decode(gwqvx_file* file, gwqvx_item item, gwqvx_format format,
                                    gwqvx_image* image);

/* The same into the caller's `size` bytes at `pixels`, rows `stride` bytes
 * apart (0: packed, width times the bytes of a pixel), so that a buffer can
 * be used again. `*image` describes what was written; its pixels are the
 * caller's (do not gwqvx_image_free them). When the rows do not fit,
 * GWQVX_ERR_BUFFER_TOO_SMALL: nothing is written and `*image` gives the
 * width, height and packed stride needed. The picture has the width and
 * height of gwqvx_get_info unless the file stores a composite of another
 * size. */
GWQVX_API gwqvx_status gwqvx_decode_into(gwqvx_file* file, gwqvx_item item, gwqvx_format format,
                                         void* pixels, size_t stride, size_t size,
                                         gwqvx_image* image);

/* Frees the pixels of `image` and zeroes it; NULL is allowed. */
GWQVX_API void gwqvx_image_free(gwqvx_image* image);

/* Decodes `item` as the library's native bitmap: a packed DIB (header,
 * colour table, bottom-up rows; gwqvx/dib.hpp reads it from C++) in a
 * global-memory block, the caller's, freed with GlobalFree. For the frame,
 * `*transparency` receives its transparency plane and `*alpha` the file's
 * first alpha channel (each 0 when there is none, and when the pointer is
 * NULL nothing is kept); both are 0 for the other items. */
GWQVX_API gwqvx_status gwqvx_decode_dib(gwqvx_file* file, gwqvx_item item, HGLOBAL* dib,
                                        HGLOBAL* transparency, HGLOBAL* alpha);

/* A new black native bitmap of `width` x `height` pixels (1 to 65535 each)
 * at 1, 4, 8 or 24 bits; 8-bit bitmaps get the grey ramp when `grey` is
 * non-zero. 0 when the size or depth is not supported or memory runs out.
 * For host decoders, which hand such bitmaps back. */
GWQVX_API HGLOBAL gwqvx_dib_new(uint32_t width, uint32_t height, uint32_t bit_count, int grey);

/* Writes a resolution in pixels per `unit` (GWQVX_UNIT_*) into the
 * bitmap's header as pixels per metre. */
GWQVX_API gwqvx_status gwqvx_dib_set_resolution(HGLOBAL dib, uint32_t unit, double resolution);

/* Layer kinds. */
typedef enum gwqvx_layer_kind {
    GWQVX_LAYER_RASTER = 0,
    GWQVX_LAYER_VECTOR = 1,
    GWQVX_LAYER_ADJUSTMENT = 2
} gwqvx_layer_kind;

typedef struct gwqvx_rect {
    int32_t left;
    int32_t top;
    int32_t right; /* exclusive */
    int32_t bottom;
} gwqvx_rect;

/* One layer as the file describes it, bottom layer first. */
typedef struct gwqvx_layer {
    char name[256];
    uint32_t kind;       /* gwqvx_layer_kind */
    uint32_t type;       /* the file's layer type: 0..2 raster, 3 vector, 4 adjustment */
    uint32_t blend_mode; /* 0 normal, 1 darken, ... 16 exclusion, as the file gives it */
    uint8_t opacity;     /* 0..255 */
    uint8_t visible;     /* the layer is shown */
    uint8_t transparency_protected;
    uint8_t link_group;       /* the file's link-group number; 0 when the layer is in none */
    uint8_t has_transparency; /* the layer stores a transparency plane */
    uint8_t has_mask;         /* the layer stores a layer mask */
    uint8_t mask_disabled;
    uint8_t mask_linked;
    gwqvx_rect image_rect; /* canvas pixels */
    gwqvx_rect mask_rect;  /* canvas pixels */
} gwqvx_layer;

/* The description of layer `index` (0 = bottom). The first call reads the
 * layers; later calls answer from what it kept. */
GWQVX_API gwqvx_status gwqvx_get_layer(gwqvx_file* file, uint32_t index, gwqvx_layer* layer);

/* The pixels of raster layer `index` in `format` (RGB8 or RGBA8, alpha
 * from its transparency plane, 255 without one), placed at its image
 * rectangle. GWQVX_ERR_NOT_RASTER for a vector or adjustment layer. */
GWQVX_API gwqvx_status gwqvx_decode_layer(gwqvx_file* file, uint32_t index, gwqvx_format format,
                                          gwqvx_image* image);

/* The layer mask of layer `index` as GREY8, placed at its mask rectangle;
 * GWQVX_ERR_ABSENT when it has none. */
GWQVX_API gwqvx_status gwqvx_decode_layer_mask(gwqvx_file* file, uint32_t index, gwqvx_image* mask);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* GWQVX_API_H */
