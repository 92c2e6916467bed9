// The file interface the format reader reads through. Every operation
// reports failure by raising a CKException with an error code.
#pragma once

#include <cstdint>

class vcKFile {
public:
    virtual ~vcKFile();

    // Modes: 1 read, 2 read and write, 3 write.
    virtual void Open(int32_t mode) = 0;
    virtual void Write(const void* buffer, uint32_t count) = 0;
    virtual void Flush() = 0;
    // Answers the number of bytes read. With `exact` set, fewer than
    // `count` bytes raise ERR_READ; otherwise a short read is normal.
    virtual uint32_t Read(void* buffer, uint32_t count, uint8_t exact) = 0;
    virtual void Close() = 0;
    virtual void Delete() = 0;
    virtual uint32_t GetSize() = 0;
    // Origins: 0 from the beginning, 1 from the current position, 2 from
    // the end. Answers the new position; Seek(0, 1) asks for the current one.
    virtual uint32_t Seek(int32_t distance, int32_t origin) = 0;

    // The bytes from the current position on that the file holds in
    // memory (a disk file in view): their address, with their number in
    // *available; null when the file is not in view, and then every byte
    // must be read. `wanted` is the number of bytes the reader means to take
    // from here: a file that holds only a window of itself brings at least
    // that many into view (no more than it has, and up to a limit of its
    // own), so a view may end before the file does. The position does not
    // move: a reader that takes bytes from the view moves past them with
    // Seek.
    virtual const uint8_t* InView(uint32_t* available, uint64_t wanted);
};

// The position a Seek of `distance` from `origin` reaches in a file of
// `size` bytes read up to `position`, with the disk's rules: no position
// before the start, and none that does not fit the 32-bit answer; moving
// past the end is allowed. Raises ERR_SEEK otherwise, for files that keep
// their position themselves.
uint32_t SeekTarget(uint64_t position, uint64_t size, int32_t distance, int32_t origin);
