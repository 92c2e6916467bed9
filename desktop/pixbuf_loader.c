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
