// The sizes of the C interface's structs as the caller declares them. Each
// struct begins with its size; the library reads and writes only the bytes
// that size covers, so that a program built against an older, shorter
// layout keeps working. A struct's first layout is the shortest the library
// takes: its fields that every program built against the interface has.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gwqvx/api.h"

template <typename T> struct SStructSize;

// The fields the interface had before the structs began with their size
// (renamed since, in the same places).
template <> struct SStructSize<gwqvx_options> {
    static constexpr size_t kFirst = offsetof(gwqvx_options, max_width);
};
template <> struct SStructSize<gwqvx_failure> {
    static constexpr size_t kFirst = offsetof(gwqvx_failure, from_file);
};
template <> struct SStructSize<gwqvx_layer> {
    static constexpr size_t kFirst = offsetof(gwqvx_layer, mask_outside_visible);
};
template <> struct SStructSize<gwqvx_info> {
    static constexpr size_t kFirst = sizeof(gwqvx_info);
};
template <> struct SStructSize<gwqvx_image> {
    static constexpr size_t kFirst = sizeof(gwqvx_image);
};
template <> struct SStructSize<gwqvx_stream> {
    static constexpr size_t kFirst = sizeof(gwqvx_stream);
};

// The caller's struct has a size the library takes.
template <typename T> bool SizeValid(const T* value) {
    return value && value->size >= SStructSize<T>::kFirst;
}

// How many of the struct's bytes the library touches.
template <typename T> size_t CoveredBytes(const T& value) {
    return std::min<size_t>(value.size, sizeof(T));
}

// The caller's field `offset`..`offset + bytes` lies within its size.
template <typename T> bool Covers(const T& value, size_t offset, size_t bytes) {
    return value.size >= offset + bytes;
}

// The caller's struct as this library's full layout; fields beyond the
// caller's size are zero.
template <typename T> T Received(const T& value) {
    T full;
    std::memset(&full, 0, sizeof full);
    std::memcpy(&full, &value, CoveredBytes(value));
    full.size = sizeof(T);
    return full;
}

// Writes `full` into the caller's struct as far as its size covers,
// keeping that size.
template <typename T> void Deliver(T* out, const T& full) {
    const uint32_t size = out->size;
    std::memcpy(out, &full, CoveredBytes(*out));
    out->size = size;
}

// Zeroes the caller's struct as far as its size covers, keeping that size.
template <typename T> void Clear(T* out) {
    T empty;
    std::memset(&empty, 0, sizeof empty);
    Deliver(out, empty);
}
