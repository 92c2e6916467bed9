/* A plain C program over a file whose stored composite is a PNG stream and
 * whose thumbnail a JPEG stream (abi_make_encoded): both decode with the
 * library's own decoders, both decode with a callback of this program's,
 * and without any decoder both answer GWQVX_ERR_ENCODED.
 * Usage: abi_c_encoded FILE */
#include <stdio.h>
#include <string.h>

#include <gwqvx/api.h>

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "abi_c_encoded: %s\n", what);
        ++failures;
    }
}

/* The callback's record of what it was given. */
struct seen {
    unsigned calls;
    uint32_t encodings; /* bit 1 << encoding of each call */
};

/* Decodes nothing: answers a bitmap of the composite's or thumbnail's size
 * (told apart by their encodings), all black. */
static int decode_stream(void* user, uint32_t encoding, const uint8_t* data, size_t size,
                         HGLOBAL* dib) {
    struct seen* seen = (struct seen*)user;
    ++seen->calls;
    seen->encodings |= 1u << encoding;
    if (!data || size == 0) {
        return 0;
    }
    *dib = encoding == GWQVX_ENCODING_PNG ? gwqvx_dib_new(6, 4, 24, 0) : gwqvx_dib_new(4, 2, 8, 1);
    return *dib != 0;
}

/* Decodes `item` as RGB8 with `options`; answers the status, and the first
 * pixel and size in `pixel` and `width`, `height`. */
static gwqvx_status decode(const char* path, const gwqvx_options* options, gwqvx_item item,
                           uint8_t pixel[3], int32_t* width, int32_t* height) {
    gwqvx_file* file = NULL;
    gwqvx_image image = GWQVX_IMAGE_INIT;
    gwqvx_status status = gwqvx_open_path(path, options, &file, NULL);
    if (status != GWQVX_OK) {
        return status;
    }
    status = gwqvx_decode(file, item, GWQVX_FORMAT_RGB8, &image);
    if (status == GWQVX_OK) {
        memcpy(pixel, image.pixels, 3);
        *width = image.width;
        *height = image.height;
        gwqvx_image_free(&image);
    }
    gwqvx_close(file);
    return status;
}

int main(int argc, char** argv) {
    const char* path;
    gwqvx_options none = GWQVX_OPTIONS_INIT;
    gwqvx_options own = GWQVX_OPTIONS_INIT;
    struct seen seen = {0, 0};
    uint8_t pixel[3] = {0, 0, 0};
    int32_t width = 0;
    int32_t height = 0;
    if (argc != 2) {
        fprintf(stderr, "usage: abi_c_encoded FILE\n");
        return 2;
    }
    path = argv[1];

    /* The built-in decoders, with the default options. */
    check(gwqvx_builtin_decoders() == ((1u << GWQVX_ENCODING_JPEG) | (1u << GWQVX_ENCODING_PNG)),
          "the library has no built-in JPEG and PNG decoders");
    check(decode(path, NULL, GWQVX_ITEM_PICTURE, pixel, &width, &height) == GWQVX_OK,
          "the PNG composite does not decode");
    check(width == 6 && height == 4, "the PNG composite has another size");
    check(pixel[0] == 200 && pixel[1] == 100 && pixel[2] == 50,
          "the PNG composite has other colours");
    check(decode(path, NULL, GWQVX_ITEM_THUMBNAIL, pixel, &width, &height) == GWQVX_OK,
          "the JPEG thumbnail does not decode");
    check(width == 4 && height == 2, "the JPEG thumbnail has another size");
    check(pixel[0] >= 126 && pixel[0] <= 130 && pixel[0] == pixel[1] && pixel[1] == pixel[2],
          "the JPEG thumbnail is not the grey it stores");

    /* No decoder at all. */
    none.flags = GWQVX_OPTION_NO_BUILTIN_DECODERS;
    check(decode(path, &none, GWQVX_ITEM_PICTURE, pixel, &width, &height) == GWQVX_ERR_ENCODED,
          "the composite without a decoder does not answer GWQVX_ERR_ENCODED");
    check(decode(path, &none, GWQVX_ITEM_THUMBNAIL, pixel, &width, &height) == GWQVX_ERR_ENCODED,
          "the thumbnail without a decoder does not answer GWQVX_ERR_ENCODED");
    check(strstr(gwqvx_error_text(GWQVX_ERR_ENCODED), "encoded") != NULL,
          "the text of GWQVX_ERR_ENCODED does not say the picture is stored encoded");

    /* This program's own decoder, tried before the built-in ones. */
    own.decode_stream = decode_stream;
    own.decode_stream_user = &seen;
    check(decode(path, &own, GWQVX_ITEM_PICTURE, pixel, &width, &height) == GWQVX_OK &&
              width == 6 && pixel[0] == 0,
          "the composite does not come from the callback");
    check(decode(path, &own, GWQVX_ITEM_THUMBNAIL, pixel, &width, &height) == GWQVX_OK &&
              width == 4 && pixel[0] == 0,
          "the thumbnail does not come from the callback");
    check(seen.calls == 2 &&
              seen.encodings == ((1u << GWQVX_ENCODING_PNG) | (1u << GWQVX_ENCODING_JPEG)),
          "the callback was not told each stream's encoding");
    own.flags = GWQVX_OPTION_NO_BUILTIN_DECODERS;
    check(decode(path, &own, GWQVX_ITEM_PICTURE, pixel, &width, &height) == GWQVX_OK,
          "the callback is not used without the built-in decoders");

    if (failures == 0) {
        printf("abi_c_encoded: encoded composites and thumbnails decode from C\n");
    }
    return failures == 0 ? 0 : 1;
}
