// Keeps the EXIF field's bytes for the reading thread's caller that asked
// for them.
#include "reader/exif_capture.h"

namespace {

thread_local std::vector<uint8_t>* t_target = nullptr;

} // namespace

CExifFieldCapture::CExifFieldCapture(std::vector<uint8_t>* bytes) : m_previous(t_target) {
    t_target = bytes;
}

CExifFieldCapture::~CExifFieldCapture() {
    t_target = m_previous;
}

std::vector<uint8_t>* ExifFieldCaptureTarget() {
    return t_target;
}
