/* Loading a QVX file through GdkPixbuf against the C interface's decode of
 * it with the copy into a pixbuf, rounds of each taken in turn in one run:
 *   whole:  gdk_pixbuf_new_from_file
 *   fed:    a GdkPixbufLoader fed the file in 64 KiB pieces, as viewers do
 *   decode: gwqvx_open_path, gwqvx_decode (RGB), a new pixbuf, the rows
 *           copied into it
 * Prints each median in milliseconds and its ratio to decode's. GdkPixbuf
 * must find the loader (GDK_PIXBUF_MODULE_FILE, XDG_DATA_DIRS: see
 * scripts/bench-desktop.sh).
 *   qvx_pixbuf_bench FILE [ROUNDS]
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "gwqvx/api.h"

static GdkPixbuf* load_whole(const char* path) {
    GError* error = NULL;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path, &error);
    if (pixbuf == NULL) {
        fprintf(stderr, "qvx_pixbuf_bench: %s\n", error->message);
        exit(1);
    }
    return pixbuf;
}

static GdkPixbuf* load_fed(const char* path) {
    FILE* f = fopen(path, "rb");
    if (f == NULL) {
        perror(path);
        exit(1);
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    static guchar buffer[65536];
    size_t got;
    GError* error = NULL;
    gboolean ok = TRUE;
    while (ok && (got = fread(buffer, 1, sizeof buffer, f)) > 0) {
        ok = gdk_pixbuf_loader_write(loader, buffer, got, &error);
    }
    fclose(f);
    if (!ok || !gdk_pixbuf_loader_close(loader, &error)) {
        fprintf(stderr, "qvx_pixbuf_bench: %s\n", error->message);
        exit(1);
    }
    GdkPixbuf* pixbuf = g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader));
    g_object_unref(loader);
    return pixbuf;
}

static GdkPixbuf* load_decode(const char* path) {
    gwqvx_file* file = NULL;
    gwqvx_image image = GWQVX_IMAGE_INIT;
    if (gwqvx_open_path(path, NULL, &file, NULL) != GWQVX_OK ||
        gwqvx_decode(file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &image) != GWQVX_OK) {
        fprintf(stderr, "qvx_pixbuf_bench: gwqvx cannot decode %s\n", path);
        exit(1);
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, image.width, image.height);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < image.height; ++y) {
        memcpy(pixels + (size_t)y * rowstride, image.pixels + (size_t)y * image.stride,
               (size_t)image.width * 3);
    }
    gwqvx_image_free(&image);
    gwqvx_close(file);
    return pixbuf;
}

static int compare(const void* a, const void* b) {
    const gint64 x = *(const gint64*)a;
    const gint64 y = *(const gint64*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: qvx_pixbuf_bench FILE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc == 3 ? atoi(argv[2]) : 5;
    if (rounds < 1 || rounds > 1000) {
        fprintf(stderr, "qvx_pixbuf_bench: ROUNDS must be 1 to 1000\n");
        return 2;
    }
    GdkPixbuf* (*const ways[])(const char*) = {load_whole, load_fed, load_decode};
    const char* names[] = {"whole", "fed", "decode"};
    enum { kWays = 3 };
    gint64* times[kWays];
    for (int w = 0; w < kWays; ++w) {
        times[w] = g_new(gint64, rounds);
        g_object_unref(ways[w](argv[1])); /* warm-up */
    }
    for (int r = 0; r < rounds; ++r) {
        for (int w = 0; w < kWays; ++w) {
            const gint64 start = g_get_monotonic_time();
            GdkPixbuf* pixbuf = ways[w](argv[1]);
            times[w][r] = g_get_monotonic_time() - start;
            g_object_unref(pixbuf);
        }
    }
    double median[kWays];
    for (int w = 0; w < kWays; ++w) {
        qsort(times[w], (size_t)rounds, sizeof(gint64), compare);
        median[w] = times[w][rounds / 2] / 1000.0;
        g_free(times[w]);
    }
    for (int w = 0; w < kWays; ++w) {
        printf("%-7s %9.2f ms  %.3f x decode\n", names[w], median[w], median[w] / median[2]);
    }
    return 0;
}
