// Shared pieces of the channel tests: an open in-memory file, a bitmap that
// frees itself, and the sub-block header that follows a channel's data.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32.h"
#include "reader/channels/channel.h"
#include "support/byte_writer.h"
#include "support/dib_view.h"
#include "support/memory_file.h"

namespace qvxtest {

// An in-memory file, open for reading.
class COpenFile : public CMemoryFile {
public:
    explicit COpenFile(std::vector<uint8_t> bytes) : CMemoryFile(std::move(bytes)) { Open(1); }
};

// A bitmap handle released at the end of the scope.
class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap() {
        if (m_handle) {
            GlobalFree(m_handle);
        }
    }
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    HGLOBAL* Out() { return &m_handle; }
    HGLOBAL Get() const { return m_handle; }

private:
    HGLOBAL m_handle = 0;
};

inline RECT MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return RECT{left, top, right, bottom};
}

// What the file holds right after a channel in these tests: the next
// sub-block's header.
inline ByteWriter NextHeader() {
    return BlockHeader(5, 0x01020304);
}

// `data` with the next header after it.
inline std::vector<uint8_t> WithNextHeader(const std::vector<uint8_t>& data) {
    return ByteWriter().Bytes(data).Append(NextHeader()).Data();
}

// True when the file stands exactly at NextHeader().
inline bool AtNextHeader(vcKFile& file) {
    std::vector<uint8_t> header(NextHeader().Size());
    uint32_t got = file.Read(header.data(), static_cast<uint32_t>(header.size()), 0);
    file.Seek(-static_cast<int32_t>(got), 1);
    return header == NextHeader().Data();
}

// Row y (from the top) of a bitmap, padding included.
inline std::vector<uint8_t> RowBytes(HGLOBAL bitmap, int32_t y) {
    CDibView view(bitmap);
    const uint8_t* row = view.Row(y);
    return std::vector<uint8_t>(row, row + view.Stride());
}

} // namespace qvxtest
