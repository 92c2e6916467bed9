// The call table a receiver carries: its fixed words, where each of its 58
// entries leads, and the check every entry makes before it calls anyone.
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "slot_recorder.h"

namespace {

// Where an argument of pointer type points: somewhere real and aligned,
// never looked at by the recorder.
alignas(16) uint64_t g_targets[3];

// Makes the argument for position n from its type alone: pointers get the address of g_targets[n],
// other types 0x5A00 + n, so position 2 gives 0x5A02. Distinct values make swapped arguments
// visible. Positions start at 1 and reach 2 at most, so three targets are enough.
template <class T> T MakeArg(size_t n) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(&g_targets[n]);
    } else {
        return static_cast<T>(0x5A00 + n);
    }
}

// What one call through an entry gave, and what the receiver should have
// seen of it.
struct SOutcome {
    // True when the entry returns uint8_t; it decides whether the yes/no answer or the error code
    // is expected.
    bool query;
    uint32_t result;
    int argc;
    uintptr_t args[2];
};

// Calls an entry through its own type with distinct arguments 1, 2, ...
template <class R, class... A, size_t... I>
SOutcome CallWith(R (*entry)(ConduitContext, A...), ConduitContext context,
                  std::index_sequence<I...>) {
    // The result is 0 only until the call below fills it in. MakeArg gives the same value for the
    // same type and position, so the words noted here match the arguments passed to the entry.
    SOutcome outcome{
        std::is_same_v<R, uint8_t>, 0, int(sizeof...(A)), {ArgWord(MakeArg<A>(I + 1))...}};
    outcome.result = entry(context, MakeArg<A>(I + 1)...);
    return outcome;
}

// Deduces the return and argument types from the function pointer, so the arguments follow the
// field's declared type and not the argc written in kEntries.
template <class R, class... A>
SOutcome Call(R (*entry)(ConduitContext, A...), ConduitContext context) {
    return CallWith(entry, context, std::index_sequence_for<A...>{});
}

// One expectation: index is the position in SConduit, slot the number CSlotRecorder notes. The two
// orders differ, so EndShapes is entry 4 but operation 28.
struct SEntry {
    int index;
    const char* name;
    int slot; // the receiver operation it must reach
    int argc; // arguments after the context
    size_t offset;
    SOutcome (*call)(const SConduit&, ConduitContext);
};

// The field name supplies the label, the offset and the typed call. The lambda captures nothing,
// so it converts to the plain function pointer in SEntry, which lets fields of different
// signatures share one array.
#define ENTRY(index, Field, slot, argc)                                                            \
    SEntry {                                                                                       \
        index, #Field, slot, argc, offsetof(SConduit, Field),                                      \
            [](const SConduit& table, ConduitContext context) {                                    \
                return Call(table.Field, context);                                                 \
            }                                                                                      \
    }

// Each slot from 1 to 58 occurs once, so two entries leading to the same operation cannot both
// pass. The size is fixed: an extra row fails to compile, but a missing one leaves a zeroed row
// whose call is null.
const SEntry kEntries[kConduitEntries] = {
    ENTRY(0, WantAlphaChannels, 1, 0),
    ENTRY(1, WantLayers, 3, 0),
    ENTRY(2, WantExif, 6, 0),
    ENTRY(3, WantSelection, 2, 0),
    ENTRY(4, EndShapes, 28, 0),
    ENTRY(5, WantThumbnail, 4, 0),
    ENTRY(6, WantComposite, 5, 0),
    ENTRY(7, WantReserved12, 12, 0),
    ENTRY(8, WantReserved11, 11, 0),
    ENTRY(9, WantReserved10, 10, 0),
    ENTRY(10, Reserved44, 44, 1),
    ENTRY(11, WantReserved9, 9, 0),
    ENTRY(12, Reserved34, 34, 1),
    ENTRY(13, Reserved36, 36, 1),
    ENTRY(14, Reserved37, 37, 2),
    ENTRY(15, Reserved55, 55, 1),
    ENTRY(16, GetThumbnailSize, 29, 1),
    ENTRY(17, GetFormatInfo, 53, 1),
    ENTRY(18, Reserved52, 52, 1),
    ENTRY(19, GetFormatOptions, 54, 1),
    ENTRY(20, Reserved51, 51, 1),
    ENTRY(21, Reserved46, 46, 2),
    ENTRY(22, Reserved39, 39, 1),
    ENTRY(23, Reserved41, 41, 1),
    ENTRY(24, GetFormatValue, 8, 1),
    ENTRY(25, Reserved45, 45, 2),
    ENTRY(26, Reserved49, 49, 1),
    ENTRY(27, Reserved42, 42, 1),
    ENTRY(28, WantReserved7, 7, 0),
    ENTRY(29, BeginAlphaChannels, 32, 1),
    ENTRY(30, PutPalette, 19, 1),
    ENTRY(31, PutComposite, 22, 1),
    ENTRY(32, PutCompositeWithAlpha, 23, 2),
    ENTRY(33, PutCreatorInfo, 15, 1),
    ENTRY(34, PutExifData, 16, 1),
    ENTRY(35, PutFormatInfo, 17, 1),
    ENTRY(36, PutExtendedInfo, 14, 1),
    ENTRY(37, SetFormatOptions, 18, 1),
    ENTRY(38, PutImageAttributes, 13, 1),
    ENTRY(39, PutAlphaChannel, 33, 1),
    ENTRY(40, PutLayer, 21, 1),
    ENTRY(41, PutImage, 25, 1),
    ENTRY(42, PutImageWithAlpha, 26, 2),
    ENTRY(43, PutShape, 27, 1),
    ENTRY(44, Reserved24, 24, 1),
    ENTRY(45, PutSelection, 20, 1),
    ENTRY(46, PutThumbnail, 31, 1),
    ENTRY(47, Reserved47, 47, 1),
    ENTRY(48, Reserved35, 35, 1),
    ENTRY(49, Reserved40, 40, 1),
    ENTRY(50, Reserved50, 50, 1),
    ENTRY(51, Reserved43, 43, 1),
    ENTRY(52, Reserved38, 38, 0),
    ENTRY(53, Reserved48, 48, 0),
    ENTRY(54, AcceptThumbnail, 30, 2),
    ENTRY(55, Reserved56, 56, 1),
    ENTRY(56, Reserved57, 57, 1),
    ENTRY(57, Reserved58, 58, 1),
};

#undef ENTRY

// Assumes the entries lie one after another from WantAlphaChannels, each the size of a function
// pointer; with 8-byte pointers entry 4 starts 32 bytes after entry 0.
size_t EntryOffset(int index) {
    return offsetof(SConduit, WantAlphaChannels) + size_t(index) * sizeof(void (*)());
}

TEST(CallTableTest, BuiltWithItsFixedWordsAndEveryEntry) {
    CSlotRecorder receiver;
    const SConduit& table = *receiver.Conduit();
    EXPECT_EQ(table.size, sizeof(SConduit));
    EXPECT_EQ(table.magic, kConduitMagic);
    EXPECT_EQ(static_cast<const void*>(table.object), static_cast<const void*>(&receiver));
    EXPECT_EQ(table.reserved1, 0u);
    EXPECT_EQ(table.reserved2, 0u);
    for (int k = 0; k < kConduitEntries; ++k) {
        // The entries have different types, so their bytes are copied out by position; an entry
        // counts as null when all its bytes are zero.
        unsigned char word[sizeof(void (*)())];
        std::memcpy(word, reinterpret_cast<const char*>(&table) + EntryOffset(k), sizeof word);
        bool null = true;
        for (unsigned char byte : word) {
            null = null && byte == 0;
        }
        EXPECT_FALSE(null) << "entry " << k;
    }
}

TEST(CallTableTest, EachEntryReachesItsOperationWithItsArguments) {
    CSlotRecorder receiver;
    const SConduit& table = *receiver.Conduit();
    for (const SEntry& e : kEntries) {
        SCOPED_TRACE(::testing::Message() << "entry " << e.index << " " << e.name);
        EXPECT_EQ(e.offset, EntryOffset(e.index)) << "the field sits at another entry";
        // The recorder keeps adding calls, so it is emptied here to make the count of one belong
        // to this entry.
        receiver.calls.clear();
        SOutcome outcome = e.call(table, ContextOf(&table));
        ASSERT_EQ(receiver.calls.size(), 1u);
        const SSlotCall& seen = receiver.calls[0];
        EXPECT_EQ(seen.slot, e.slot);
        // Both counts must agree before the loop, which indexes the two args arrays by
        // outcome.argc.
        ASSERT_EQ(outcome.argc, e.argc) << "the entry's own type";
        ASSERT_EQ(seen.argc, e.argc);
        for (int i = 0; i < outcome.argc; ++i) {
            EXPECT_EQ(seen.args[i], outcome.args[i]) << "argument " << i + 1;
        }
        EXPECT_EQ(outcome.result, outcome.query ? receiver.queryAnswer : receiver.codeAnswer)
            << "the receiver's answer comes back unchanged";
    }
}

// Without a valid context no entry reaches the receiver: queries answer no,
// operations ERR_BAD_PARAMETER.
TEST(CallTableTest, EntriesRefuseABadContext) {
    CSlotRecorder receiver;
    SConduit& table = *receiver.Conduit();
    struct SBad {
        const char* what;
        ConduitContext context;
        bool dropObject;
    };
    // The last case passes the right context but clears the object pointer, so a check of the
    // context alone would not be enough.
    const SBad cases[] = {
        {"null context", nullptr, false},
        {"context at the size word", &table.size, false},
        {"table without its object", ContextOf(&table), true},
    };
    for (const SBad& bad : cases) {
        if (bad.dropObject) {
            table.object = nullptr;
        }
        for (const SEntry& e : kEntries) {
            SCOPED_TRACE(::testing::Message()
                         << bad.what << ", entry " << e.index << " " << e.name);
            // The function pointer is still read from the real table, so even a null context gets
            // as far as the entry's check.
            SOutcome outcome = e.call(table, bad.context);
            EXPECT_EQ(outcome.result, outcome.query ? 0u : ERR_BAD_PARAMETER);
        }
        // Puts the receiver back so that a case added after this one starts from a whole table.
        // The calls are not emptied between cases, so one stray call fails the later cases too.
        table.object = &receiver;
        EXPECT_TRUE(receiver.calls.empty()) << bad.what;
    }
}

// The entries find their receiver through the context alone.
TEST(CallTableTest, EachTableLeadsToItsOwnReceiver) {
    CSlotRecorder first;
    CSlotRecorder second;
    // Differs from the default 7 that first would give, so the query's answer shows which receiver
    // was reached. Both share the same codeAnswer, so for PutLayer the recorded calls tell them
    // apart.
    second.queryAnswer = 1;
    const SConduit& table = *second.Conduit();
    EXPECT_EQ(table.WantLayers(ContextOf(&table)), 1);
    EXPECT_EQ(table.PutLayer(ContextOf(&table), nullptr), second.codeAnswer);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls.size(), 2u);
}

} // namespace
