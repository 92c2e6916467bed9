/* The gdk-pixbuf loader module of QVX files, libpixbufloader-qvx.so, written
 * against the library's C interface (gwqvx/api.h) alone.
 *
 * The file's bytes, fed piece by piece (GdkPixbufLoader, which
 * gdk_pixbuf_new_from_file, size requests and viewers use), are kept in
 * memory and decoded when the last piece has come (a decode through stream
 * callbacks over the file took twice as long on a 33 MB file). The
 * description is read first: the size callback hears the picture's size
 * before any pixel is decoded, and a callback that answers 0 x 0
 * (gdk_pixbuf_get_file_info) stops there.
 *
 * Every decode runs under the limits below, so that a small file that
 * claims a huge picture fails with an error instead of taking the memory.
 */
#include <inttypes.h>
#include <math.h>
#include <string.h>

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmodule.h>

#include "gwqvx/api.h"
#include "gwqvx/exif.h"

/* The loader's limits: at most 2^28 pixels (16384 x 16384) for the canvas
 * and every item, and at most 1 GiB allocated at once by one decode. */
#define QVX_MAX_PIXELS (UINT64_C(1) << 28)
#define QVX_MAX_MEMORY (UINT64_C(1) << 30)
/* Files fed piece by piece are kept whole: at most 2 GiB of them. */
#define QVX_MAX_INPUT (UINT32_C(1) << 31)

static void qvx_options(gwqvx_options* options) {
    options->max_pixels = QVX_MAX_PIXELS;
    options->max_memory = QVX_MAX_MEMORY;
}

/* The GError of a failed call: the library's reason, and where in the
 * file of `length` bytes reading stopped when that is known and within it
 * (a skip past the end of a file cut short may take the position beyond). */
static void qvx_set_error(GError** error, const gwqvx_failure* failure, int64_t length) {
    gint code = GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
    switch (failure->code) {
    case GWQVX_ERR_OUT_OF_MEMORY:
        code = GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
        break;
    case GWQVX_ERR_LIMIT:
        g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                    "QVX image is too large: the loader reads pictures of up to %" PRIu64
                    " pixels that decode within %" PRIu64 " MiB",
                    QVX_MAX_PIXELS, QVX_MAX_MEMORY >> 20);
        return;
    case GWQVX_ERR_ENCODED:
    case GWQVX_ERR_NOT_SUPPORTED:
        code = GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION;
        break;
    case GWQVX_ERR_OPEN_READ:
    case GWQVX_ERR_SEEK:
        code = GDK_PIXBUF_ERROR_FAILED;
        break;
    default:
        break;
    }
    if (failure->offset >= 0 && failure->offset <= length) {
        g_set_error(error, GDK_PIXBUF_ERROR, code,
                    "Could not read QVX image: %s (at byte %" PRId64 ")",
                    gwqvx_failure_text(failure), failure->offset);
    } else {
        g_set_error(error, GDK_PIXBUF_ERROR, code, "Could not read QVX image: %s",
                    gwqvx_failure_text(failure));
    }
}

static void qvx_set_file_error(GError** error, const gwqvx_file* file, gwqvx_status status,
                               int64_t length) {
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    if (gwqvx_last_failure(file, &failure) != GWQVX_OK || failure.code == 0) {
        failure.code = status;
        failure.offset = -1;
    }
    qvx_set_error(error, &failure, length);
}

static void qvx_free_image(guchar* pixels, gpointer data) {
    gwqvx_image* image = data;
    (void)pixels;
    gwqvx_image_free(image);
    g_free(image);
}

/* `item` decoded as an RGB pixbuf that owns the library's pixels (no copy);
 * NULL with `*status` set when it fails. */
static GdkPixbuf* qvx_decode_pixbuf(gwqvx_file* file, gwqvx_item item, gwqvx_status* status) {
    gwqvx_image image = GWQVX_IMAGE_INIT;
    *status = gwqvx_decode(file, item, GWQVX_FORMAT_RGB8, &image);
    if (*status != GWQVX_OK) {
        return NULL;
    }
    if (image.pixels == NULL || image.width <= 0 || image.height <= 0 || image.stride > G_MAXINT) {
        gwqvx_image_free(&image);
        *status = GWQVX_ERR_BAD_FILE;
        return NULL;
    }
    gwqvx_image* kept = g_new(gwqvx_image, 1);
    *kept = image;
    return gdk_pixbuf_new_from_data(kept->pixels, GDK_COLORSPACE_RGB, FALSE, 8, kept->width,
                                    kept->height, (int)kept->stride, qvx_free_image, kept);
}

/* Block averages of bottom-up blue, green, red rows into a new RGB pixbuf
 * of (width / factor) x (height / factor), top row first. */
static GdkPixbuf* qvx_reduce_bgr(const uint8_t* rows, int width, int height, size_t stride,
                                 int factor) {
    const int out_width = width / factor;
    const int out_height = height / factor;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, out_width, out_height);
    uint32_t* sums = g_try_new(uint32_t, (size_t)width * 3);
    if (pixbuf == NULL || sums == NULL) {
        g_clear_object(&pixbuf);
        g_free(sums);
        return NULL;
    }
    guchar* out = gdk_pixbuf_get_pixels(pixbuf);
    const int out_stride = gdk_pixbuf_get_rowstride(pixbuf);
    const uint64_t area = (uint64_t)factor * (uint64_t)factor;
    for (int y = 0; y < out_height; ++y) {
        /* Columns first: each source column's sum over the block's rows
         * (at most 255 x factor; a block's, factor times that, may need 64
         * bits). */
        memset(sums, 0, sizeof(uint32_t) * (size_t)width * 3);
        for (int j = 0; j < factor; ++j) {
            const uint8_t* row = rows + (size_t)(height - 1 - (y * factor + j)) * stride;
            for (size_t i = 0; i < (size_t)width * 3; ++i) {
                sums[i] += row[i];
            }
        }
        guchar* pixel = out + (size_t)y * out_stride;
        for (int x = 0; x < out_width; ++x) {
            uint64_t blue = 0, green = 0, red = 0;
            const uint32_t* sum = sums + (size_t)x * factor * 3;
            for (int i = 0; i < factor; ++i, sum += 3) {
                blue += sum[0];
                green += sum[1];
                red += sum[2];
            }
            pixel[0] = (guchar)((red + area / 2) / area);
            pixel[1] = (guchar)((green + area / 2) / area);
            pixel[2] = (guchar)((blue + area / 2) / area);
            pixel += 3;
        }
    }
    g_free(sums);
    return pixbuf;
}

static uint32_t qvx_u32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
           (uint32_t)bytes[3] << 24;
}

/* The picture made `factor` times smaller in each direction, each pixel the
 * average of a factor x factor block (the last partial blocks of a row or
 * column left out), read straight from the library's native bitmap: for a
 * request at least twice smaller than the picture no full-size RGB copy is
 * made, and gdk-pixbuf scales the small one the rest of the way. NULL with
 * `*status` GWQVX_OK when the bitmap is not a plain 24-bit one (blue,
 * green, red rows, bottom-up, each padded to 4 bytes). */
static GdkPixbuf* qvx_decode_reduced(gwqvx_file* file, int factor, gwqvx_status* status) {
    HGLOBAL dib = 0;
    *status = gwqvx_decode_dib(file, GWQVX_ITEM_PICTURE, &dib, NULL, NULL);
    if (*status != GWQVX_OK) {
        return NULL;
    }
    GdkPixbuf* pixbuf = NULL;
    const size_t total = GlobalSize(dib);
    const uint8_t* bytes = GlobalLock(dib);
    if (bytes != NULL && total >= 40) {
        const uint32_t header = qvx_u32(bytes);
        const int32_t width = (int32_t)qvx_u32(bytes + 4);
        const int32_t height = (int32_t)qvx_u32(bytes + 8);
        const unsigned bits = (unsigned)bytes[14] | (unsigned)bytes[15] << 8;
        const uint32_t compression = qvx_u32(bytes + 16);
        const uint64_t colours = qvx_u32(bytes + 32);
        const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
        const uint64_t start = (uint64_t)header + colours * 4;
        if (header >= 40 && bits == 24 && compression == 0 && width >= factor && height >= factor &&
            start <= total && (uint64_t)stride * (uint64_t)height <= total - start) {
            pixbuf = qvx_reduce_bgr(bytes + start, width, height, stride, factor);
        }
    }
    if (bytes != NULL) {
        GlobalUnlock(dib);
    }
    GlobalFree(dib);
    return pixbuf;
}

/* x-dpi and y-dpi from the stored resolution, orientation from the EXIF
 * data: the options a viewer reads. */
static void qvx_set_pixbuf_options(gwqvx_file* file, const gwqvx_info* info, GdkPixbuf* pixbuf) {
    double scale = 0.0;
    if (info->resolution_unit == GWQVX_UNIT_INCH) {
        scale = 1.0;
    } else if (info->resolution_unit == GWQVX_UNIT_CENTIMETRE) {
        scale = 2.54;
    }
    const double x_dpi = info->x_resolution * scale;
    const double y_dpi = info->y_resolution * scale;
    if (x_dpi >= 1.0 && x_dpi <= 1e6 && y_dpi >= 1.0 && y_dpi <= 1e6) {
        char text[32];
        g_snprintf(text, sizeof text, "%ld", lround(x_dpi));
        gdk_pixbuf_set_option(pixbuf, "x-dpi", text);
        g_snprintf(text, sizeof text, "%ld", lround(y_dpi));
        gdk_pixbuf_set_option(pixbuf, "y-dpi", text);
    }

    HGLOBAL exif = 0;
    if (!info->exif_present || gwqvx_get_exif(file, &exif) != GWQVX_OK || exif == 0) {
        return;
    }
    if (GlobalSize(exif) >= sizeof(SExifImage)) {
        const SExifImage* image = GlobalLock(exif);
        if (image != NULL) {
            const unsigned orientation = image->orientation.value[0];
            if (image->orientation.present && orientation >= 1 && orientation <= 8) {
                char text[4];
                g_snprintf(text, sizeof text, "%u", orientation);
                gdk_pixbuf_set_option(pixbuf, "orientation", text);
            }
            GlobalUnlock(exif);
        }
    }
}

/* The picture of an open file. The size callback, when given, hears the
 * canvas's size first and may ask for another; a request for a smaller
 * size is served by the stored thumbnail when it is at least that large
 * (gdk-pixbuf scales what it gets to the size asked for). When the
 * callback answers 0 x 0, nothing is decoded: NULL and *stopped set. */
static GdkPixbuf* qvx_load_file(gwqvx_file* file, int64_t length, GdkPixbufModuleSizeFunc size_func,
                                gpointer user_data, gboolean* stopped, GError** error) {
    gwqvx_info info = GWQVX_INFO_INIT;
    gwqvx_status status = gwqvx_get_info(file, &info);
    if (status != GWQVX_OK) {
        qvx_set_file_error(error, file, status, length);
        return NULL;
    }
    if (info.width <= 0 || info.height <= 0) {
        g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                    "QVX image has an invalid size (%d x %d)", info.width, info.height);
        return NULL;
    }
    int width = info.width;
    int height = info.height;
    if (size_func != NULL) {
        size_func(&width, &height, user_data);
        if (width <= 0 || height <= 0) {
            *stopped = TRUE;
            return NULL;
        }
    }

    GdkPixbuf* pixbuf = NULL;
    if (info.stores_thumbnail && (width < info.width || height < info.height)) {
        pixbuf = qvx_decode_pixbuf(file, GWQVX_ITEM_THUMBNAIL, &status);
        if (pixbuf != NULL &&
            (gdk_pixbuf_get_width(pixbuf) < width || gdk_pixbuf_get_height(pixbuf) < height)) {
            g_object_unref(pixbuf);
            pixbuf = NULL;
        }
    }
    const int factor = MIN(info.width / width, info.height / height);
    if (pixbuf == NULL && factor >= 2 && info.depth == 24) {
        pixbuf = qvx_decode_reduced(file, factor, &status);
        if (pixbuf == NULL && status != GWQVX_OK) {
            qvx_set_file_error(error, file, status, length);
            return NULL;
        }
    }
    if (pixbuf == NULL) {
        pixbuf = qvx_decode_pixbuf(file, GWQVX_ITEM_PICTURE, &status);
        if (pixbuf == NULL) {
            qvx_set_file_error(error, file, status, length);
            return NULL;
        }
    }
    qvx_set_pixbuf_options(file, &info, pixbuf);
    return pixbuf;
}

/* Pieces fed one by one: kept, then decoded from memory at the end. */

typedef struct {
    GdkPixbufModuleSizeFunc size_func;
    GdkPixbufModulePreparedFunc prepared_func;
    GdkPixbufModuleUpdatedFunc updated_func;
    gpointer user_data;
    GByteArray* bytes;
} QvxContext;

static gpointer qvx_begin_load(GdkPixbufModuleSizeFunc size_func,
                               GdkPixbufModulePreparedFunc prepared_func,
                               GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data,
                               GError** error) {
    (void)error;
    QvxContext* context = g_new0(QvxContext, 1);
    context->size_func = size_func;
    context->prepared_func = prepared_func;
    context->updated_func = updated_func;
    context->user_data = user_data;
    context->bytes = g_byte_array_new();
    return context;
}

static gboolean qvx_load_increment(gpointer data, const guchar* buffer, guint size,
                                   GError** error) {
    QvxContext* context = data;
    if (size > QVX_MAX_INPUT - context->bytes->len) {
        g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                    "QVX file is too large: the loader reads files of up to %u MiB",
                    (unsigned)(QVX_MAX_INPUT >> 20));
        return FALSE;
    }
    g_byte_array_append(context->bytes, buffer, size);
    return TRUE;
}

static gboolean qvx_stop_load(gpointer data, GError** error) {
    QvxContext* context = data;
    gwqvx_options options = GWQVX_OPTIONS_INIT;
    qvx_options(&options);
    gwqvx_file* file = NULL;
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    gboolean ok = FALSE;
    const int64_t length = context->bytes->len;
    /* An empty file is a file cut short, not a missing argument. */
    static const guint8 nothing[1] = {0};
    const void* bytes = length > 0 ? (const void*)context->bytes->data : nothing;
    if (gwqvx_open_memory(bytes, context->bytes->len, &options, &file, &failure) != GWQVX_OK) {
        qvx_set_error(error, &failure, length);
    } else {
        gboolean stopped = FALSE;
        GdkPixbuf* pixbuf =
            qvx_load_file(file, length, context->size_func, context->user_data, &stopped, error);
        if (pixbuf != NULL) {
            if (context->prepared_func != NULL) {
                context->prepared_func(pixbuf, NULL, context->user_data);
            }
            if (context->updated_func != NULL) {
                context->updated_func(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf),
                                      gdk_pixbuf_get_height(pixbuf), context->user_data);
            }
            g_object_unref(pixbuf);
            ok = TRUE;
        } else {
            ok = stopped;
        }
        gwqvx_close(file);
    }
    g_byte_array_unref(context->bytes);
    g_free(context);
    return ok;
}

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module);
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info);

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
    module->begin_load = qvx_begin_load;
    module->load_increment = qvx_load_increment;
    module->stop_load = qvx_stop_load;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
    /* The header's signature: a line feed, 0x1A and a zero byte end it (the
     * zero is the pattern's end, which gdk-pixbuf does not compare). */
    static GdkPixbufModulePattern signature[] = {
        {"Marquelleworks Image File\n\x1a", NULL, 100},
        {NULL, NULL, 0},
    };
    static gchar* mime_types[] = {"image/x-qvx", NULL};
    static gchar* extensions[] = {"qvx", NULL};
    info->name = "qvx";
    info->signature = signature;
    info->description = "QVX layered image";
    info->mime_types = mime_types;
    info->extensions = extensions;
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = "other";
}
