// The weight tables are computed in percent (0..100) in double precision
// and stored as bytes; the conversion factor is a hair above 2.55 so that
// 100 percent gives exactly 255. The percentages add up step by step, so a
// table depends on every rounding: the doubles are IEEE doubles (SSE2 on
// 32-bit x86, never the x87 unit) in the default floating-point
// environment, which makes the tables the same in every host.
#include "assembly/blend_ranges.h"

#include <cmath>
#include <cstring>

#include "platform/float_environment.h"

namespace {

constexpr double kPercentToByte = 2.5500000001000003;
constexpr double kSteepRise = 2147483647.0;
constexpr double kSteepFall = -2147483647.0;
constexpr int kEntries = 256;

// A percentage as a table byte. Ordered bounds keep every percentage within
// 0..100; the out-of-order bounds a damaged file may hold can push it
// outside (or to NaN), which is clamped rather than wrapped.
uint8_t PercentByte(double h) {
    const double v = std::trunc(h * kPercentToByte);
    if (!(v > 0.0)) {
        return 0;
    }
    return v >= 255.0 ? 255 : static_cast<uint8_t>(v);
}

double Min(double a, double b) {
    return b < a ? b : a;
}

double Max(double a, double b) {
    return b > a ? b : a;
}

// The table being filled from entry `next` on. Entries only ever go
// forward, so once `next` has passed the end nothing more can be written
// and every loop stops there.
struct CTableWriter {
    uint8_t* table;
    int next;

    bool Done() const { return next >= kEntries; }
    void Put(double h) {
        table[next] = PercentByte(h);
        ++next;
    }
    // Entries from `next` up to (not including) `end` get val(h).
    void FillTo(double end, double h) {
        while (!Done() && next < end) {
            Put(h);
        }
    }
};

struct SShape {
    double cap;
    double o, m, l, g;
};

// The ramps meet below full strength (a triangle or a trapezium cut short)
// or reach it (the ordinary trapezium), in rising-first or falling-first
// order.
SShape ChooseShape(double b0, double b1, double b2, double b3, double t, double u,
                   bool risingFirst) {
    const double w = (t * b0 - u * b3) / (t - u);
    const double p = t * (w - b0);
    if (p >= 0.0 && p <= 100.0) {
        const double middle = std::trunc(w + 0.5);
        return {p, b0, middle, middle, b3};
    }
    if (risingFirst) {
        return {100.0, b0, b1, b2, b3};
    }
    return {100.0, b2, b3, b0, b1};
}

} // namespace

void BuildRangeTable(uint8_t table[256], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    const CDefaultFloatEnvironment environment;
    const double t = b1 != b0 ? 100.0 / (b1 + 1.0 - b0) : kSteepRise;
    const double u = b2 != b3 ? 100.0 / (static_cast<double>(b2) - b3) : kSteepFall;
    const bool risingFirst = b0 <= b3;
    const SShape shape = ChooseShape(b0, b1, b2, b3, t, u, risingFirst);
    double h = risingFirst ? 0.0 : 100.0;
    double g = shape.g;

    CTableWriter out{table, 0};
    out.FillTo(std::trunc(shape.o), h); // o is a bound, so this stops at it

    if (risingFirst) {
        while (!out.Done() && out.next < std::trunc(shape.m)) {
            h = Min(h + t, shape.cap);
            out.Put(h);
        }
        h = Min(h + t, shape.cap);
    } else {
        const double s = h / (shape.o - shape.m - 1.0);
        while (!out.Done() && out.next <= std::trunc(shape.m)) {
            out.Put(h);
            h = Max(h + s, 0.0);
        }
    }

    if (shape.l > out.next) {
        out.FillTo(out.next + std::trunc(shape.l - out.next), h);
        if (!out.Done()) {
            out.next = static_cast<int>(std::trunc(shape.l));
        }
    }

    if (risingFirst) {
        const double s = h / (shape.l - g - 1.0);
        if (shape.l == g && g < 255.0) {
            g += 1.0;
        }
        while (!out.Done() && out.next <= std::trunc(g)) {
            out.Put(h);
            h = Max(h + s, 0.0);
        }
    } else {
        while (!out.Done() && out.next < std::trunc(g)) {
            h = Min(h + t, shape.cap);
            out.Put(h);
        }
        h = Min(h + t, shape.cap);
    }

    out.FillTo(kEntries, h);
}

int32_t BuildBlendRanges(const SBlendRangePair entries[5], SBlendRanges* out) {
    out->count = 0;
    std::memset(out->srcWeight, 255, sizeof(out->srcWeight));
    std::memset(out->dstWeight, 255, sizeof(out->dstWeight));
    for (int k = 0; k < 5; ++k) {
        const SBlendRangePair entry = entries[k];
        const uint8_t* bounds[2] = {entry.source, entry.destination};
        uint8_t* off[2] = {&out->srcOff[k], &out->dstOff[k]};
        uint8_t* table[2] = {out->srcWeight[k], out->dstWeight[k]};
        for (int side = 0; side < 2; ++side) {
            const uint8_t* b = bounds[side];
            if (b[0] == 0 && b[1] == 0 && b[2] == 255 && b[3] == 255) {
                *off[side] = 1;
                continue;
            }
            BuildRangeTable(table[side], b[0], b[1], b[2], b[3]);
            *off[side] = 0;
            ++out->count;
        }
    }
    return out->count;
}
