// Finds a layer's channel streams by their stated lengths and inflates them
// on the pool's threads.
#include "reader/channels/inflate_ahead.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/decode_limits.h"
#include "platform/global_block.h"
#include "platform/thread_pool.h"
#include "reader/byte_order.h"
#include "reader/channels/inflate_whole.h"

namespace {

std::atomic<uint64_t> g_taken{0};
std::atomic<uint64_t> g_inflated{0};

// The bottom layer is read before anything is painted: its four planes
// (a 24-bit layer's colours and transparency) inflate together. Above it,
// beside the picture painted so far, three: the colours together, the
// transparency after them.
constexpr uint64_t kBottomBytesPerPixel = 4;
constexpr uint64_t kAheadBytesPerPixel = 3;
std::atomic<uint64_t> g_aheadBytesPerPixel{kAheadBytesPerPixel};

constexpr uint32_t kSubBlockHeader = 10;
constexpr uint64_t kLargestStream = uint64_t(1) << 31;
constexpr uint32_t kChannelChunkMinimum = 16;
constexpr uint16_t kChannelBlockId = 5;

void FreeStream(SAheadStream& stream) {
    if (stream.handle) {
        GlobalUnlock(stream.handle);
        ReleaseBlock(stream.handle);
    }
    stream.handle = 0;
    stream.bytes = nullptr;
    stream.pending = false;
}

// Inflates the group of pending streams from streams[first] on, whose
// first byte is at `view`, with `available` bytes in view from there: the
// streams after it that lie in view, as long as their blocks fit the cap
// together. A group of one stream is left to the read. Every block is made
// on this thread, where the read's memory is counted.
void InflateGroup(SInflatedAhead& ahead, size_t first, const uint8_t* view, uint64_t available) {
    std::vector<SAheadStream>& streams = ahead.streams;
    const uint64_t base = streams[first].position;
    size_t end = first;
    uint64_t bytes = 0;
    while (end < streams.size() && streams[end].pending &&
           streams[end].position + streams[end].length - base <= available &&
           (end == first || bytes + streams[end].size <= ahead.cap)) {
        bytes += streams[end].size;
        ++end;
    }
    if (end - first < 2 || MemoryLimited()) {
        for (size_t i = first; i < end; ++i) {
            streams[i].pending = false;
        }
        return;
    }
    for (size_t i = first; i < end; ++i) {
        SAheadStream& stream = streams[i];
        stream.pending = false;
        stream.handle = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(stream.size));
        stream.bytes = stream.handle ? static_cast<uint8_t*>(GlobalLock(stream.handle)) : nullptr;
        if (!stream.bytes) {
            for (size_t j = first; j <= i; ++j) {
                FreeStream(streams[j]);
            }
            return;
        }
    }
    g_inflated.fetch_add(end - first, std::memory_order_relaxed);
    RunTasks(end - first, ahead.threads, [&](size_t i) {
        SAheadStream& stream = streams[first + i];
        stream.clean = InflateWholeStream(view + (stream.position - base), stream.length,
                                          stream.bytes, size_t(stream.size), &stream.consumed);
    });
    for (size_t i = first; i < end; ++i) {
        if (!streams[i].clean) {
            FreeStream(streams[i]);
        }
    }
}

void FindAndInflate(vcKFile& file, uint32_t count, unsigned threads, uint64_t wanted,
                    const std::function<uint64_t(uint16_t type, uint16_t kind)>& inflatedSize,
                    SInflatedAhead& ahead) {
    if (threads <= 1 || count < 2 || MemoryLimited()) {
        return;
    }
    const uint64_t start = file.Seek(0, 1);
    uint32_t available = 0;
    const uint8_t* view = file.InView(&available, wanted);
    // Whether the first `end` bytes from the position are in view; the
    // bytes before stay at their offsets. A file that holds a window of
    // itself is asked for what the layer needs: once the first channel is
    // found, as many channels of its size as the layer counts, so that the
    // window grows once.
    uint64_t guess = 0;
    auto have = [&](uint64_t end) {
        if (view && end <= available) {
            return true;
        }
        view = file.InView(&available, std::max(end, guess));
        return view && end <= available;
    };
    uint64_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!have(at + kSubBlockHeader + 4) || std::memcmp(view + at, "~BK", 4) != 0 ||
            LoadU16(view + at + 4) != kChannelBlockId) {
            break;
        }
        const uint32_t chunkLength = LoadU32(view + at + kSubBlockHeader);
        if (chunkLength < kChannelChunkMinimum || !have(at + kSubBlockHeader + chunkLength)) {
            break;
        }
        // Taken before the view is asked for more: a window that grows
        // moves its bytes.
        const uint8_t* chunk = view + at + kSubBlockHeader;
        const uint32_t length = LoadU32(chunk + 4);
        const uint16_t type = LoadU16(chunk + 12);
        const uint16_t kind = LoadU16(chunk + 14);
        const uint64_t data = at + kSubBlockHeader + chunkLength;
        if (i == 0) {
            guess = (data + length) * count + 65536;
        }
        if (!have(data + length)) {
            break;
        }
        const uint64_t size = inflatedSize(type, kind);
        // No block for more than a stream of its length can hold (deflate
        // makes at most 1032 bytes of each), nor for more than the decoder
        // inflates whole.
        if (size > 0 && size <= kLargestStream && size <= uint64_t(length) * 1032 + 1024) {
            ahead.streams.push_back(
                SAheadStream{start + data, size, length, true, 0, nullptr, 0, false});
        }
        at = data + length;
    }
    if (ahead.streams.size() < 2 || !have(at)) {
        ahead.streams.clear();
        return;
    }
    ahead.threads = threads;
    const uint64_t first = ahead.streams.front().position - start;
    InflateGroup(ahead, 0, view + first, available - first);
}

} // namespace

uint64_t InflatedAheadStarted() {
    return g_inflated.load(std::memory_order_relaxed);
}

uint64_t InflatedAheadTaken() {
    return g_taken.load(std::memory_order_relaxed);
}

uint64_t InflateAheadBytesPerPixel(bool bottomLayer) {
    const uint64_t above = g_aheadBytesPerPixel.load(std::memory_order_relaxed);
    return bottomLayer ? std::max(above, kBottomBytesPerPixel) : above;
}

void SetInflateAheadBytesPerPixelForTests(uint64_t bytes) {
    g_aheadBytesPerPixel.store(bytes ? bytes : kAheadBytesPerPixel, std::memory_order_relaxed);
}

void InflateAhead(vcKFile& file, uint32_t count, unsigned threads, uint64_t wanted, uint64_t cap,
                  const std::function<uint64_t(uint16_t type, uint16_t kind)>& inflatedSize,
                  SInflatedAhead& ahead) {
    ReleaseInflatedAhead(ahead);
    ahead.cap = cap;
    // Whatever goes wrong here, the read goes on in order as if nothing had
    // been tried.
    try {
        FindAndInflate(file, count, threads, wanted, inflatedSize, ahead);
    } catch (...) {
        ReleaseInflatedAhead(ahead);
    }
}

HGLOBAL TakeInflatedAhead(SInflatedAhead& ahead, uint64_t position, uint64_t size,
                          const uint8_t* view, uint64_t available, uint8_t** bytes,
                          size_t* consumed) {
    for (size_t i = 0; i < ahead.streams.size(); ++i) {
        SAheadStream& stream = ahead.streams[i];
        if (stream.position != position || stream.size != size) {
            continue;
        }
        if (stream.pending && view) {
            try {
                InflateGroup(ahead, i, view, available);
            } catch (...) {
                ReleaseInflatedAhead(ahead);
                return 0;
            }
        }
        stream.pending = false;
        if (stream.handle && stream.consumed <= available) {
            const HGLOBAL handle = stream.handle;
            *bytes = stream.bytes;
            stream.handle = 0;
            stream.bytes = nullptr;
            *consumed = stream.consumed;
            g_taken.fetch_add(1, std::memory_order_relaxed);
            return handle;
        }
    }
    return 0;
}

void ReleaseInflatedAhead(SInflatedAhead& ahead) {
    for (SAheadStream& stream : ahead.streams) {
        FreeStream(stream);
    }
    ahead.streams.clear();
}
