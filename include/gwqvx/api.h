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
 * Opening reads the file's description and the layers' records
 * (gwqvx_get_info, gwqvx_get_layer), skipping the pixel data by its stored
 * lengths; every decode reads the file again. Between calls an open file
 * keeps only the description, the layers' records and, once asked for, the
 * EXIF tree; no pixels. A file opened from memory reads the caller's bytes,
 * which must stay unchanged until gwqvx_close; one opened from a stream
 * reads through the caller's callbacks (gwqvx_open_stream).
 *
 * Structs that the caller passes or receives begin with their size: set it
 * with the struct's _INIT macro (gwqvx_info info = GWQVX_INFO_INIT;). The
 * library reads and writes only the bytes that size covers, so that a
 * program built against this header keeps working with a later library of
 * the same major version, whose structs may have grown at their end. A size
 * smaller than the struct's first version answers GWQVX_ERR_BAD_PARAMETER:
 * the first versions of gwqvx_options, gwqvx_failure and gwqvx_layer end
 * before their fields max_width, from_file and mask_outside_visible (the
 * fields of the interface before 1.0), the others are whole.
 *
 * Threads: a gwqvx_file is used by one thread at a time; any number of them
 * may be used at once, from any threads. No call of this interface sleeps.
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
#define GWQVX_VERSION_MAJOR 1
#define GWQVX_VERSION_MINOR 0
#define GWQVX_VERSION_PATCH 0
#define GWQVX_VERSION                                                                              \
    ((GWQVX_VERSION_MAJOR << 16) | (GWQVX_VERSION_MINOR << 8) | GWQVX_VERSION_PATCH)

/* The library's version as GWQVX_VERSION packs it. */
GWQVX_API uint32_t gwqvx_version(void);

typedef enum gwqvx_status {
    GWQVX_OK = 0,
    GWQVX_ERR_CANCELLED = 100,       /* the progress callback asked to stop */
    GWQVX_ERR_BAD_PARAMETER = 101,   /* the caller passed a missing or invalid argument; from a
                                      * file's own data: a value the library does not support */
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
    GWQVX_ERR_BUFFER_TOO_SMALL = 702, /* the caller's buffer cannot hold the image */
    GWQVX_ERR_LIMIT = 703,           /* the picture exceeds the limits set by the caller */
    GWQVX_ERR_ENCODED = 704          /* the item is stored encoded (JPEG, PNG) and no decoder
                                      * for it is available */
} gwqvx_status;

/* What went wrong, in a few English words ("file ends early or is
 * damaged"); "unknown error" for a code it does not know. Never NULL. The
 * text of GWQVX_ERR_BAD_PARAMETER speaks of the caller's arguments; a
 * failed call on an open file that met an unsupported value in the file
 * itself is better told by gwqvx_failure_text. */
GWQVX_API const char* gwqvx_error_text(int code);

/* The code's constant name without the prefix, as the enum names it
 * ("OK", "ERR_READ"); NULL for a code it does not know. */
GWQVX_API const char* gwqvx_error_name(int code);

/* Where reading stopped in the last failed call. */
typedef struct gwqvx_failure {
    uint32_t size;        /* sizeof(gwqvx_failure): GWQVX_FAILURE_INIT */
    int32_t code;         /* the call's answer */
    int32_t block;        /* id of the last block (or sub-block) begun, -1 when none */
    int64_t block_offset; /* where that block's header starts, -1 when none */
    int64_t offset;       /* file position reached when reading stopped, -1 when unknown;
                           * past the end of a file cut short when the read skipped
                           * a block or channel by the length the file gives it */
    uint8_t from_file;    /* the file's data caused the failure, not the caller's arguments */
    uint8_t reserved[7];
} gwqvx_failure;
#define GWQVX_FAILURE_INIT {sizeof(gwqvx_failure), 0, 0, 0, 0, 0, {0}}

/* The text that best tells `failure` to a person: gwqvx_error_text of its
 * code, except that a caller's mistake and a file's unsupported value are
 * told apart. Never NULL. */
GWQVX_API const char* gwqvx_failure_text(const gwqvx_failure* failure);

/* Called as a read goes on with the position reached and the total (the
 * file's length); answer non-zero to stop, which fails the call with
 * GWQVX_ERR_CANCELLED. */
typedef int (*gwqvx_progress_fn)(void* user, uint32_t current, uint32_t total);

/* How a stored composite or thumbnail is encoded. */
#define GWQVX_ENCODING_JPEG 1u
#define GWQVX_ENCODING_PNG  2u

/* A caller's decoder of a composite or thumbnail that the file stores as an
 * encoded stream: decodes the `size` bytes at `data` (a JPEG or PNG stream,
 * `encoding` telling which by its signature, 0 for anything else) into a
 * new native bitmap made with gwqvx_dib_new (24-bit, or 8-bit grey) and
 * stores its handle in `*dib`, which the library then owns. Answers
 * non-zero on success; on failure it leaves `*dib` 0. */
typedef int (*gwqvx_decode_stream_fn)(void* user, uint32_t encoding, const uint8_t* data,
                                      size_t size, HGLOBAL* dib);

/* Options of gwqvx_options.flags. */
/* Do not use the decoders built into the library for encoded composites:
 * without `decode_stream` or `decoder` such items fail with
 * GWQVX_ERR_ENCODED. */
#define GWQVX_OPTION_NO_BUILTIN_DECODERS 1u

typedef struct gwqvx_options {
    uint32_t size;  /* sizeof(gwqvx_options): GWQVX_OPTIONS_INIT */
    uint32_t flags; /* GWQVX_OPTION_* */
    /* Decodes composites stored in an encoded format, the first that is
     * there decoding every such stream: a C callback; else a C++ host
     * decoder (gwqvx.h); else the library's own JPEG and PNG decoders,
     * unless the flags leave them out (a build may also come without them:
     * gwqvx_builtin_decoders). All may be NULL. With none that knows the
     * stream the answer is GWQVX_ERR_ENCODED; a stream that the chosen
     * decoder fails on (a damaged one) answers GWQVX_ERR_BAD_FILE. */
    gwqvx_decode_stream_fn decode_stream;
    void* decode_stream_user; /* passed to `decode_stream` */
    VHostDecoder* decoder;
    gwqvx_progress_fn progress; /* may be NULL */
    void* progress_user;        /* passed to `progress` */
    /* Limits, each 0 for none (the default: only the library's own ceiling
     * of 2 GiB for one block applies). A file whose canvas, composite,
     * thumbnail or layer exceeds one of them fails with GWQVX_ERR_LIMIT
     * before anything large is allocated for it, when it is opened (the
     * canvas and the stored items) or decoded. */
    uint32_t max_width;  /* pixels */
    uint32_t max_height; /* pixels */
    uint64_t max_pixels; /* width times height */
    uint64_t max_memory; /* bytes that one decode may allocate at once, its output included */
    /* How many threads one decode may use: 0 the library's choice, 1 the
     * calling thread only. */
    uint32_t max_threads;
    uint32_t reserved;
} gwqvx_options;
#define GWQVX_OPTIONS_INIT {sizeof(gwqvx_options), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}

/* Which encodings the library decodes by itself (GWQVX_ENCODING_JPEG and
 * GWQVX_ENCODING_PNG as bits 1 << encoding); 0 in a build without them. */
GWQVX_API uint32_t gwqvx_builtin_decoders(void);

typedef struct gwqvx_file gwqvx_file;

/* Opens the file at `path` and reads its description and its layers'
 * records. `options` may be NULL (no limits, the built-in decoders); they
 * are copied. On success `*file` is the caller's (gwqvx_close); on failure
 * it is NULL and `failure`, when not NULL (its size set), says where
 * reading stopped. */
GWQVX_API gwqvx_status gwqvx_open_path(const char* path, const gwqvx_options* options,
                                       gwqvx_file** file, gwqvx_failure* failure);

/* The same over `size` bytes at `data`, which are not copied: they must
 * stay valid and unchanged until gwqvx_close. */
GWQVX_API gwqvx_status gwqvx_open_memory(const void* data, size_t size,
                                         const gwqvx_options* options, gwqvx_file** file,
                                         gwqvx_failure* failure);

/* A source the caller reads: `read` copies up to `count` bytes from the
 * current position into `buffer` and answers how many (0 at the end), or
 * -1 on an error; `seek` moves to `offset` bytes from the start and
 * answers 0, or -1 on an error; `length` answers the source's length in
 * bytes, or -1 when it cannot. `close`, when not NULL, is called once by
 * gwqvx_close (and by a failed gwqvx_open_stream). The callbacks are
 * called only from the thread that is making a call on the file; the
 * source must give the same bytes on every read until gwqvx_close. */
typedef struct gwqvx_stream {
    uint32_t size; /* sizeof(gwqvx_stream): GWQVX_STREAM_INIT */
    uint32_t reserved;
    void* user; /* passed to every callback */
    int64_t (*read)(void* user, void* buffer, size_t count);
    int (*seek)(void* user, uint64_t offset);
    int64_t (*length)(void* user);
    void (*close)(void* user);
} gwqvx_stream;
#define GWQVX_STREAM_INIT {sizeof(gwqvx_stream), 0, 0, 0, 0, 0, 0}

/* The same over the caller's callbacks, which give the results of the path
 * the same bytes would give. `stream` is copied. */
GWQVX_API gwqvx_status gwqvx_open_stream(const gwqvx_stream* stream, const gwqvx_options* options,
                                         gwqvx_file** file, gwqvx_failure* failure);

/* Replaces the progress callback of later calls (NULL: none). */
GWQVX_API gwqvx_status gwqvx_set_progress(gwqvx_file* file, gwqvx_progress_fn progress, void* user);

/* Frees the file and everything it holds; NULL is allowed. */
GWQVX_API void gwqvx_close(gwqvx_file* file);

/* Where reading stopped in the last failed call on `file` (code 0 when
 * the last call succeeded). `failure`'s size must be set. */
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

/* The creator texts are the file's bytes up to their first zero, in the
 * encoding the writing program used: UTF-8 when they are valid UTF-8, and
 * otherwise most often Windows-1252 (the library does not convert them). */
typedef struct gwqvx_info {
    uint32_t size; /* sizeof(gwqvx_info): GWQVX_INFO_INIT */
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
    uint8_t stores_composite; /* the file keeps a flattened picture of full size */
    uint8_t stores_thumbnail; /* the file keeps a thumbnail (without one, the
                               * thumbnail item is the stored composite, if any) */
    uint8_t exif_present;
    uint8_t reserved;
    /* The creator block's fields by key (see above for the texts' encoding);
     * each text ends with a zero. */
    char title[257];       /* key 0: the picture's title */
    char software[257];    /* key 3: the program that wrote the file */
    char comment[257];     /* key 4: a comment */
    char description[2113]; /* key 5: a longer description */
    uint32_t creator_number1; /* keys 1, 2, 6 and 7: numbers whose meaning the file does */
    uint32_t creator_number2; /* not state, given as stored */
    uint32_t creator_number6;
    uint32_t creator_number7;
} gwqvx_info;
#define GWQVX_INFO_INIT                                                                            \
    {sizeof(gwqvx_info), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0}, {0}, {0}, {0}, 0, 0, 0, 0}

/* The creator block's keys, in key order: TEXT(key, field, label) for a
 * text, NUMBER(key, field) for a 32-bit number, kept in gwqvx_info's
 * `field`; `label` is the text's name in PNG and TIFF metadata. Other keys
 * are skipped by the reader. */
#define GWQVX_CREATOR_KEYS(TEXT, NUMBER)                                                           \
    TEXT(0, title, "Title")                                                                        \
    NUMBER(1, creator_number1) NUMBER(2, creator_number2) TEXT(3, software, "Software")            \
        TEXT(4, comment, "Comment") TEXT(5, description, "Description")                          \
            NUMBER(6, creator_number6) NUMBER(7, creator_number7)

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
GWQVX_API gwqvx_status gwqvx_get_exif_bytes(gwqvx_file* file, const uint8_t** data, size_t* size);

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
    uint32_t size; /* sizeof(gwqvx_image): GWQVX_IMAGE_INIT */
    int32_t width;
    int32_t height;
    int32_t left; /* where the image's top-left pixel lies on the canvas */
    int32_t top;
    uint32_t format; /* gwqvx_format */
    size_t stride;   /* bytes from one row to the next */
    uint8_t* pixels; /* the top row; the library's, freed by gwqvx_image_free; NULL
                      * for an image of no pixels (an empty layer's, say) */
} gwqvx_image;
#define GWQVX_IMAGE_INIT {sizeof(gwqvx_image), 0, 0, 0, 0, 0, 0, 0}

/* Decodes `item` into `*image` (its size set) in `format` (RGB8 or RGBA8).
 * The picture and the thumbnail are opaque (alpha 255); the frame's alpha
 * is its transparency. GWQVX_ERR_ABSENT when the file holds no such item.
 * The frame and the layers of an indexed file (GWQVX_COLOUR_INDEXED) are
 * coloured through the file's palette block, entry by index; a file with
 * no palette block gives them the colours their bitmaps carry (black). */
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

/* Frees the pixels of `image` and zeroes it but for its size; NULL is
 * allowed. */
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

/* The name of a layer's blend mode, in lower case ("normal", "darken",
 * "lighten", "hue", "saturation", "colour", "luminance", "multiply",
 * "screen", "dissolve", "overlay", "hard light", "soft light",
 * "difference", "dodge", "burn", "exclusion" for 0 to 16); NULL for any
 * other value. */
GWQVX_API const char* gwqvx_blend_mode_name(uint32_t blend_mode);

/* One layer as the file describes it, bottom layer first. The name is the
 * file's bytes up to their first zero, in the encoding of the creator
 * texts (gwqvx_info). */
typedef struct gwqvx_layer {
    uint32_t size; /* sizeof(gwqvx_layer): GWQVX_LAYER_INIT */
    char name[256];
    uint32_t kind;       /* gwqvx_layer_kind */
    uint32_t type;       /* the file's layer type: 0..2 raster, 3 vector, 4 adjustment */
    uint32_t blend_mode; /* 0 normal ... 16 exclusion (gwqvx_blend_mode_name), as stored */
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
    uint8_t mask_outside_visible; /* the layer shows outside its mask rectangle */
    uint8_t reserved[1];
    /* Blend ranges, for grey, red, green, blue and a fifth channel; the
     * count is as stored, 0 when the file keeps none and the layer blends
     * everywhere (the entries are then 0 0 255 255). Each range is four
     * levels: the layer shows fully between [1] and [2], fading to nothing
     * below [0] and above [3]. `source` ranges judge the layer's own
     * pixels, `destination` ranges the pixels below it. */
    uint16_t blend_range_count;
    struct {
        uint8_t source[4];
        uint8_t destination[4];
    } blend_ranges[5];
    uint32_t adjustment_type; /* an adjustment layer's kind, 1 to 9; 0 for other layers */
} gwqvx_layer;
#define GWQVX_LAYER_INIT                                                                           \
    {sizeof(gwqvx_layer), {0}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,   \
     {0}, 0, {{{0}, {0}}}, 0}

/* The description of layer `index` (0 = bottom), from the records read on
 * opening: no pixel is read. A file whose layers' records cannot be read
 * still opens when its description can be (as GetQVXFileInfo reads it);
 * this call then answers why the layers could not be read. */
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
