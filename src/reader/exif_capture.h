// The bytes of a file's EXIF field as stored, for callers that copy them
// into the image files they write. The reader's records carry no pointer of
// the caller's, so the place to keep them is set on the reading thread for
// the duration of one read and put back as it was afterwards. The field is
// read and parsed as always; its bytes are kept only when it gave a tree,
// a later field's replacing an earlier one's as the tree does.
#pragma once

#include <cstdint>
#include <vector>

class CExifFieldCapture {
public:
    explicit CExifFieldCapture(std::vector<uint8_t>* bytes);
    ~CExifFieldCapture();
    CExifFieldCapture(const CExifFieldCapture&) = delete;
    CExifFieldCapture& operator=(const CExifFieldCapture&) = delete;

private:
    std::vector<uint8_t>* m_previous;
};

// Where the current read keeps the field's bytes; null when nobody asked.
std::vector<uint8_t>* ExifFieldCaptureTarget();
