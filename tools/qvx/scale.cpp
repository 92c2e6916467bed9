/*
 * Shrinks a picture by averaging, with whole-number weights throughout. Spans works out, for one
 * axis, which source pixels each result pixel covers and by how much; ScaleDown builds one set for
 * columns and one for rows, adds up the weighted colours row by row and divides once at the end.
 * FitInside gives a size to pass to it.
 */
#include "tools/qvx/scale.h"

#include <cstring>
#include <new>
#include <vector>

#include "tools/qvx/dib_pixels.h"

namespace {

// How source pixels [first, first + weights.size()) make one result pixel;
// the weights, in units of 1/65536 of a source pixel, add up to `total`.
struct SSpan {
    uint32_t first;
    std::vector<uint32_t> weights;
    uint64_t total;
};

// The spans of `to` result pixels over `from` source pixels: result pixel i
// covers [i from / to, (i + 1) from / to), measured in 1/to of a pixel so
// that the arithmetic is exact.
std::vector<SSpan> Spans(uint32_t from, uint32_t to) {
    // From 5 pixels to 2, in halves of a pixel: result 0 covers [0, 5) and takes pixels 0, 1 and 2
    // with weights 2, 2 and 1; result 1 covers [5, 10) and takes pixels 2, 3 and 4 with weights 1,
    // 2 and 2. Each total equals `from`.
    std::vector<SSpan> spans(to);
    for (uint32_t i = 0; i < to; ++i) {
        const uint64_t start = uint64_t(i) * from; // in units of 1/to pixel
        const uint64_t end = uint64_t(i + 1) * from;
        SSpan& span = spans[i];
        span.first = uint32_t(start / to);
        span.total = 0;
        for (uint64_t pixel = span.first; pixel * to < end; ++pixel) {
            const uint64_t left = pixel * to > start ? pixel * to : start;
            const uint64_t right = (pixel + 1) * to < end ? (pixel + 1) * to : end;
            span.weights.push_back(uint32_t(right - left));
            span.total += right - left;
        }
    }
    return spans;
}

} // namespace

SFitSize FitInside(uint32_t width, uint32_t height, uint32_t side) {
    if (width <= side && height <= side) {
        return {width, height};
    }
    if (width >= height) {
        // Adding half the divisor rounds to nearest. A 1000 x 10 picture with side 20 gives (200 +
        // 500) / 1000 = 0, which is raised to 1.
        const uint32_t h = uint32_t((uint64_t(height) * side + width / 2) / width);
        return {side, h < 1 ? 1 : h};
    }
    const uint32_t w = uint32_t((uint64_t(width) * side + height / 2) / height);
    return {w < 1 ? 1 : w, side};
}

HGLOBAL ScaleDown(const SDibView& image, SFitSize size) {
    HGLOBAL result = gwqvx_dib_new(size.width, size.height, 24, 0);
    if (!result) {
        return 0;
    }
    try {
        const std::vector<SSpan> columns = Spans(image.width, size.width);
        const std::vector<SSpan> rows = Spans(image.height, size.height);
        std::vector<uint8_t> source(size_t(image.width) * 3);
        std::vector<uint64_t> sums(size_t(size.width) * 3);
        CLockedDib out(result);
        for (uint32_t y = 0; y < size.height; ++y) {
            std::fill(sums.begin(), sums.end(), 0);
            const SSpan& rowSpan = rows[y];
            for (size_t k = 0; k < rowSpan.weights.size(); ++k) {
                // A source row that straddles two result rows is converted once for each, with its
                // own weight each time, so only one source row is held in memory.
                RowAsBgr(image, rowSpan.first + uint32_t(k), source.data());
                const uint64_t rowWeight = rowSpan.weights[k];
                for (uint32_t x = 0; x < size.width; ++x) {
                    const SSpan& column = columns[x];
                    uint64_t pixel[3] = {0, 0, 0};
                    for (size_t j = 0; j < column.weights.size(); ++j) {
                        const uint8_t* bgr = &source[size_t(column.first + j) * 3];
                        for (int c = 0; c < 3; ++c) {
                            pixel[c] += uint64_t(bgr[c]) * column.weights[j];
                        }
                    }
                    for (int c = 0; c < 3; ++c) {
                        sums[size_t(x) * 3 + c] += pixel[c] * rowWeight;
                    }
                }
            }
            uint8_t* row = out.View().Row(y);
            for (uint32_t x = 0; x < size.width; ++x) {
                // The product of both totals is the source's width times its height, the sum of
                // all weights behind this pixel. The sums hold up to 255 times that and must fit
                // 64 bits.
                const uint64_t total = columns[x].total * rowSpan.total;
                for (int c = 0; c < 3; ++c) {
                    row[size_t(x) * 3 + c] = uint8_t((sums[size_t(x) * 3 + c] + total / 2) / total);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // `out` is already destroyed here, since leaving the try block unwinds it before the
        // handler runs, so the block is released after its last use.
        ReleaseBlock(result);
        return 0;
    }
    return result;
}
