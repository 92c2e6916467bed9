// A read-only vcKFile over the fuzzer's input, with the disk file's rules
// for reads at the end of the data and for seeks, and its bytes in view as
// a mapped disk file's are (so that the readers take their fast paths).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/file.h"
#include "platform/kelvor_error.h"

class CFuzzByteFile : public vcKFile {
public:
    CFuzzByteFile(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    void Open(int32_t) override { m_position = 0; }
    void Write(const void*, uint32_t) override { RaiseError(ERR_BAD_PARAMETER); }
    void Flush() override { RaiseError(ERR_BAD_PARAMETER); }
    uint32_t Read(void* buffer, uint32_t count, uint8_t exact) override {
        if (!buffer) {
            RaiseError(ERR_BAD_PARAMETER);
        }
        size_t available = m_position < m_size ? m_size - m_position : 0;
        uint32_t got = count < available ? count : static_cast<uint32_t>(available);
        if (got > 0) {
            std::memcpy(buffer, m_data + m_position, got);
        }
        m_position += got;
        if (exact && got < count) {
            RaiseError(ERR_READ);
        }
        return got;
    }
    void Close() override {}
    void Delete() override { RaiseError(ERR_BAD_PARAMETER); }
    uint32_t GetSize() override { return static_cast<uint32_t>(m_size); }
    uint32_t Seek(int32_t distance, int32_t origin) override {
        int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(m_position) : int64_t(m_size);
        int64_t target = base + distance;
        if (origin < 0 || origin > 2 || target < 0 || target >= 0xFFFFFFFFll) {
            RaiseError(ERR_SEEK);
        }
        m_position = static_cast<size_t>(target);
        return static_cast<uint32_t>(target);
    }

    const uint8_t* InView(uint32_t* available) override {
        *available = 0;
        if (!m_data || m_position >= m_size) {
            return m_data ? m_data + m_size : nullptr;
        }
        const size_t left = m_size - m_position;
        *available = left < 0xFFFFFFFFu ? static_cast<uint32_t>(left) : 0xFFFFFFFFu;
        return m_data + m_position;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};
