// The extended-data block (id 10): field entries, of which key 0 holds a
// 16-bit value and key 3 the EXIF data of the photograph the image was made
// from; every other key is moved over.
#include <cstring>
#include <vector>

#include "exif/exif.h"
#include "platform/kelvor_error.h"
#include "platform/kelvor_memory.h"
#include "reader/byte_order.h"
#include "reader/chunk.h"
#include "reader/conduit_calls.h"
#include "reader/exif_capture.h"
#include "reader/extra_blocks.h"
#include "reader/progress.h"

namespace {

constexpr uint16_t kKeyValue = 0;
constexpr uint16_t kKeyExif = 3;

// A parsed EXIF tree that is released unless handed on.
class CExifTree {
public:
    CExifTree() = default;
    ~CExifTree() { ReleaseExif(&m_handle); }
    CExifTree(const CExifTree&) = delete;
    CExifTree& operator=(const CExifTree&) = delete;

    bool Empty() const { return HandleValue(m_handle) == 0; }
    // A later EXIF field's tree replaces an earlier one; a field that gave
    // none leaves it.
    void Replace(HGLOBAL tree) {
        if (HandleValue(tree) != 0) {
            ReleaseExif(&m_handle);
            m_handle = tree;
        }
    }
    HGLOBAL Release() {
        HGLOBAL handle = m_handle;
        m_handle = HandleFromValue(0);
        return handle;
    }

private:
    HGLOBAL m_handle = HandleFromValue(0);
};

void MoveOver(vcKFile& file, const SFieldHeader& field) {
    if (field.length != 0) {
        SeekForward(file, field.length);
    }
}

void ReadField(const SReadContext& context, const SFieldHeader& field, bool wantExif,
               SExtendedInfo& info, CExifTree& exif) {
    switch (field.key) {
    case kKeyValue: {
        // Two bytes whatever the stated length, as for the creator's numbers.
        uint8_t bytes[2];
        context.file->Read(bytes, sizeof bytes, 1);
        info.key0Value = static_cast<int16_t>(LoadU16(bytes));
        break;
    }
    case kKeyExif:
        info.exifPresent = 1;
        if (wantExif) {
            exif.Replace(ReadExifField(context, field));
        } else {
            MoveOver(*context.file, field);
        }
        break;
    default:
        MoveOver(*context.file, field);
        break;
    }
}

// Reads the field's data into `raw`, unlocking it on every path.
void LoadFieldData(const SReadContext& context, const KmmAccessor& raw, uint32_t length) {
    void* bytes = _KMM_GlobalLock(raw, kReaderDiagnosticsName, __LINE__);
    try {
        context.file->Read(bytes, length, 1);
    } catch (...) {
        _KMM_GlobalUnlock(raw, kReaderDiagnosticsName, __LINE__);
        throw;
    }
    _KMM_GlobalUnlock(raw, kReaderDiagnosticsName, __LINE__);
}

// The field's bytes, as loaded, into `bytes`.
void CopyFieldData(const KmmAccessor& raw, uint32_t length, std::vector<uint8_t>& bytes) {
    const auto* data =
        static_cast<const uint8_t*>(_KMM_GlobalLock(raw, kReaderDiagnosticsName, __LINE__));
    if (!data) {
        RaiseError(ERR_OUT_OF_MEMORY);
    }
    try {
        bytes.assign(data, data + length);
    } catch (...) {
        _KMM_GlobalUnlock(raw, kReaderDiagnosticsName, __LINE__);
        RaiseError(ERR_OUT_OF_MEMORY);
    }
    _KMM_GlobalUnlock(raw, kReaderDiagnosticsName, __LINE__);
}

} // namespace

HGLOBAL ReadExifField(const SReadContext& context, const SFieldHeader& field) {
    if (field.length == 0) {
        return HandleFromValue(0);
    }
    RequireBytesLeft(context, context.file->Seek(0, 1), field.length);
    KmmAccessor raw = _KMM_GlobalAlloc(GHND, field.length, kReaderDiagnosticsName, __LINE__);
    if (raw == KMM_NULL) {
        RaiseError(ERR_OUT_OF_MEMORY);
    }
    LoadFieldData(context, raw, field.length);
    HGLOBAL tree;
    KelvorErrorCode code;
    {
        KmmAccessor output = KMM_NULL;
        code = ParseExif(raw, output);
        // The accessor lets go of the tree before the tree can be released.
        tree = _KMM_DetachWinHandle(output, kReaderDiagnosticsName, __LINE__);
    }
    if (code != ERR_NONE) {
        ReleaseExif(&tree);
        RaiseError(code);
    }
    std::vector<uint8_t>* capture = ExifFieldCaptureTarget();
    if (capture && HandleValue(tree) != 0) {
        try {
            CopyFieldData(raw, field.length, *capture);
        } catch (...) {
            ReleaseExif(&tree);
            throw;
        }
    }
    return tree;
}

void ReadExtendedData(SBlockHeader& header, SBlockLoop& loop) {
    const SReadContext& context = *loop.context;
    SExtendedInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    info.key0Value = -1;
    const bool wantExif = AskWantExif(loop.table);

    CExifTree exif;
    uint32_t remaining = header.length;
    while (remaining != 0) {
        SFieldHeader field = ReadFieldHeader(*context.file);
        ReadField(context, field, wantExif, info, exif);
        ReportFilePosition(context);
        uint64_t used = uint64_t(field.length) + kFieldHeaderSize;
        if (remaining < used) {
            // The fields do not add up to the block's length.
            RaiseError(ERR_READ);
        }
        remaining -= static_cast<uint32_t>(used);
    }

    Deliver(loop.table, &SConduit::PutExtendedInfo, &info);
    if (exif.Empty()) {
        return;
    }
    if (!HasEntry(loop.table, &SConduit::PutExifData)) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    // The receiver takes the tree with the call, whatever it answers.
    HGLOBAL tree = exif.Release();
    Deliver(loop.table, &SConduit::PutExifData, &tree);
}
