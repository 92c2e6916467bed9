// The contract between the format reader and whatever receives the image.
//
// The reader walks the file, asks its receiver what it wants (queries,
// answering a yes/no byte) and hands it each item it reads (delivering
// operations, answering an error code). It never sees the receiver object:
// it calls the plain function table SConduit, whose entries forward to the
// virtual operations of VConduit. A receiver derives from VConduit; the
// table lives inside it (CConduitWrapper) for the object's whole life.
//
// Ownership: every bitmap or block handle that a delivering operation is
// given belongs to the receiver from the call on, whatever it answers.
// Records stay the caller's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conduit/records.h"
#include "platform/error_codes.h"

// Lets a caller that knows only plain function pointers drive an object with virtual operations.
// The caller takes the table from Conduit(), turns it into a context with ContextOf and passes
// that context first to each entry it calls; the entry finds the object through it and runs the
// operation of the same name. CConduitWrapper holds the table, VConduit fills it on construction,
// and a derived class supplies the behaviour. The same 58 names stand in two different orders, one
// in SConduit and one in VConduit, so a change to one list has to be matched by name in the other.
constexpr uint32_t kConduitMagic = 0xFF0C8680u;
// Counts the function pointers only, not the five fields before them: with 4-byte pointers, 20 +
// 58 * 4 = 252 bytes.
constexpr int kConduitEntries = 58;

// What the reader passes as the first argument of every entry: the address
// of the table's magic word. The receiver object's address follows it.
typedef const void* ConduitContext;

// The uint8_t result is what marks a query: the forwarding code picks its answer to a bad context
// by this type.
typedef uint8_t (*ConduitQuery)(ConduitContext);
typedef KelvorErrorCode (*ConduitCall0)(ConduitContext);
// The value is as wide as a pointer, so a number or an address can pass through unchanged.
typedef KelvorErrorCode (*ConduitCallValue)(ConduitContext, uintptr_t);
typedef KelvorErrorCode (*ConduitCallValues)(ConduitContext, uintptr_t, uintptr_t);

// The call table. Entries are in table order; each forwards to the
// VConduit operation of the same name. The size field holds sizeof(SConduit)
// (252 bytes on the 32-bit platform).
struct SConduit {
    // Not part of what a context points at, which begins one field later; the forwarding entries
    // do not read it.
    uint32_t size;
    uint32_t magic; // kConduitMagic once the receiver is built
    // Must stay directly behind the magic word, since entries find it by its distance from there.
    // The elaborated type also declares VConduit, which is defined only further down.
    class VConduit* object;
    // This word and the next keep the zero fill. They still count in the layout: with 4-byte
    // pointers they put the first entry at offset 20.
    uintptr_t reserved1;
    uintptr_t reserved2;

    // The numbers on the right are positions in this table, not virtual slots: WantSelection is
    // entry 3 here but slot 2 in VConduit. Callers use the position, so entries must not be
    // reordered.
    ConduitQuery WantAlphaChannels;                                                   // 0
    ConduitQuery WantLayers;                                                          // 1
    ConduitQuery WantExif;                                                            // 2
    ConduitQuery WantSelection;                                                       // 3
    // Stands among the queries but answers an error code, so zero and non-zero do not mean no and
    // yes here.
    ConduitCall0 EndShapes;                                                           // 4
    ConduitQuery WantThumbnail;                                                       // 5
    ConduitQuery WantComposite;                                                       // 6
    ConduitQuery WantReserved12;                                                      // 7
    ConduitQuery WantReserved11;                                                      // 8
    ConduitQuery WantReserved10;                                                      // 9
    // The number in a Reserved name is its virtual slot, not its place here: Reserved44 is entry
    // 10, while entry 44 is Reserved24.
    ConduitCallValue Reserved44;                                                      // 10
    ConduitQuery WantReserved9;                                                       // 11
    ConduitCallValue Reserved34;                                                      // 12
    ConduitCallValue Reserved36;                                                      // 13
    ConduitCallValues Reserved37;                                                     // 14
    ConduitCallValue Reserved55;                                                      // 15
    // The record is not const, so the receiver can write its answer into it; after a refused
    // context it is left untouched.
    KelvorErrorCode (*GetThumbnailSize)(ConduitContext, SImageSize*);                 // 16
    KelvorErrorCode (*GetFormatInfo)(ConduitContext, SFormatInfo*);                   // 17
    ConduitCallValue Reserved52;                                                      // 18
    KelvorErrorCode (*GetFormatOptions)(ConduitContext, uint32_t*);                   // 19
    ConduitCallValue Reserved51;                                                      // 20
    ConduitCallValues Reserved46;                                                     // 21
    ConduitCallValue Reserved39;                                                      // 22
    ConduitCallValue Reserved41;                                                      // 23
    KelvorErrorCode (*GetFormatValue)(ConduitContext, uint32_t*);                     // 24
    ConduitCallValues Reserved45;                                                     // 25
    ConduitCallValue Reserved49;                                                      // 26
    ConduitCallValue Reserved42;                                                      // 27
    ConduitQuery WantReserved7;                                                       // 28
    // Takes a uint32_t, not the pointer-wide value of ConduitCallValue, so the two types are not
    // interchangeable.
    KelvorErrorCode (*BeginAlphaChannels)(ConduitContext, uint32_t);                  // 29
    // The const covers the record only; the block whose handle it carries still changes hands.
    KelvorErrorCode (*PutPalette)(ConduitContext, const SPaletteInfo*);               // 30
    KelvorErrorCode (*PutComposite)(ConduitContext, HGLOBAL);                         // 31
    KelvorErrorCode (*PutCompositeWithAlpha)(ConduitContext, HGLOBAL, HGLOBAL);       // 32
    KelvorErrorCode (*PutCreatorInfo)(ConduitContext, const SCreatorInfo*);           // 33
    // Takes the address of the handle, where PutComposite takes the handle itself, so the receiver
    // can also change the caller's variable.
    KelvorErrorCode (*PutExifData)(ConduitContext, HGLOBAL*);                         // 34
    KelvorErrorCode (*PutFormatInfo)(ConduitContext, const SFormatInfo*);             // 35
    KelvorErrorCode (*PutExtendedInfo)(ConduitContext, const SExtendedInfo*);         // 36
    KelvorErrorCode (*SetFormatOptions)(ConduitContext, uint32_t);                    // 37
    KelvorErrorCode (*PutImageAttributes)(ConduitContext, const SImageAttributes*);   // 38
    // Unlike the const records above, this one can be written by the receiver, as can those of
    // PutLayer, PutShape, PutSelection and PutThumbnail. A caller should not count on its fields
    // being unchanged afterwards.
    KelvorErrorCode (*PutAlphaChannel)(ConduitContext, SAlphaChannelInfo*);           // 39
    KelvorErrorCode (*PutLayer)(ConduitContext, SLayerInfo*);                         // 40
    KelvorErrorCode (*PutImage)(ConduitContext, HGLOBAL);                             // 41
    KelvorErrorCode (*PutImageWithAlpha)(ConduitContext, HGLOBAL, HGLOBAL);           // 42
    KelvorErrorCode (*PutShape)(ConduitContext, SShapeInfo*);                         // 43
    ConduitCallValue Reserved24;                                                      // 44
    KelvorErrorCode (*PutSelection)(ConduitContext, SSelectionInfo*);                 // 45
    KelvorErrorCode (*PutThumbnail)(ConduitContext, SBitmapPair*);                    // 46
    ConduitCallValue Reserved47;                                                      // 47
    ConduitCallValue Reserved35;                                                      // 48
    ConduitCallValue Reserved40;                                                      // 49
    ConduitCallValue Reserved50;                                                      // 50
    ConduitCallValue Reserved43;                                                      // 51
    ConduitCall0 Reserved38;                                                          // 52
    ConduitCall0 Reserved48;                                                          // 53
    // A query with arguments, so ConduitQuery does not fit it. The thumbnail's size comes first
    // and the image's second; both have the same type, so the compiler cannot notice a swap.
    uint8_t (*AcceptThumbnail)(ConduitContext, const SImageSize*, const SImageSize*); // 54
    ConduitCallValue Reserved56;                                                      // 55
    ConduitCallValue Reserved57;                                                      // 56
    ConduitCallValue Reserved58;                                                      // 57
};
// Holds with 4-byte and 8-byte pointers alike, because the two 32-bit fields before it fill 8
// bytes and leave no padding.
static_assert(offsetof(SConduit, object) == 8, "the object pointer follows the magic word");
// From the first entry to the last there are 57 steps, 228 bytes with 4-byte pointers. This
// catches an added or dropped entry, but not two that changed places.
static_assert(offsetof(SConduit, Reserved58) - offsetof(SConduit, WantAlphaChannels) ==
                  (kConduitEntries - 1) * sizeof(void*),
              "58 entries, one pointer each");

// The context the reader passes with every call into `table`.
inline ConduitContext ContextOf(const SConduit* table) {
    // Passing the table's own address instead would make an entry read the size field as the magic
    // word and refuse the call. The table must not be null, since the address is formed without a
    // check.
    return &table->magic;
}

// Base of every receiver: carries the call table. Construction sets the size
// field and zeroes the rest; the table is not cleared on destruction.
class CConduitWrapper {
public:
    CConduitWrapper();
    // Virtual, so that a receiver can be deleted through a pointer to this base.
    virtual ~CConduitWrapper();
    // A copied table would still hold the source's object pointer, and calls through the copy
    // would reach the wrong receiver.
    CConduitWrapper(const CConduitWrapper&) = delete;
    CConduitWrapper& operator=(const CConduitWrapper&) = delete;

    // The pointer is into this object and lasts as long as it does. Entries take ContextOf of it,
    // not the pointer itself, as their first argument.
    SConduit* Conduit() { return &m_conduit; }
    const SConduit* Conduit() const { return &m_conduit; }

protected:
    // Protected so that VConduit's constructor can fill it. It lies inside the object, whose own
    // address may differ, hence the object field in the table.
    SConduit m_conduit;
};

// The receiver's operations, in slot order (slot 0 is the destructor).
// Construction fills the call table with the forwarding entries.
class VConduit : public CConduitWrapper {
public:
    // The derived part does not exist yet while this runs, so entries may be called only once the
    // receiver itself is being constructed.
    VConduit();
    // Calls through the table must have ended by now: the magic word stays in place, while the
    // derived overrides are already gone.
    ~VConduit() override;

    // All operations are pure, so a receiver has to define all 58 before it can be created, even
    // those it has no use for. The numbers on the right are virtual slots, which follow the order
    // of declaration.
    virtual uint8_t WantAlphaChannels() = 0;                                                   // 1
    virtual uint8_t WantSelection() = 0;                                                       // 2
    virtual uint8_t WantLayers() = 0;                                                          // 3
    virtual uint8_t WantThumbnail() = 0;                                                       // 4
    virtual uint8_t WantComposite() = 0;                                                       // 5
    virtual uint8_t WantExif() = 0;                                                            // 6
    virtual uint8_t WantReserved7() = 0;                                                       // 7
    // Sits between queries but answers an error code and gives its value through `out`.
    virtual KelvorErrorCode GetFormatValue(uint32_t* out) = 0;                                 // 8
    virtual uint8_t WantReserved9() = 0;                                                       // 9
    virtual uint8_t WantReserved10() = 0;                                                      // 10
    virtual uint8_t WantReserved11() = 0;                                                      // 11
    virtual uint8_t WantReserved12() = 0;                                                      // 12
    virtual KelvorErrorCode PutImageAttributes(const SImageAttributes* attributes) = 0;        // 13
    virtual KelvorErrorCode PutExtendedInfo(const SExtendedInfo* info) = 0;                    // 14
    virtual KelvorErrorCode PutCreatorInfo(const SCreatorInfo* info) = 0;                      // 15
    virtual KelvorErrorCode PutExifData(HGLOBAL* exif) = 0;                                    // 16
    virtual KelvorErrorCode PutFormatInfo(const SFormatInfo* info) = 0;                        // 17
    virtual KelvorErrorCode SetFormatOptions(uint32_t value) = 0;                              // 18
    virtual KelvorErrorCode PutPalette(const SPaletteInfo* palette) = 0;                       // 19
    virtual KelvorErrorCode PutSelection(SSelectionInfo* selection) = 0;                       // 20
    virtual KelvorErrorCode PutLayer(SLayerInfo* layer) = 0;                                   // 21
    virtual KelvorErrorCode PutComposite(HGLOBAL image) = 0;                                   // 22
    // Both parameters are plain HGLOBALs, so only their order tells the image from its
    // transparency.
    virtual KelvorErrorCode PutCompositeWithAlpha(HGLOBAL image, HGLOBAL transparency) = 0;    // 23
    virtual KelvorErrorCode Reserved24(uintptr_t value) = 0;                                   // 24
    virtual KelvorErrorCode PutImage(HGLOBAL image) = 0;                                       // 25
    virtual KelvorErrorCode PutImageWithAlpha(HGLOBAL image, HGLOBAL second) = 0;              // 26
    virtual KelvorErrorCode PutShape(SShapeInfo* shape) = 0;                                   // 27
    virtual KelvorErrorCode EndShapes() = 0;                                                   // 28
    virtual KelvorErrorCode GetThumbnailSize(SImageSize* size) = 0;                            // 29
    virtual uint8_t AcceptThumbnail(const SImageSize* thumbnail, const SImageSize* image) = 0; // 30
    virtual KelvorErrorCode PutThumbnail(SBitmapPair* pair) = 0;                               // 31
    virtual KelvorErrorCode BeginAlphaChannels(uint32_t count) = 0;                            // 32
    virtual KelvorErrorCode PutAlphaChannel(SAlphaChannelInfo* channel) = 0;                   // 33
    virtual KelvorErrorCode Reserved34(uintptr_t value) = 0;                                   // 34
    virtual KelvorErrorCode Reserved35(uintptr_t value) = 0;                                   // 35
    virtual KelvorErrorCode Reserved36(uintptr_t value) = 0;                                   // 36
    virtual KelvorErrorCode Reserved37(uintptr_t first, uintptr_t second) = 0;                 // 37
    virtual KelvorErrorCode Reserved38() = 0;                                                  // 38
    virtual KelvorErrorCode Reserved39(uintptr_t value) = 0;                                   // 39
    virtual KelvorErrorCode Reserved40(uintptr_t value) = 0;                                   // 40
    virtual KelvorErrorCode Reserved41(uintptr_t value) = 0;                                   // 41
    virtual KelvorErrorCode Reserved42(uintptr_t value) = 0;                                   // 42
    virtual KelvorErrorCode Reserved43(uintptr_t value) = 0;                                   // 43
    virtual KelvorErrorCode Reserved44(uintptr_t value) = 0;                                   // 44
    virtual KelvorErrorCode Reserved45(uintptr_t first, uintptr_t second) = 0;                 // 45
    virtual KelvorErrorCode Reserved46(uintptr_t first, uintptr_t second) = 0;                 // 46
    virtual KelvorErrorCode Reserved47(uintptr_t value) = 0;                                   // 47
    virtual KelvorErrorCode Reserved48() = 0;                                                  // 48
    virtual KelvorErrorCode Reserved49(uintptr_t value) = 0;                                   // 49
    virtual KelvorErrorCode Reserved50(uintptr_t value) = 0;                                   // 50
    virtual KelvorErrorCode Reserved51(uintptr_t value) = 0;                                   // 51
    virtual KelvorErrorCode Reserved52(uintptr_t value) = 0;                                   // 52
    // Slot 53 here, but entry 17 in the table; the constructor joins the two by name.
    virtual KelvorErrorCode GetFormatInfo(SFormatInfo* out) = 0;                               // 53
    virtual KelvorErrorCode GetFormatOptions(uint32_t* out) = 0;                               // 54
    virtual KelvorErrorCode Reserved55(uintptr_t value) = 0;                                   // 55
    virtual KelvorErrorCode Reserved56(uintptr_t value) = 0;                                   // 56
    virtual KelvorErrorCode Reserved57(uintptr_t value) = 0;                                   // 57
    // A further operation needs a field in SConduit, a line in VConduit's constructor, a higher
    // kConduitEntries and a definition in each receiver.
    virtual KelvorErrorCode Reserved58(uintptr_t value) = 0;                                   // 58
};
