/*
 * Writes placed pixels as a PNG by first copying them into native bitmaps, the form in which the
 * PNG writer takes its image. RGBA pixels are split into a 24-bit colour bitmap and an 8-bit alpha
 * bitmap, while grey levels need one 8-bit bitmap.
 */
#include "tools/qvx/layer_png.h"

#include <cstdlib>
#include <cstring>

namespace {

// A native bitmap made here, freed when it goes.
class COwnedBitmap {
public:
    explicit COwnedBitmap(HGLOBAL handle) : m_handle(handle) {}
    ~COwnedBitmap() { ReleaseBlock(m_handle); }
    COwnedBitmap(const COwnedBitmap&) = delete;
    COwnedBitmap& operator=(const COwnedBitmap&) = delete;
    HGLOBAL Get() const { return m_handle; }

private:
    HGLOBAL m_handle;
};

} // namespace

bool WritePixelsPng(const SPlacedPixels& pixels, int deflateLevel, std::FILE* file,
                    std::string* problem) {
    const bool grey = pixels.channels == 1;
    // The bitmaps are declared before their views, so that on every return the views go first and
    // the blocks are freed after them.
    COwnedBitmap image(gwqvx_dib_new(pixels.width, pixels.height, grey ? 8 : 24, grey ? 1 : 0));
    COwnedBitmap alpha(grey ? 0 : gwqvx_dib_new(pixels.width, pixels.height, 8, 1));
    const CLockedDib imageView(image.Get());
    const CLockedDib alphaView(alpha.Get());
    // A grey picture has no alpha bitmap, so its alpha view is not asked for.
    if (!imageView.Valid() || (!grey && !alphaView.Valid())) {
        *problem = "not enough memory for a layer of " + std::to_string(pixels.width) + " x " +
                   std::to_string(pixels.height) + " pixels";
        return false;
    }
    const SDibView& colour = imageView.View();
    for (uint32_t y = 0; y < pixels.height; ++y) {
        // Widened to size_t before multiplying, since the offset into a large picture can pass 32
        // bits.
        const uint8_t* in = pixels.bytes.data() + size_t(y) * pixels.width * pixels.channels;
        uint8_t* out = colour.Row(y);
        if (grey) {
            std::memcpy(out, in, pixels.width);
            continue;
        }
        uint8_t* opacity = alphaView.View().Row(y);
        for (uint32_t x = 0; x < pixels.width; ++x, in += 4, out += 3) {
            // Bitmap rows hold blue, green, red: RGBA 10, 20, 30, 40 becomes 30, 20, 10 here and
            // 40 in the alpha row.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            opacity[x] = in[3];
        }
    }
    SPngSource source;
    source.image = &colour;
    source.alpha = grey ? nullptr : &alphaView.View();
    source.plane = grey;
    source.deflateLevel = deflateLevel;
    return WritePng(source, file, problem);
}

