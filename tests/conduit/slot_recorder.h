// A receiver that does nothing but note which of its operations ran, with
// which arguments, and answer a fixed value: what the call table's tests
// need to see where each entry leads.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "conduit/conduit.h"

// One noted call. Two words are enough for the widest operation, and words past argc are zero.
struct SSlotCall {
    int slot;
    int argc;
    uintptr_t args[2];
};

// Any argument as one word: pointers by address, values as they are.
template <class T> uintptr_t ArgWord(T value) {
    // The branch must be chosen at compile time, because a static_cast from a pointer to an
    // integer does not compile. The call table test passes its own arguments through this function
    // too, so both sides compare as equal words.
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<uintptr_t>(value);
    } else {
        return static_cast<uintptr_t>(value);
    }
}

// Each override hands its number and arguments to Query or Code, according to its return type;
// both go through Note, which appends to calls, and then return the fixed answer. The numbers run
// from 1 to 58 in declaration order and are the slots kEntries expects, so a change to one needs
// the same change in the other.
class CSlotRecorder : public VConduit {
public:
    // What every query and every operation answers.
    uint8_t queryAnswer = 7;
    // The high bits matter: cut to one byte this would be 7, so an entry that narrowed the code
    // would no longer match.
    KelvorErrorCode codeAnswer = 0xC0DE0007u;
    // In order of arrival and never emptied here; a test clears it when it wants to count one call
    // alone.
    std::vector<SSlotCall> calls;

    uint8_t WantAlphaChannels() override { return Query(1); }
    uint8_t WantSelection() override { return Query(2); }
    uint8_t WantLayers() override { return Query(3); }
    uint8_t WantThumbnail() override { return Query(4); }
    uint8_t WantComposite() override { return Query(5); }
    uint8_t WantExif() override { return Query(6); }
    uint8_t WantReserved7() override { return Query(7); }
    // The pointer is noted but nothing is stored through it, so the caller's variable keeps its
    // value. The same holds for the other Get operations.
    KelvorErrorCode GetFormatValue(uint32_t* out) override { return Code(8, out); }
    uint8_t WantReserved9() override { return Query(9); }
    uint8_t WantReserved10() override { return Query(10); }
    uint8_t WantReserved11() override { return Query(11); }
    uint8_t WantReserved12() override { return Query(12); }
    KelvorErrorCode PutImageAttributes(const SImageAttributes* a) override { return Code(13, a); }
    KelvorErrorCode PutExtendedInfo(const SExtendedInfo* info) override { return Code(14, info); }
    KelvorErrorCode PutCreatorInfo(const SCreatorInfo* info) override { return Code(15, info); }
    KelvorErrorCode PutExifData(HGLOBAL* exif) override { return Code(16, exif); }
    KelvorErrorCode PutFormatInfo(const SFormatInfo* info) override { return Code(17, info); }
    KelvorErrorCode SetFormatOptions(uint32_t value) override { return Code(18, value); }
    KelvorErrorCode PutPalette(const SPaletteInfo* palette) override { return Code(19, palette); }
    KelvorErrorCode PutSelection(SSelectionInfo* selection) override { return Code(20, selection); }
    KelvorErrorCode PutLayer(SLayerInfo* layer) override { return Code(21, layer); }
    KelvorErrorCode PutComposite(HGLOBAL image) override { return Code(22, image); }
    // Both handles are noted in parameter order, so an entry that swapped them would show in args.
    KelvorErrorCode PutCompositeWithAlpha(HGLOBAL image, HGLOBAL alpha) override {
        return Code(23, image, alpha);
    }
    KelvorErrorCode Reserved24(uintptr_t value) override { return Code(24, value); }
    KelvorErrorCode PutImage(HGLOBAL image) override { return Code(25, image); }
    KelvorErrorCode PutImageWithAlpha(HGLOBAL image, HGLOBAL second) override {
        return Code(26, image, second);
    }
    KelvorErrorCode PutShape(SShapeInfo* shape) override { return Code(27, shape); }
    KelvorErrorCode EndShapes() override { return Code(28); }
    KelvorErrorCode GetThumbnailSize(SImageSize* size) override { return Code(29, size); }
    // The one query that takes arguments; it gives the fixed answer whatever the sizes are.
    uint8_t AcceptThumbnail(const SImageSize* thumbnail, const SImageSize* image) override {
        return Query(30, thumbnail, image);
    }
    KelvorErrorCode PutThumbnail(SBitmapPair* pair) override { return Code(31, pair); }
    KelvorErrorCode BeginAlphaChannels(uint32_t count) override { return Code(32, count); }
    KelvorErrorCode PutAlphaChannel(SAlphaChannelInfo* channel) override {
        return Code(33, channel);
    }
    // For the Reserved operations the number passed on equals the one in the name, which makes a
    // slip easy to spot.
    KelvorErrorCode Reserved34(uintptr_t value) override { return Code(34, value); }
    KelvorErrorCode Reserved35(uintptr_t value) override { return Code(35, value); }
    KelvorErrorCode Reserved36(uintptr_t value) override { return Code(36, value); }
    KelvorErrorCode Reserved37(uintptr_t a, uintptr_t b) override { return Code(37, a, b); }
    KelvorErrorCode Reserved38() override { return Code(38); }
    KelvorErrorCode Reserved39(uintptr_t value) override { return Code(39, value); }
    KelvorErrorCode Reserved40(uintptr_t value) override { return Code(40, value); }
    KelvorErrorCode Reserved41(uintptr_t value) override { return Code(41, value); }
    KelvorErrorCode Reserved42(uintptr_t value) override { return Code(42, value); }
    KelvorErrorCode Reserved43(uintptr_t value) override { return Code(43, value); }
    KelvorErrorCode Reserved44(uintptr_t value) override { return Code(44, value); }
    KelvorErrorCode Reserved45(uintptr_t a, uintptr_t b) override { return Code(45, a, b); }
    KelvorErrorCode Reserved46(uintptr_t a, uintptr_t b) override { return Code(46, a, b); }
    KelvorErrorCode Reserved47(uintptr_t value) override { return Code(47, value); }
    KelvorErrorCode Reserved48() override { return Code(48); }
    KelvorErrorCode Reserved49(uintptr_t value) override { return Code(49, value); }
    KelvorErrorCode Reserved50(uintptr_t value) override { return Code(50, value); }
    KelvorErrorCode Reserved51(uintptr_t value) override { return Code(51, value); }
    KelvorErrorCode Reserved52(uintptr_t value) override { return Code(52, value); }
    KelvorErrorCode GetFormatInfo(SFormatInfo* out) override { return Code(53, out); }
    KelvorErrorCode GetFormatOptions(uint32_t* out) override { return Code(54, out); }
    KelvorErrorCode Reserved55(uintptr_t value) override { return Code(55, value); }
    KelvorErrorCode Reserved56(uintptr_t value) override { return Code(56, value); }
    KelvorErrorCode Reserved57(uintptr_t value) override { return Code(57, value); }
    KelvorErrorCode Reserved58(uintptr_t value) override { return Code(58, value); }

private:
    // Arguments are taken by value, so what a pointer leads to is never read. The pack fills args
    // from the left: for PutComposite the image lands in args[0] and args[1] is zero. A third
    // argument would be one initialiser too many and fail to compile.
    template <class... TArgs> void Note(int slot, TArgs... args) {
        SSlotCall call{slot, int(sizeof...(TArgs)), {ArgWord(args)...}};
        calls.push_back(call);
    }
    // Notes the call before answering, so it is on record whatever the entry does with the result.
    template <class... TArgs> uint8_t Query(int slot, TArgs... args) {
        Note(slot, args...);
        return queryAnswer;
    }
    // The counterpart for operations that return an error code; those without arguments, such as
    // EndShapes, pass an empty pack and are noted with argc 0.
    template <class... TArgs> KelvorErrorCode Code(int slot, TArgs... args) {
        Note(slot, args...);
        return codeAnswer;
    }
};
