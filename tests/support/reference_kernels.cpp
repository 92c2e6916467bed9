/*
 * Blends one row of layer pixels into a canvas, pixel by pixel. BlendRow points an SPixel at the
 * bytes involved and picks the kernel by mode. The kernels share one scheme: opacity, mask and
 * blend ranges give an alpha, alpha and the old coverage give the new coverage, and their ratio
 * sets how far the canvas moves to the layer. The colour modes go through hue, chroma and
 * luminance in integers, so the order of the rounding steps is part of the result.
 */
#include "support/reference_kernels.h"

#include <algorithm>
#include <cstdlib>

namespace reference {
namespace {

int Div(int x) {
    return (x + 128) / 255;
}

// The fraction a / j in 16-bit fixed point, rounded: Recip(128, 255) is 32897 and a == j gives
// 65536. j must not be 0, which the kernels ensure by returning early when alpha is 0.
int Recip(int a, int j) {
    return (a * 65536 + j / 2) / j;
}

// The integer square root of 255 * x.
int Sqrt(int x) {
    int root = 0;
    // Rounds down: x = 64 gives 127, since 127 squared is 16129 and 128 squared is above 16320.
    while ((root + 1) * (root + 1) <= 255 * x) {
        ++root;
    }
    return root;
}

int Noise(int row, int column) {
    static uint8_t table[128 * 128];
    static bool built = false;
    if (!built) {
        uint32_t state = 1;
        for (uint8_t& entry : table) {
            // The unsigned state wraps on purpose; the sequence is fixed by the seed 1, so runs
            // repeat exactly. The first entry comes from 2745024 >> 16 = 41. Entries run from 0 to
            // 253.
            state = state * 214013u + 2531011u;
            entry = static_cast<uint8_t>(((state >> 16) & 0x7FFF) % 254);
        }
        built = true;
    }
    return table[row * 128 + column];
}

int Mix(int canvasSide, int layerSide, int w) {
    // w runs from 0 (all canvas) to 65536 (all layer); adding 32768 rounds to nearest.
    return (canvasSide * (65536 - w) + layerSide * w + 32768) >> 16;
}

// One pixel as the kernels see it: its channels and the bytes the mask and
// coverage pointers point at.
struct SPixel {
    uint8_t* d;
    const uint8_t* s;
    const uint8_t* mask;
    uint8_t* cov;
    int n;
};

int Grey(const uint8_t* p) {
    // Pixels are stored blue first, so p[2] is red. The weights add up to 100, which keeps white
    // at 255.
    return (p[2] * 30 + p[1] * 59 + p[0] * 11) / 100;
}

int Weight(const SBlendRow& row, const SPixel& p, int value) {
    if (!row.ranges || row.ranges->count <= 0) {
        return value;
    }
    return RangeWeight(p.n, *row.ranges, p.s, p.d, *p.mask, *p.cov, value);
}

int MergedCoverage(int cov, int alpha) {
    // The layer covers a share of what is still open: cov 128 with alpha 128 gives 128 + 64 = 192.
    // The result cannot pass 255.
    return cov + Div((255 - cov) * alpha);
}

void SetCoverage(const SBlendRow& row, const SPixel& p, int value) {
    if (row.dstCoverage && !row.keepCoverage) {
        *p.cov = static_cast<uint8_t>(value);
    }
}

void Normal(const SBlendRow& row, const SPixel& p) {
    const int alpha = Weight(row, p, Div(*p.mask * row.opacity));
    if (alpha == 0) {
        return;
    }
    const int cov = *p.cov;
    const int newCov = MergedCoverage(cov, alpha);
    // The layer's share of the merged coverage: alpha 128 over coverage 128 gives 128 / 192, about
    // two thirds. Over coverage 0 it is 65536, so the canvas colour under an uncovered pixel has
    // no effect.
    const int w = Recip(alpha, newCov);
    for (int c = 0; c < p.n; ++c) {
        p.d[c] = static_cast<uint8_t>(Mix(p.d[c], p.s[c], w));
    }
    SetCoverage(row, p, newCov);
}

void Dissolve(const SBlendRow& row, const SPixel& p, int column) {
    const int alpha = Weight(row, p, Div(*p.mask * row.opacity));
    const int threshold = Noise(row.srcY % 128, column % 128);
    // The threshold can be 0, so alpha needs its own test. A pixel that passes is replaced
    // outright and fully covered; nothing is mixed.
    if (alpha >= threshold && alpha != 0) {
        for (int c = 0; c < p.n; ++c) {
            p.d[c] = p.s[c];
        }
        SetCoverage(row, p, 255);
    }
}

int SeparableX(int mode, int d, int s) {
    switch (mode) {
    case BlendDarken:
        return std::min(d, s);
    case BlendLighten:
        return std::max(d, s);
    case BlendMultiply:
        return Div(d * s);
    case BlendScreen:
        return 255 - Div((255 - s) * (255 - d));
    case BlendOverlay:
        // Overlay chooses its half by the canvas value and hard light by the layer value; the
        // formulas are the same. Overlay of d = 200 and s = 100 gives 255 - (8525 >> 7) = 189.
        return d >= 128 ? 255 - (((255 - d) * (255 - s)) >> 7) : (d * s) >> 7;
    case BlendHardLight:
        return s >= 128 ? 255 - (((255 - d) * (255 - s)) >> 7) : (d * s) >> 7;
    case BlendExclusion:
        return Div((255 - d) * s + (255 - s) * d);
    default:
        std::abort();
    }
}

// The colour-property modes' target X as blue, green, red.
void ColourTarget(int mode, const SPixel& p, int x[3]) {
    // The conversion takes red first while pixels hold blue first, so the indexes are reversed
    // here and again when x is filled.
    const SHcl canvas = RgbToHcl(p.d[2], p.d[1], p.d[0]);
    const SHcl layer = RgbToHcl(p.s[2], p.s[1], p.s[0]);
    SHcl target;
    if (mode == BlendHue) {
        // A grey layer has hue -1, which HclToRgb turns into a grey of the canvas luminance.
        target = {layer.hue, canvas.chroma, canvas.luminance};
    } else if (mode == BlendSaturation) {
        target = {canvas.hue, layer.chroma, canvas.luminance};
    } else {
        target = {layer.hue, layer.chroma, canvas.luminance};
    }
    int rgb[3];
    HclToRgb(target, rgb);
    x[0] = rgb[2];
    x[1] = rgb[1];
    x[2] = rgb[0];
}

// Darken .. Exclusion, Difference, Hue, Saturation and Colour.
void Mixed(int mode, const SBlendRow& row, const SPixel& p) {
    const int mask = *p.mask;
    // The ranges weight the opacity alone. `a` fades the blend result and the mask is applied to
    // it separately below; their product `alpha` only drives coverage and w.
    const int a = Weight(row, p, row.opacity);
    const int alpha = Div(a * mask);
    if (alpha == 0) {
        return;
    }
    const int cov = *p.cov;
    const int newCov = MergedCoverage(cov, alpha);
    const int w = Recip(alpha, newCov);
    int x[3] = {0, 0, 0};
    const bool colourMode = mode >= BlendHue && mode <= BlendColor;
    if (colourMode && cov != 0) {
        ColourTarget(mode, p, x);
    }
    for (int c = 0; c < p.n; ++c) {
        const int d = p.d[c];
        const int s = p.s[c];
        int dc = d;
        int sc = s;
        // With no coverage there is nothing to blend with: sc stays s, w is 65536, and the layer
        // colour is stored as it is.
        if (cov != 0) {
            int b;
            if (mode == BlendDifference) {
                // Difference scales the layer value by the opacity instead of fading the result: d
                // = 200, s = 100, a = 128 gives 200 - 50 = 150.
                b = std::abs(d - Div(s * a));
            } else {
                const int xc = colourMode ? x[c] : SeparableX(mode, d, s);
                b = Div(xc * a + d * (255 - a));
            }
            // Both sides move towards b, the canvas by the mask and the layer by the old coverage,
            // before w mixes them.
            dc = Div(d * (255 - mask) + b * mask);
            sc = Div(s * (255 - cov) + b * cov);
        }
        p.d[c] = static_cast<uint8_t>(Mix(dc, sc, w));
    }
    SetCoverage(row, p, newCov);
}

void SoftLight(const SBlendRow& row, const SPixel& p) {
    const int alpha = Div(Weight(row, p, row.opacity) * *p.mask);
    if (alpha == 0) {
        return;
    }
    const int cov = *p.cov;
    const int newCov = MergedCoverage(cov, alpha);
    const int w = Recip(alpha, newCov);
    for (int c = 0; c < p.n; ++c) {
        const int d = p.d[c];
        const int s = p.s[c];
        // Pulls the canvas value towards 128 as coverage falls: coverage 255 gives d itself,
        // coverage 0 gives 128. The 32640 is 128 * 255 and keeps the sum from going below 0.
        const int g = Div(cov * (d - 128) + 32640);
        const int v = s > 128 ? 2 * ((s - 128) * Sqrt(g) + (255 - s) * g)
                              : (255 - 2 * s) * Div(g * g) + 2 * g * s;
        const int result = Div(v);
        // Truncates where Mix rounds, so the two are not interchangeable.
        p.d[c] = static_cast<uint8_t>((d * (65536 - w) + result * w) >> 16);
    }
    SetCoverage(row, p, newCov);
}

void DodgeOrBurn(int mode, const SBlendRow& row, const SPixel& p) {
    const int alpha = Div(Weight(row, p, row.opacity) * *p.mask);
    if (alpha == 0) {
        return;
    }
    const int cov = *p.cov;
    const int newCov = MergedCoverage(cov, alpha);
    // The canvas share of the merged coverage, from 0 to 255. Over coverage 0 it is 0, and then
    // dodge gives 0 and burn 255 whatever the layer holds.
    const int k = (cov * 255) / newCov;
    for (int c = 0; c < p.n; ++c) {
        const int d = p.d[c];
        const int s = p.s[c];
        int out;
        if (mode == BlendDodge) {
            const int n = k * d;
            const int t = Div(s * alpha);
            // The test order matters: a zero n stays 0 even when t is 255, and t == 255 is caught
            // before the division. With k = 255, d = 100 and t = 128 the result is 25500 / 127 =
            // 200. Burn does the same on inverted values.
            out = n == 0 ? 0 : t == 255 ? 255 : std::min(n / (255 - t), 255);
        } else {
            const int n = k * (255 - d);
            const int t = Div((255 - s) * alpha);
            out = n == 0 ? 255 : t == 255 ? 0 : n / (255 - t) > 255 ? 0 : 255 - n / (255 - t);
        }
        p.d[c] = static_cast<uint8_t>(out);
    }
    SetCoverage(row, p, newCov);
}

// Reads and writes three channels whatever p.n says, so it needs 3-byte pixels.
void Luminance(const SBlendRow& row, const SPixel& p) {
    const int alpha = Weight(row, p, Div(*p.mask * row.opacity));
    if (alpha == 0) {
        return;
    }
    const int cov = *p.cov;
    if (cov == 0) {
        for (int c = 0; c < 3; ++c) {
            p.d[c] = p.s[c];
        }
        SetCoverage(row, p, Div(255 * alpha));
        return;
    }
    const int added = Div((255 - cov) * alpha);
    const int l = Recip(added, cov + added);
    const int lc = RgbToHcl(p.d[2], p.d[1], p.d[0]).luminance;
    int m[3];
    for (int c = 0; c < 3; ++c) {
        m[c] = (p.s[c] * l + p.d[c] * (65536 - l) + 32768) >> 16;
    }
    const SHcl mixed = RgbToHcl(m[2], m[1], m[0]);
    const int ll = RgbToHcl(p.s[2], p.s[1], p.s[0]).luminance;
    const int k = Div((255 - alpha) * cov);
    // Hue and chroma come from the mixed colour, but luminance is averaged separately by weights k
    // and alpha. With coverage 255 and alpha 128 that is (127 * lc + 128 * ll) / 255. The divisor
    // is at least 1 because alpha is.
    const int target = (k * lc + alpha * ll) / (alpha + k);
    int rgb[3];
    HclToRgb({mixed.hue, mixed.chroma, target}, rgb);
    p.d[0] = static_cast<uint8_t>(rgb[2]);
    p.d[1] = static_cast<uint8_t>(rgb[1]);
    p.d[2] = static_cast<uint8_t>(rgb[0]);
    SetCoverage(row, p, cov + added);
}

} // namespace

int RangeWeight(int bytesPerPixel, const SBlendRanges& r, const uint8_t* layer,
                const uint8_t* canvas, int mask, int cov, int value) {
    int w;
    if (bytesPerPixel == 1) {
        // A zero mask leaves out the layer's tables and zero coverage the canvas's, as that side
        // has no colour that counts.
        w = mask == 0 ? 255 : r.srcWeight[1][layer[0]];
        if (cov != 0) {
            w = Div(r.dstWeight[1][canvas[0]] * w);
        }
        return Div(value * w);
    }
    w = 255;
    // Table 0 goes by grey level and is used only when its Off entry is 0. Tables 1 to 3 follow
    // red, green and blue, hence the descending pixel indexes.
    if (r.srcOff[0] == 0 && mask != 0) {
        w = r.srcWeight[0][Grey(layer)];
    }
    if (r.dstOff[0] == 0 && cov != 0) {
        w = Div(r.dstWeight[0][Grey(canvas)] * w);
    }
    if (mask != 0) {
        w = Div(w * r.srcWeight[1][layer[2]]);
        w = Div(w * r.srcWeight[2][layer[1]]);
        w = Div(w * r.srcWeight[3][layer[0]]);
    }
    if (cov != 0) {
        w = Div(w * r.dstWeight[1][canvas[2]]);
        w = Div(w * r.dstWeight[2][canvas[1]]);
        w = Div(w * r.dstWeight[3][canvas[0]]);
    }
    return Div(value * w);
}

SHcl RgbToHcl(int red, int green, int blue) {
    // Channels are scaled to 0..4080 to keep four more bits through the integer divisions.
    const int r = red * 16;
    const int g = green * 16;
    const int b = blue * 16;
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    SHcl out;
    out.luminance = (r * 300 + g * 590 + b * 110) / 1000;
    out.chroma = mx - mn;
    // Grey has no hue; -1 marks that, and the branch also keeps the divisions below from dividing
    // by 0.
    if (out.chroma == 0) {
        out.hue = -1;
    } else if (r == mx) {
        // Each sixth of the colour circle spans 680. Reds that lean to blue would come out
        // negative, so a full turn is added: red 255, green 0, blue 128 gives -341 + 4080 = 3739.
        out.hue = (g - b) * 680 / out.chroma + (blue > green ? 4080 : 0);
    } else if (g == mx) {
        out.hue = (b - r) * 680 / out.chroma + 1360;
    } else {
        out.hue = (r - g) * 680 / out.chroma + 2720;
    }
    return out;
}

void HclToRgb(const SHcl& hcl, int rgb[3]) {
    const int lum = hcl.luminance;
    if (hcl.chroma == 0 || hcl.hue < 0) {
        rgb[0] = rgb[1] = rgb[2] = (lum + 8) >> 4;
        return;
    }
    const int c = hcl.chroma;
    const int sector = hcl.hue / 680;
    const int rem = hcl.hue % 680;
    const int fall = ((680 - rem) * c) / 680;
    const int rise = (rem * c) / 680;
    const int pure[7][3] = {{c, rise, 0}, {fall, c, 0}, {0, c, rise}, {0, fall, c},
                            {rise, 0, c}, {c, 0, fall}, {0, 0, 0}};
    int ch[3];
    for (int i = 0; i < 3; ++i) {
        // Hues from 4080 up take the all-zero row, and the luminance step below turns that into
        // grey.
        ch[i] = pure[std::min(sector, 6)][i];
    }
    const int p = (ch[0] * 300 + ch[1] * 590 + ch[2] * 110) / 1000;
    // Too bright a colour is scaled down, which keeps the channel ratios; p is above lum here and
    // so not 0. Too dark a colour gets the same amount added to each channel, which keeps the
    // chroma but can push one past 4080.
    if (p > lum) {
        for (int& v : ch) {
            v = v * lum / p;
        }
    } else {
        for (int& v : ch) {
            v += lum - p;
        }
        const int m = std::max({ch[0], ch[1], ch[2]});
        if (m > 4080) {
            const int span = 4080 - lum;
            // Squeezes the channels around lum until the largest fits: for {1552, 1552, 5632} with
            // lum 2000, span is 2080 and base 855, giving {1743, 1743, 4080}.
            const int base = lum - (span * lum) / (m - lum);
            for (int& v : ch) {
                v = (span * v) / (m - lum) + base;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        rgb[i] = (ch[i] + 8) >> 4;
    }
}

void BlendRow(int mode, int bytesPerPixel, const SBlendRow& row) {
    static const uint8_t kFull = 255;
    // With no coverage row the canvas counts as fully covered, just as a missing mask counts as
    // 255.
    uint8_t noCoverage = 255;
    const int n = bytesPerPixel;
    // Only Dissolve uses the column. It moves by xStep while the source pointer moves one pixel at
    // a time, so `src` must already be in output order.
    int column = row.srcX;
    for (int i = 0; i < row.count; ++i) {
        SPixel p;
        p.d = row.dst + i * n;
        p.s = row.src + i * n;
        p.mask = row.mask ? row.mask + i : &kFull;
        p.cov = row.dstCoverage ? row.dstCoverage + i : &noCoverage;
        p.n = n;
        switch (mode) {
        case BlendNormal:
            Normal(row, p);
            break;
        case BlendDissolve:
            Dissolve(row, p, column);
            break;
        case BlendSoftLight:
            SoftLight(row, p);
            break;
        case BlendDodge:
        case BlendBurn:
            DodgeOrBurn(mode, row, p);
            break;
        case BlendLuminance:
            Luminance(row, p);
            break;
        default:
            // A mode without a formula ends in the abort in SeparableX, at the first covered pixel
            // with a nonzero alpha.
            Mixed(mode, row, p);
            break;
        }
        column += row.xStep;
    }
}

} // namespace reference
