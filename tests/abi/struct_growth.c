/* A program built against a shorter layout of the interface's structs: it
 * declares them by hand without their latest fields, sets their size to
 * that shorter size, and shows that the library fills only the bytes the
 * size covers (the guard bytes after them stay as they were), reads no
 * option beyond it, answers as for the whole struct within it, and refuses
 * a size below a struct's first version.
 * Usage: abi_struct_growth FILE (a file with at least one layer) */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "gwqvx/gwqvx.h"

static int g_failures = 0;

static void Check(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "struct_growth: %s\n", what);
        ++g_failures;
    }
}

/* gwqvx_options without the limits and max_threads. */
typedef struct short_options {
    uint32_t size;
    uint32_t flags;
    gwqvx_decode_stream_fn decode_stream;
    void* decode_stream_user;
    VHostDecoder* decoder;
    gwqvx_progress_fn progress;
    void* progress_user;
} short_options;

/* gwqvx_failure without from_file. */
typedef struct short_failure {
    uint32_t size;
    int32_t code;
    int32_t block;
    int64_t block_offset;
    int64_t offset;
} short_failure;

/* gwqvx_layer without the mask's outside, the blend ranges and the
 * adjustment's kind. */
typedef struct short_layer {
    uint32_t size;
    char name[256];
    uint32_t kind;
    uint32_t type;
    uint32_t blend_mode;
    uint8_t opacity;
    uint8_t visible;
    uint8_t transparency_protected;
    uint8_t link_group;
    uint8_t has_transparency;
    uint8_t has_mask;
    uint8_t mask_disabled;
    uint8_t mask_linked;
    gwqvx_rect image_rect;
    gwqvx_rect mask_rect;
} short_layer;

#define GUARD 64
#define GUARD_BYTE 0xA5

static int Guarded(const unsigned char* guard) {
    for (int i = 0; i < GUARD; ++i) {
        if (guard[i] != GUARD_BYTE) {
            return 0;
        }
    }
    return 1;
}

static void CheckOptionsAndFailure(const char* path) {
    /* Options followed by bytes that, read as max_width, would refuse any
     * picture wider than one pixel. */
    struct {
        short_options options;
        unsigned char guard[GUARD];
    } in;
    struct {
        short_failure failure;
        unsigned char guard[GUARD];
    } out;
    gwqvx_file* file = NULL;
    gwqvx_image image = GWQVX_IMAGE_INIT;
    memset(&in, 0, sizeof in);
    memset(in.guard, 0, sizeof in.guard);
    in.guard[0] = 1;
    in.guard[4] = 1;
    in.options.size = sizeof in.options;
    Check(sizeof(short_options) == offsetof(gwqvx_options, max_width), "options layout");
    Check(gwqvx_open_path(path, (const gwqvx_options*)&in.options, &file, NULL) == GWQVX_OK,
          "a file opened with short options failed");
    Check(gwqvx_decode(file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &image) == GWQVX_OK,
          "the picture failed: an option beyond the size was read");
    gwqvx_image_free(&image);
    Check(image.size == sizeof image && image.pixels == NULL, "gwqvx_image_free lost the size");

    memset(&out, GUARD_BYTE, sizeof out);
    out.failure.size = sizeof out.failure;
    Check(sizeof(short_failure) == offsetof(gwqvx_failure, from_file), "failure layout");
    {
        gwqvx_layer layer = GWQVX_LAYER_INIT;
        Check(gwqvx_get_layer(file, 100000, &layer) == GWQVX_ERR_BAD_PARAMETER,
              "a layer past the last was given");
    }
    Check(gwqvx_last_failure(file, (gwqvx_failure*)&out.failure) == GWQVX_OK,
          "gwqvx_last_failure refused a short failure record");
    Check(out.failure.size == sizeof out.failure && out.failure.code == GWQVX_ERR_BAD_PARAMETER &&
              out.failure.block == -1,
          "the short failure record is wrong");
    Check(Guarded(out.guard), "gwqvx_last_failure wrote beyond the size");
    gwqvx_close(file);

    memset(&out, GUARD_BYTE, sizeof out);
    out.failure.size = sizeof out.failure;
    Check(gwqvx_open_path("/nonexistent/picture.qvx", NULL, &file,
                          (gwqvx_failure*)&out.failure) == GWQVX_ERR_OPEN_READ,
          "a missing file opened");
    Check(out.failure.code == GWQVX_ERR_OPEN_READ, "the open's failure record is wrong");
    Check(Guarded(out.guard), "gwqvx_open_path wrote beyond the failure's size");

    /* Below the first version: refused, nothing written. */
    memset(&out, GUARD_BYTE, sizeof out);
    out.failure.size = sizeof out.failure - 4;
    Check(gwqvx_open_path(path, NULL, &file, (gwqvx_failure*)&out.failure) ==
              GWQVX_ERR_BAD_PARAMETER,
          "a failure record below its first version was taken");
    Check(file == NULL && out.failure.code == (int32_t)0xA5A5A5A5,
          "a refused failure record was written");
    in.options.size = sizeof in.options - 1;
    Check(gwqvx_open_path(path, (const gwqvx_options*)&in.options, &file, NULL) ==
              GWQVX_ERR_BAD_PARAMETER,
          "options below their first version were taken");
}

static void CheckLayer(const char* path) {
    struct {
        short_layer layer;
        unsigned char guard[GUARD];
    } out;
    gwqvx_layer whole = GWQVX_LAYER_INIT;
    gwqvx_info info = GWQVX_INFO_INIT;
    gwqvx_file* file = NULL;
    Check(sizeof(short_layer) == offsetof(gwqvx_layer, mask_outside_visible), "layer layout");
    if (gwqvx_open_path(path, NULL, &file, NULL) != GWQVX_OK) {
        Check(0, "the file did not open");
        return;
    }
    Check(gwqvx_get_info(file, &info) == GWQVX_OK && info.layer_count > 0, "no layers");
    info.size = sizeof info - 1;
    Check(gwqvx_get_info(file, &info) == GWQVX_ERR_BAD_PARAMETER,
          "an info record below its first version was taken");
    for (uint32_t index = 0; index < info.layer_count; ++index) {
        memset(&out, GUARD_BYTE, sizeof out);
        out.layer.size = sizeof out.layer;
        Check(gwqvx_get_layer(file, index, &whole) == GWQVX_OK, "a layer failed");
        Check(gwqvx_get_layer(file, index, (gwqvx_layer*)&out.layer) == GWQVX_OK,
              "a short layer record was refused");
        Check(out.layer.size == sizeof out.layer, "the layer record's size changed");
        Check(memcmp((const char*)&out.layer + 4, (const char*)&whole + 4,
                     sizeof out.layer - 4) == 0,
              "the short layer record differs from the whole one");
        Check(Guarded(out.guard), "gwqvx_get_layer wrote beyond the size");
    }
    memset(&out, GUARD_BYTE, sizeof out);
    out.layer.size = sizeof out.layer;
    Check(gwqvx_get_layer(file, info.layer_count, (gwqvx_layer*)&out.layer) ==
              GWQVX_ERR_BAD_PARAMETER,
          "a layer past the last was given");
    Check(Guarded(out.guard), "a refused gwqvx_get_layer wrote beyond the size");
    gwqvx_close(file);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: abi_struct_growth FILE\n");
        return 2;
    }
    CheckOptionsAndFailure(argv[1]);
    CheckLayer(argv[1]);
    return g_failures == 0 ? 0 : 1;
}
