// The reference-counted accessors: every owned block is freed exactly once,
// when its last reference goes, and a detached or foreign block never.
#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/kelvor_error.h"
#include "platform/kelvor_memory.h"
#include "platform/testing.h"

namespace {

using gwqvx::testing::FailNthGlobalAlloc;
using gwqvx::testing::InvalidGlobalHandleUses;
using gwqvx::testing::LiveGlobalBlocks;

// Every case ends with no block left alive and no use of a dead handle, so
// a second free (or a free of a block still in use) shows up here.
class KmmTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Cancels a failure still pending, which would otherwise strike the next test's first
        // allocation.
        FailNthGlobalAlloc(0);
        EXPECT_EQ(LiveGlobalBlocks(), m_liveAtStart) << "a block was left alive";
        EXPECT_EQ(InvalidGlobalHandleUses(), m_invalidAtStart) << "a dead handle was used";
    }

    // Blocks alive now beyond those of the start.
    size_t Extra() const { return LiveGlobalBlocks() - m_liveAtStart; }

    // Static so that the captureless lambdas of the case tables can call it. It checks with EXPECT
    // because ASSERT can only be used in functions that return void.
    static KmmAccessor Alloc(size_t size = 16) {
        KmmAccessor block = _KMM_AllocEX(size, true, KMM_MEM_DEFAULT, "test", __LINE__);
        EXPECT_NE(block, KMM_NULL);
        return block;
    }

    size_t m_liveAtStart = LiveGlobalBlocks();
    uint64_t m_invalidAtStart = InvalidGlobalHandleUses();
};

TEST_F(KmmTest, CopiesShareOneBlockFreedWithTheLastReference) {
    KmmAccessor first = Alloc();
    {
        KmmAccessor second(first);
        KmmAccessor third;
        third = second;
        EXPECT_EQ(third, first);
        // Three accessors share the block here. Clearing first leaves two references, clearing
        // second leaves one, and the end of the scope drops third and with it the block.
        first = KMM_NULL;
        EXPECT_EQ(Extra(), 1u);
        second = KMM_NULL;
        EXPECT_EQ(Extra(), 1u);
    }
    EXPECT_EQ(Extra(), 0u);
}

TEST_F(KmmTest, AssignmentReleasesTheOldBlock) {
    KmmAccessor a = Alloc();
    KmmAccessor b = Alloc();
    EXPECT_EQ(Extra(), 2u);
    // The old block of b had no other reference, so it is freed at once and the count goes from 2
    // to 1.
    b = a;
    EXPECT_EQ(Extra(), 1u);
    const KmmAccessor& same = b;
    b = same; // self-assignment keeps the block
    EXPECT_EQ(Extra(), 1u);
    EXPECT_NE(GlobalSize(HandleFromValue(b.Value())), 0u);
}

TEST_F(KmmTest, MoveHandsOverTheReference) {
    KmmAccessor a = Alloc();
    // The reference changes hands without being counted twice, and the source is left null, so its
    // destructor has nothing to release.
    KmmAccessor b(std::move(a));
    EXPECT_EQ(a, KMM_NULL);
    EXPECT_EQ(Extra(), 1u);

    KmmAccessor c = Alloc();
    c = std::move(b); // c's own block goes
    EXPECT_EQ(b, KMM_NULL);
    EXPECT_EQ(Extra(), 1u);
    KmmAccessor& alias = c;
    // This is the only reference to the block; letting go of the old value before taking the new
    // one would free it.
    c = std::move(alias); // moving into itself keeps the block
    EXPECT_EQ(Extra(), 1u);
}

TEST_F(KmmTest, RecordFieldsHoldAReference) {
    uint32_t field = 0;
    {
        KmmAccessor a = Alloc();
        // A field is a plain number with no destructor, so its reference is kept by hand: the call
        // takes the old value and answers the new one to store.
        field = KmmAssignField(field, a);
        EXPECT_EQ(field, a.Value());
    }
    EXPECT_EQ(Extra(), 1u) << "the field keeps the block";

    // Takes a reference of its own beside the field's. The old block therefore survives when the
    // field moves on, and goes only when fromField is cleared.
    KmmAccessor fromField = KmmAccessor::FromField(field);
    // The temporary accessor ends with this statement, which leaves the field as the only holder
    // of the new block.
    field = KmmAssignField(field, Alloc()); // the field moves to a new block
    EXPECT_EQ(Extra(), 2u);
    fromField = KMM_NULL;
    EXPECT_EQ(Extra(), 1u);

    // Without this call the block would stay alive, since nothing releases a field by itself. The
    // answer, 0, is stored back so that the field no longer names the freed block.
    field = KmmReleaseField(field);
    EXPECT_EQ(field, 0u);
    EXPECT_EQ(KmmReleaseField(0), 0u);
}

TEST_F(KmmTest, AttachOwningFreesTheBlockWithItsLastReference) {
    HGLOBAL raw = GlobalAlloc(GHND, 8);
    {
        KmmAccessor a = _KMM_AttachWinHandleEX(raw, true, 0, "test", __LINE__);
        KmmAccessor b = a;
    }
    EXPECT_EQ(Extra(), 0u);
}

TEST_F(KmmTest, AttachNotOwningLeavesTheBlockToItsOwner) {
    HGLOBAL raw = GlobalAlloc(GHND, 8);
    {
        KmmAccessor a = _KMM_AttachWinHandleEX(raw, false, 0, "test", __LINE__);
        KmmAccessor b = a;
    }
    // Both accessors are gone, yet the block lives, because false at the attach left ownership
    // with the raw handle.
    EXPECT_EQ(Extra(), 1u);
    EXPECT_EQ(GlobalFree(raw), 0u);
    // A zero handle gives the null accessor, even when ownership is asked for.
    EXPECT_EQ(_KMM_AttachWinHandleEX(0, true, 0, "test", __LINE__), KMM_NULL);
}

// Detaching hands the block to the receiver of the handle; however the
// accessors referring to it go afterwards, the block stays.
TEST_F(KmmTest, DetachedBlockStaysAliveForItsNewOwner) {
    struct SCase {
        const char* name;
        KmmAccessor (*make)();
    };
    const SCase cases[] = {
        {"allocated", [] { return Alloc(); }},
        {"attached owning",
         [] { return _KMM_AttachWinHandleEX(GlobalAlloc(GHND, 8), true, 0, "test", __LINE__); }},
        {"adopted from a plain handle",
         [] { return KmmAccessor::Adopt(HandleValue(GlobalAlloc(GHND, 8))); }},
    };
    for (const SCase& c : cases) {
        // Each of the three origins runs with and without a second accessor, six runs in all. The
        // copy shows that detaching applies to the block and not just to the accessor passed in.
        for (bool copied : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (copied ? ", with a copy" : ""));
            HGLOBAL handle = 0;
            {
                KmmAccessor a = c.make();
                KmmAccessor copy = copied ? a : KmmAccessor();
                handle = _KMM_DetachWinHandle(a, "test", __LINE__);
                // The accessor keeps its value after the detach; it has only lost the right to
                // free the block.
                EXPECT_EQ(HandleValue(handle), a.Value());
            }
            // By now the accessors have been destroyed, so a block that was still owned would
            // already be gone.
            ASSERT_EQ(Extra(), 1u);
            void* address = GlobalLock(handle);
            EXPECT_NE(address, nullptr);
            GlobalUnlock(handle);
            EXPECT_EQ(GlobalFree(handle), 0u) << "the new owner frees it once";
        }
    }
    EXPECT_EQ(_KMM_DetachWinHandle(KMM_NULL, "test", __LINE__), 0u);
}

TEST_F(KmmTest, AllocationsAreZeroFilledAndFailAsNull) {
    // Dirty memory that the allocator will probably hand out again.
    HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, 256);
    std::memset(GlobalLock(dirty), 0xCC, 256);
    GlobalUnlock(dirty);
    GlobalFree(dirty);

    // 0x42 is GMEM_MOVEABLE, 0x02, with GMEM_ZEROINIT, 0x40, the same as GHND.
    KmmAccessor blocks[] = {_KMM_AllocEX(256, true, KMM_MEM_DEFAULT, "test", __LINE__),
                            _KMM_GlobalAlloc(0x42, 256, "test", __LINE__)};
    for (const KmmAccessor& block : blocks) {
        ASSERT_NE(block, KMM_NULL);
        EXPECT_EQ(GlobalSize(HandleFromValue(block.Value())), 256u);
        const auto* bytes = static_cast<const unsigned char*>(_KMM_GlobalLock(block, "test", 0));
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(bytes[i], 0) << "byte " << i;
        }
        _KMM_GlobalUnlock(block, "test", 0);
    }

    // An injected failure is used up by one allocation, so it is armed again for the second call.
    FailNthGlobalAlloc(1);
    EXPECT_EQ(_KMM_AllocEX(16, true, KMM_MEM_DEFAULT, "test", __LINE__), KMM_NULL);
    FailNthGlobalAlloc(1);
    EXPECT_EQ(_KMM_GlobalAlloc(0x42, 16, "test", __LINE__), KMM_NULL);
}

TEST_F(KmmTest, LockOfAnEmptyAccessorRaises) {
    try {
        // Locking nothing raises an error, whereas unlocking nothing, after the catch, is allowed.
        _KMM_GlobalLock(KMM_NULL, "test", __LINE__);
        FAIL() << "nothing was raised";
    } catch (const CKException& caught) {
        EXPECT_EQ(caught.Code(), ERR_BAD_PARAMETER);
    }
    _KMM_GlobalUnlock(KMM_NULL, "test", __LINE__); // does nothing
}

TEST_F(KmmTest, LockAccessorLocksForItsScope) {
    KmmAccessor block = Alloc();
    HGLOBAL handle = HandleFromValue(block.Value());
    {
        void* address = nullptr;
        CLockAccessor lock(block, &address, nullptr, 0);
        ASSERT_NE(address, nullptr);
        // Adds a second lock to the one held by the scope object, so the unlock that follows
        // leaves one and answers non-zero.
        EXPECT_EQ(GlobalLock(handle), address);
        EXPECT_NE(GlobalUnlock(handle), 0) << "still locked by the scope object";
    }
    // Takes the count from 0 to 1, so the unlock answers 0. A lock left behind by the scope object
    // would make it non-zero.
    GlobalLock(handle);
    EXPECT_EQ(GlobalUnlock(handle), 0) << "the scope object unlocked on leaving";

    // Starts as a non-null address, so the null found afterwards must have been written by the
    // constructor. Unlike _KMM_GlobalLock, the scope object accepts an empty accessor without
    // raising.
    void* address = &address;
    CLockAccessor none(KMM_NULL, &address, "test", __LINE__);
    EXPECT_EQ(address, nullptr);
}

} // namespace
