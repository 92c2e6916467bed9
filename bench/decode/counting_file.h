// A vcKFile that passes every call to another file and counts the reads,
// the bytes they brought and the seeks, backward moves apart, so that a
// benchmark can show how a decode uses its file.
#pragma once

#include <cstdint>

#include "io/file.h"

struct SFileUse {
    uint64_t reads = 0;
    uint64_t bytesRead = 0;
    uint64_t seeks = 0;         // every Seek, position queries included
    uint64_t backwardSeeks = 0; // seeks that moved the position back
};

class CCountingFile : public vcKFile {
public:
    explicit CCountingFile(vcKFile& file) : m_file(file) {}

    void Open(int32_t mode) override {
        m_file.Open(mode);
        m_position = 0;
    }
    void Write(const void* buffer, uint32_t count) override { m_file.Write(buffer, count); }
    void Flush() override { m_file.Flush(); }
    uint32_t Read(void* buffer, uint32_t count, uint8_t exact) override;
    void Close() override { m_file.Close(); }
    void Delete() override { m_file.Delete(); }
    uint32_t GetSize() override { return m_file.GetSize(); }
    uint32_t Seek(int32_t distance, int32_t origin) override;
    // The file's view, so that the readers take their fast path through
    // this file too (bytes taken from the view are not counted as read).
    const uint8_t* InView(uint32_t* available, uint64_t wanted) override {
        return m_file.InView(available, wanted);
    }

    const SFileUse& Use() const { return m_use; }

private:
    vcKFile& m_file;
    uint32_t m_position = 0;
    SFileUse m_use;
};
