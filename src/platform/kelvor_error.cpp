/*
 * Carries failures as exceptions and turns them back into error codes. RaiseError throws a
 * CKException; CaughtErrorCode maps whatever is being handled to a non-zero code. Memory shortages
 * are counted per thread, also when a CErrorAutoThrow is built from an out-of-memory exception.
 */
#include "platform/kelvor_error.h"

#include <cstdio>
#include <cstdlib>
#include <new>

CKException::CKException(KelvorErrorCode code, uint32_t value1, uint32_t value2, uint32_t value3,
                         uint32_t value4, uint32_t value5) noexcept
    : m_code(code), m_values{value1, value2, value3, value4, value5} {
    std::snprintf(m_text, sizeof m_text, "error %u", static_cast<unsigned>(code));
}

CKException::~CKException() = default;

const char* CKException::what() const noexcept {
    return m_text;
}

void CKException::Throw() const {
    throw CKException(*this);
}

namespace {

#ifndef NDEBUG
// Whether GWQVX_STOP_ON_ERROR asks to stop at `code`.
bool StopsAt(KelvorErrorCode code) {
    const char* wanted = std::getenv("GWQVX_STOP_ON_ERROR");
    if (!wanted || !*wanted || (wanted[0] == '0' && !wanted[1])) {
        return false;
    }
    char* end = nullptr;
    const unsigned long only = std::strtoul(wanted, &end, 10);
    // "202" stops at error 202 alone; "1", or text that is not wholly a number, stops at every
    // error.
    return *end != '\0' || only <= 1 || only == code;
}
#endif

} // namespace

void RaiseError(KelvorErrorCode code) {
#ifndef NDEBUG
    if (StopsAt(code)) {
        std::fprintf(stderr, "gwqvx: error %u raised; stopping (GWQVX_STOP_ON_ERROR)\n",
                     static_cast<unsigned>(code));
        std::abort();
    }
#endif
    throw CKException(code, 0, 0, 0, 0, 0);
}

KelvorErrorCode CaughtErrorCode() noexcept {
    try {
        // Rethrows the exception being handled, so this must be called from inside a catch block;
        // with none active the program terminates.
        throw;
    } catch (const CKException& failure) {
        // An exception carrying code 0 must not read as success.
        return failure.Code() != ERR_NONE ? failure.Code() : ERR_BAD_PARAMETER;
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    } catch (...) {
        return ERR_BAD_PARAMETER;
    }
}

CErrorAutoThrow::CErrorAutoThrow(const CKException& caught) noexcept
    : m_held(true), m_exception(caught) {
    if (caught.Code() == ERR_OUT_OF_MEMORY) {
        NoteMemoryShortage();
    }
}

namespace {

thread_local uint64_t t_memoryShortages = 0;

} // namespace

uint64_t MemoryShortages() noexcept {
    return t_memoryShortages;
}

void NoteMemoryShortage() noexcept {
    ++t_memoryShortages;
}
