// The maker's memory library: reference-counted accessors over global-memory
// blocks.
//
// An accessor's 32-bit value is the block's own global-memory handle; the
// reference counts are kept beside the block in a process-wide table. A
// record field that refers to a block therefore holds a plain handle (one
// reference), and a host that receives such a tree can read every block
// with GlobalLock alone.
//
// Releasing the last reference frees a block the accessors own. A detached
// block belongs to whoever holds its handle and is never freed by the
// accessors. A handle the table does not know counts as one owned reference.
//
// Every call names the calling source file and line, for diagnostics only.
#pragma once

#include <cstdint>

#include "platform/win32.h"

enum EKMM_MemMethod : int32_t { KMM_MEM_DEFAULT = -1 };

// Interface tags the accessors are typed by.
struct IBinAccessor;
struct IMemAccessor;

// The empty accessor.
struct SKmmNull {};
constexpr SKmmNull KMM_NULL{};

// Reference-count operations on a raw handle (0 is ignored).
void KmmAddRef(uint32_t handle);
void KmmRelease(uint32_t handle);

// An owning reference to one block, or empty.
template <class TInterface> class TKmmComQIPtr {
public:
    TKmmComQIPtr() noexcept = default;
    TKmmComQIPtr(SKmmNull) noexcept {}
    TKmmComQIPtr(const TKmmComQIPtr& other) noexcept : m_handle(other.m_handle) {
        KmmAddRef(m_handle);
    }
    TKmmComQIPtr(TKmmComQIPtr&& other) noexcept : m_handle(other.m_handle) { other.m_handle = 0; }
    ~TKmmComQIPtr() { KmmRelease(m_handle); }

    TKmmComQIPtr& operator=(const TKmmComQIPtr& other) noexcept {
        KmmAddRef(other.m_handle);
        KmmRelease(m_handle);
        m_handle = other.m_handle;
        return *this;
    }
    TKmmComQIPtr& operator=(TKmmComQIPtr&& other) noexcept {
        if (this != &other) {
            KmmRelease(m_handle);
            m_handle = other.m_handle;
            other.m_handle = 0;
        }
        return *this;
    }
    TKmmComQIPtr& operator=(SKmmNull) noexcept {
        KmmRelease(m_handle);
        m_handle = 0;
        return *this;
    }

    // A new reference to the block a record field refers to.
    static TKmmComQIPtr FromField(uint32_t field) noexcept {
        KmmAddRef(field);
        return Adopt(field);
    }
    // Takes over a reference the caller already holds.
    static TKmmComQIPtr Adopt(uint32_t handle) noexcept {
        TKmmComQIPtr result;
        result.m_handle = handle;
        return result;
    }

    // The block's global-memory handle; 0 when empty.
    uint32_t Value() const noexcept { return m_handle; }

    bool operator==(SKmmNull) const noexcept { return m_handle == 0; }
    bool operator!=(SKmmNull) const noexcept { return m_handle != 0; }
    bool operator==(const TKmmComQIPtr& other) const noexcept { return m_handle == other.m_handle; }
    bool operator!=(const TKmmComQIPtr& other) const noexcept { return m_handle != other.m_handle; }

private:
    uint32_t m_handle = 0;
};

typedef TKmmComQIPtr<IBinAccessor> KmmAccessor;

// A record field that holds a reference: stores `value` in place of `field`
// (a reference is added to the new block, the old one is released) and
// answers the new field value. Use as `rec->list = KmmAssignField(rec->list, acc);`.
uint32_t KmmAssignField(uint32_t field, const KmmAccessor& value);
// Releases the reference a field holds and answers 0 for the field.
uint32_t KmmReleaseField(uint32_t field);

// A new owned block; KMM_NULL on failure.
KmmAccessor _KMM_GlobalAlloc(UINT flags, SIZE_T size, const char* file, int line);
// A new owned block, zero-filled when asked; KMM_NULL on failure.
KmmAccessor _KMM_AllocEX(SIZE_T size, bool zeroFill, EKMM_MemMethod method, const char* file,
                         int line);
// The block's address; raises a CKException (ERR_BAD_PARAMETER) for an
// empty accessor or a block that cannot be locked.
void* _KMM_GlobalLock(const KmmAccessor& accessor, const char* file, int line);
void _KMM_GlobalUnlock(const KmmAccessor& accessor, const char* file, int line);
// Hands the block to whoever receives the handle: the accessors no longer
// free it. Answers 0 for an empty accessor.
HGLOBAL _KMM_DetachWinHandle(const KmmAccessor& accessor, const char* file, int line);
// An accessor over an existing block; with `owning` set, releasing its last
// reference frees the block.
KmmAccessor _KMM_AttachWinHandleEX(HGLOBAL handle, bool owning, int method, const char* file,
                                   int line);

// Locks a block for the scope of the object. The address is null when the
// accessor is empty or the lock fails.
class CLockAccessor {
public:
    CLockAccessor(const KmmAccessor& accessor, void** address, const char* file, int line);
    ~CLockAccessor();
    CLockAccessor(const CLockAccessor&) = delete;
    CLockAccessor& operator=(const CLockAccessor&) = delete;

private:
    uint32_t m_locked = 0;
};
