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

// Raises a CKException with `code`: the one way a failure leaves the place
// where it was found.
[[noreturn]] void RaiseError(KelvorErrorCode code);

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
