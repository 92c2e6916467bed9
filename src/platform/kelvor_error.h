// The maker's error-code library: the exception that carries an error code
// from where a failure is found to where it is handled, and the holder that
// passes such a failure on as a value.
#pragma once

#include <cstdint>
#include <exception>

#include "platform/error_codes.h"

class CKException : public std::exception {
public:
    // The five values after the code are carried along and never
    // interpreted; the library always passes zeros.
    explicit CKException(KelvorErrorCode code, uint32_t value1 = 0, uint32_t value2 = 0,
                         uint32_t value3 = 0, uint32_t value4 = 0, uint32_t value5 = 0) noexcept;
    CKException(const CKException& other) noexcept = default;
    CKException& operator=(const CKException& other) noexcept = default;
    ~CKException() override;

    const char* what() const noexcept override;
    // Throws a copy of this exception.
    [[noreturn]] virtual void Throw() const;

    KelvorErrorCode Code() const noexcept { return m_code; }
    // The n-th (0..4) of the five values the exception was built with.
    uint32_t Value(int n) const noexcept { return m_values[n]; }

private:
    KelvorErrorCode m_code;
    uint32_t m_values[5];
    char m_text[32];
};

// The two halves of every bridge between error codes and exceptions:
//
// RaiseError raises a CKException with `code`: the one way a failure leaves
// the place where it was found. In a build without NDEBUG, the environment
// variable GWQVX_STOP_ON_ERROR stops the process there (abort, for a
// debugger to catch): set to a code, at that code only; set to anything
// else but 0, at every code.
[[noreturn]] void RaiseError(KelvorErrorCode code);

// Raises `code` unless it is ERR_NONE: a code answered by a call becomes
// the failure of the caller.
inline void RaiseIfError(KelvorErrorCode code) {
    if (code != ERR_NONE) {
        RaiseError(code);
    }
}

// The code of the exception being handled; only inside a catch block. A
// CKException answers its code (ERR_BAD_PARAMETER for one raised with
// ERR_NONE: an exception is never a success), std::bad_alloc
// ERR_OUT_OF_MEMORY, anything else ERR_BAD_PARAMETER.
KelvorErrorCode CaughtErrorCode() noexcept;

// How many times memory ran out on this thread: a failed allocation of the
// memory library, an out-of-memory code held by a CErrorAutoThrow. Parts
// that do without what they could not allocate (the EXIF parser skips such
// records) keep their answers; a caller that must not take a partial result
// for the whole compares the count before and after.
uint64_t MemoryShortages() noexcept;
void NoteMemoryShortage() noexcept;

// Holds at most one CKException and answers its code (0 when empty).
class CErrorAutoThrow {
public:
    CErrorAutoThrow() noexcept = default;
    explicit CErrorAutoThrow(const CKException& caught) noexcept;
    CErrorAutoThrow(const CErrorAutoThrow& other) noexcept = default;
    CErrorAutoThrow& operator=(const CErrorAutoThrow& other) noexcept = default;

    operator KelvorErrorCode() const noexcept { return m_held ? m_exception.Code() : ERR_NONE; }
    bool Holds() const noexcept { return m_held; }
    // Drops the held exception; the holder then answers 0.
    void Release() noexcept { m_held = false; }

private:
    bool m_held = false;
    CKException m_exception{ERR_NONE};
};
