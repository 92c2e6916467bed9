// A vcKFile that reads through another one and keeps track of where the
// reading is: the position reached and the last block header read (the
// 10-byte header of version 4 and later, or the 14-byte header of version
// 3), so that a failed read can say in which block and at which offset it
// stopped. It changes nothing that passes through it.
#pragma once

#include <cstdint>

#include "io/file.h"

class CKFileWatched : public vcKFile {
public:
    explicit CKFileWatched(vcKFile& inner) : m_inner(inner) {}
    ~CKFileWatched() override = default;
    CKFileWatched(const CKFileWatched&) = delete;
    CKFileWatched& operator=(const CKFileWatched&) = delete;

    void Open(int32_t mode) override;
    void Write(const void* buffer, uint32_t count) override;
    void Flush() override;
    uint32_t Read(void* buffer, uint32_t count, uint8_t exact) override;
    void Close() override;
    void Delete() override;
    uint32_t GetSize() override;
    uint32_t Seek(int32_t distance, int32_t origin) override;
    // The inner file's bytes in view: the readers that take them move the
    // file with Seek, so the position kept here stays right.
    const uint8_t* InView(uint32_t* available, uint64_t wanted) override {
        return m_inner.InView(available, wanted);
    }

    // The position after the last operation that got one; -1 before the
    // file was opened.
    int64_t Position() const { return m_position; }
    // The id of the last block header read and where it starts; -1 while
    // none was read.
    int32_t BlockId() const { return m_blockId; }
    int64_t BlockOffset() const { return m_blockOffset; }
    // Whether a block header with `id` was read in the 10-byte (`version3`
    // false) or 14-byte form; ids 0 to 31 only.
    bool SawBlock(uint32_t id, bool version3) const;

private:
    void NotePosition();

    vcKFile& m_inner;
    int64_t m_position = -1;
    int32_t m_blockId = -1;
    int64_t m_blockOffset = -1;
    uint32_t m_seen = 0;   // bit per id of 10-byte headers
    uint32_t m_seenV3 = 0; // bit per id of 14-byte headers
};
