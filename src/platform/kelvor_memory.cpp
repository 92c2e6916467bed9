/*
 * Counts references to global-memory blocks in one table, keyed by handle value and guarded by one
 * mutex. Blocks enter through allocation or attachment, which both go to Track; accessor copies
 * and record fields then raise the count with KmmAddRef and give it back with KmmRelease, which
 * decides whether the last reference frees the block. Locking is separate: it leaves the count
 * alone, so a reference must be held for as long as a block stays locked.
 */
#include "platform/kelvor_memory.h"

#include <mutex>
#include <unordered_map>

#include "platform/kelvor_error.h"

namespace {

struct SKmmEntry {
    uint32_t references;
    bool owned;
};

// Reference counts of the blocks the accessors know. A block whose count
// drops to zero leaves the table (and is freed when owned).
struct SKmmTable {
    std::mutex lock;
    std::unordered_map<uint32_t, SKmmEntry> entries;
};

SKmmTable& Table() {
    static SKmmTable* table = new SKmmTable; // lives until the process ends
    return *table;
}

// Starts a fresh count for a block the accessors now hold once.
KmmAccessor Track(uint32_t handle, bool owned) {
    // The count covers the accessor returned below, which is why Adopt is used there and not
    // FromField, which would count it twice.
    SKmmTable& table = Table();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.entries.find(handle);
        if (found == table.entries.end()) {
            table.entries.emplace(handle, SKmmEntry{1, owned});
        } else {
            found->second.references += 1;
            // Attaching can grant ownership but not take it away: a block already owned stays
            // owned when attached again without owning.
            found->second.owned = found->second.owned || owned;
        }
    }
    return KmmAccessor::Adopt(handle);
}

} // namespace

void KmmAddRef(uint32_t handle) {
    if (handle == 0) {
        return;
    }
    SKmmTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.entries.find(handle);
    // The implied reference plus the new one make 2, so it takes two releases to free the block.
    if (found == table.entries.end()) {
        // An unknown handle already stands for one owned reference.
        table.entries.emplace(handle, SKmmEntry{2, true});
    } else {
        found->second.references += 1;
    }
}

void KmmRelease(uint32_t handle) {
    if (handle == 0) {
        return;
    }
    bool free = false;
    {
        // The entry goes while the lock is held and before the block is freed: once freed, the
        // same handle value may be given out again, and Track must not find the old count under
        // it.
        SKmmTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.entries.find(handle);
        if (found == table.entries.end()) {
            free = true;
        } else if (--found->second.references == 0) {
            free = found->second.owned;
            table.entries.erase(found);
        }
    }
    if (free) {
        GlobalFree(HandleFromValue(handle));
    }
}

uint32_t KmmAssignField(uint32_t field, const KmmAccessor& value) {
    // The reference added here belongs to the returned value, so the caller must store it in the
    // field.
    KmmAddRef(value.Value());
    KmmRelease(field);
    return value.Value();
}

uint32_t KmmReleaseField(uint32_t field) {
    // The caller must store the 0; a handle left in the field could be released a second time.
    KmmRelease(field);
    return 0;
}

KmmAccessor _KMM_GlobalAlloc(UINT flags, SIZE_T size, const char*, int) {
    HGLOBAL block = GlobalAlloc(flags, size);
    if (!block) {
        NoteMemoryShortage();
        return KMM_NULL;
    }
    try {
        return Track(HandleValue(block), true);
    } catch (...) { // the count could not be kept: the block is given back
        // Track throws when the table cannot grow, and then no entry refers to the block.
        GlobalFree(block);
        NoteMemoryShortage();
        return KMM_NULL;
    }
}

KmmAccessor _KMM_AllocEX(SIZE_T size, bool zeroFill, EKMM_MemMethod, const char* file, int line) {
    return _KMM_GlobalAlloc(zeroFill ? GHND : GMEM_MOVEABLE, size, file, line);
}

void* _KMM_GlobalLock(const KmmAccessor& accessor, const char*, int) {
    void* address = accessor == KMM_NULL ? nullptr : GlobalLock(HandleFromValue(accessor.Value()));
    if (!address) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    return address;
}

void _KMM_GlobalUnlock(const KmmAccessor& accessor, const char*, int) {
    if (accessor != KMM_NULL) {
        GlobalUnlock(HandleFromValue(accessor.Value()));
    }
}

HGLOBAL _KMM_DetachWinHandle(const KmmAccessor& accessor, const char*, int) {
    uint32_t handle = accessor.Value();
    if (handle == 0) {
        return HandleFromValue(0);
    }
    SKmmTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.entries.find(handle);
    if (found == table.entries.end()) {
        // An unknown handle is the accessor's one owned reference: it now
        // stands for a reference that no longer owns the block.
        table.entries.emplace(handle, SKmmEntry{1, false});
    } else {
        // The entry stays and goes on counting; the last release then erases it without freeing
        // the block.
        found->second.owned = false;
    }
    return HandleFromValue(handle);
}

KmmAccessor _KMM_AttachWinHandleEX(HGLOBAL handle, bool owning, int, const char*, int) {
    uint32_t value = HandleValue(handle);
    if (value == 0) {
        return KMM_NULL;
    }
    return Track(value, owning);
}

// Takes no reference of its own: the block must be kept alive elsewhere until the destructor has
// run. The handle is remembered only after a successful lock, so that each unlock matches a lock.
CLockAccessor::CLockAccessor(const KmmAccessor& accessor, void** address, const char*, int) {
    void* locked = nullptr;
    if (accessor != KMM_NULL) {
        locked = GlobalLock(HandleFromValue(accessor.Value()));
        if (locked) {
            m_locked = accessor.Value();
        }
    }
    if (address) {
        *address = locked;
    }
}

CLockAccessor::~CLockAccessor() {
    if (m_locked) {
        GlobalUnlock(HandleFromValue(m_locked));
    }
}
