/* print_info: what a QVX file holds, through gwqvx's C interface.
 *
 *   print_info FILE
 *
 * Prints the picture's size, depth and colour model, its creator texts,
 * one line for each layer and the picture's top-left pixel; a file that
 * cannot be read gives the reason and where reading stopped. Pictures of
 * more than 2^28 pixels are refused, as a program that shows files from
 * anywhere should refuse them.
 *
 * Build it against an installed gwqvx with the CMakeLists.txt or the
 * Makefile beside this file.
 */
#include <stdio.h>

#include <gwqvx/gwqvx.h>

static int fail(const char* what, const char* path, const gwqvx_failure* failure) {
    fprintf(stderr, "print_info: %s %s: %s", what, path, gwqvx_failure_text(failure));
    if (failure->block >= 0) {
        fprintf(stderr, " (block %d", (int)failure->block);
        if (failure->offset >= 0) {
            fprintf(stderr, ", file offset %lld", (long long)failure->offset);
        }
        fputc(')', stderr);
    } else if (failure->offset >= 0) {
        fprintf(stderr, " (file offset %lld)", (long long)failure->offset);
    }
    fputc('\n', stderr);
    return 1;
}

static const char* colour_model(uint32_t model) {
    switch (model) {
    case GWQVX_COLOUR_RGB: return "RGB";
    case GWQVX_COLOUR_GREY: return "grey";
    case GWQVX_COLOUR_INDEXED: return "indexed";
    default: return "unknown";
    }
}

int main(int argc, char** argv) {
    gwqvx_options options = GWQVX_OPTIONS_INIT;
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    gwqvx_info info = GWQVX_INFO_INIT;
    gwqvx_image image = GWQVX_IMAGE_INIT;
    gwqvx_file* file;
    uint32_t i;

    if (argc != 2) {
        fprintf(stderr, "usage: print_info FILE\n");
        return 2;
    }
    options.max_pixels = (uint64_t)1 << 28;
    if (gwqvx_open_path(argv[1], &options, &file, &failure) != GWQVX_OK) {
        return fail("cannot open", argv[1], &failure);
    }
    gwqvx_get_info(file, &info);
    printf("%d x %d, %u bits, %s, %u layers\n", info.width, info.height, info.depth,
           colour_model(info.colour_model), info.layer_count);
    if (info.title[0] != '\0') {
        printf("title: %s\n", info.title);
    }
    if (info.software[0] != '\0') {
        printf("software: %s\n", info.software);
    }
    for (i = 0; i < info.layer_count; i++) {
        gwqvx_layer layer = GWQVX_LAYER_INIT;
        const char* blend;
        if (gwqvx_get_layer(file, i, &layer) != GWQVX_OK) {
            continue;
        }
        blend = gwqvx_blend_mode_name(layer.blend_mode);
        printf("layer %u: \"%s\", %s, opacity %u%s, %d,%d to %d,%d\n", i, layer.name,
               blend ? blend : "unknown blend", layer.opacity, layer.visible ? "" : ", hidden",
               layer.image_rect.left, layer.image_rect.top, layer.image_rect.right,
               layer.image_rect.bottom);
    }
    if (gwqvx_decode(file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image) != GWQVX_OK) {
        gwqvx_last_failure(file, &failure);
        gwqvx_close(file);
        return fail("cannot decode", argv[1], &failure);
    }
    if (image.pixels != NULL) {
        const uint8_t* p = image.pixels; /* rows top-down, image.stride bytes apart */
        printf("picture %d x %d, top-left RGBA %u %u %u %u\n", image.width, image.height, p[0],
               p[1], p[2], p[3]);
    }
    gwqvx_image_free(&image);
    gwqvx_close(file);
    return 0;
}
