#include "platform/kelvor_error.h"

#include <cstdio>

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

void RaiseError(KelvorErrorCode code) {
    throw CKException(code, 0, 0, 0, 0, 0);
}

CErrorAutoThrow::CErrorAutoThrow(const CKException& caught) noexcept
    : m_held(true), m_exception(caught) {}
