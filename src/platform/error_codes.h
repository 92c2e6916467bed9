// The error codes every operation of the library returns or raises; 0 is
// success.
#pragma once

#include <cstdint>

typedef uint32_t KelvorErrorCode;

constexpr KelvorErrorCode ERR_NONE = 0;            // success
constexpr KelvorErrorCode ERR_CANCELLED = 100;     // a progress callback asked to stop
constexpr KelvorErrorCode ERR_BAD_PARAMETER = 101; // missing or invalid argument, record or object
constexpr KelvorErrorCode ERR_OUT_OF_MEMORY = 102; // a global-memory allocation failed
constexpr KelvorErrorCode ERR_OPEN_WRITE = 200;    // opening for writing failed, or a bad open mode
constexpr KelvorErrorCode ERR_OPEN_READ = 201;     // opening for reading failed
constexpr KelvorErrorCode ERR_READ = 202;          // short or failed read, bad marker, corrupt data
constexpr KelvorErrorCode ERR_WRITE = 203;         // a write or flush failed
constexpr KelvorErrorCode ERR_DELETE = 204;        // deleting a file failed
constexpr KelvorErrorCode ERR_SEEK = 208;          // size query or move failed
constexpr KelvorErrorCode ERR_BAD_FILE = 331; // not a QVX file, bad version, inconsistent block
constexpr KelvorErrorCode ERR_DECLINED = 604; // the receiver declined an optional item
constexpr KelvorErrorCode ERR_NOT_SUPPORTED = 650; // the receiver lacks this operation
