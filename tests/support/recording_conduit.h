// A receiver for reader tests: answers each query and operation as the test
// configured it (queries no, operations 0 by default), records every call in
// order with copies of the records it was given, and releases every handle
// it is handed (EXIF data through ReleaseExif), unless told to keep them.
// Kept handles are released with the receiver, so leak checks stay clean
// either way.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "conduit/conduit.h"

namespace qvxtest {

// One call as the receiver saw it.
struct SConduitCall {
    std::string name;
    std::vector<uint8_t> record;  // the record argument's bytes at the call
    std::vector<uint8_t> record2; // the second record (AcceptThumbnail's image)
    std::vector<uint64_t> values; // handle and number arguments, in order

    // The record as `T`; zero-filled where the copy is shorter.
    template <class T> T As() const { return Copy<T>(record); }
    template <class T> T As2() const { return Copy<T>(record2); }

private:
    template <class T> static T Copy(const std::vector<uint8_t>& bytes) {
        T value;
        std::memset(&value, 0, sizeof value);
        std::memcpy(&value, bytes.data(),
                    bytes.size() < sizeof value ? bytes.size() : sizeof value);
        return value;
    }
};

class CRecordingConduit : public VConduit {
public:
    CRecordingConduit() = default;
    ~CRecordingConduit() override;

    // The answer of a query and the code of an operation, by name.
    void SetAnswer(const std::string& query, uint8_t answer) { m_answers[query] = answer; }
    void SetCode(const std::string& operation, KelvorErrorCode code) { m_codes[operation] = code; }
    // Keeps delivered handles (readable through Kept()) instead of releasing
    // them at once.
    void KeepHandles(bool keep) { m_keep = keep; }
    // Runs after each call is recorded and before it is answered, so that a
    // test can change answers while a read goes on.
    void OnCall(std::function<void(const SConduitCall&)> hook) { m_hook = std::move(hook); }

    const std::vector<SConduitCall>& Calls() const { return m_calls; }
    std::vector<std::string> Names() const;
    size_t Count(const std::string& name) const;
    // The n-th call of that name, or null.
    const SConduitCall* Find(const std::string& name, size_t nth = 0) const;
    const std::vector<HGLOBAL>& Kept() const { return m_kept; }
    void ClearCalls() { m_calls.clear(); }

    uint8_t WantAlphaChannels() override { return Query("WantAlphaChannels"); }
    uint8_t WantSelection() override { return Query("WantSelection"); }
    uint8_t WantLayers() override { return Query("WantLayers"); }
    uint8_t WantThumbnail() override { return Query("WantThumbnail"); }
    uint8_t WantComposite() override { return Query("WantComposite"); }
    uint8_t WantExif() override { return Query("WantExif"); }
    uint8_t WantReserved7() override { return Query("WantReserved7"); }
    KelvorErrorCode GetFormatValue(uint32_t* out) override;
    uint8_t WantReserved9() override { return Query("WantReserved9"); }
    uint8_t WantReserved10() override { return Query("WantReserved10"); }
    uint8_t WantReserved11() override { return Query("WantReserved11"); }
    uint8_t WantReserved12() override { return Query("WantReserved12"); }
    KelvorErrorCode PutImageAttributes(const SImageAttributes* attributes) override;
    KelvorErrorCode PutExtendedInfo(const SExtendedInfo* info) override;
    KelvorErrorCode PutCreatorInfo(const SCreatorInfo* info) override;
    KelvorErrorCode PutExifData(HGLOBAL* exif) override;
    KelvorErrorCode PutFormatInfo(const SFormatInfo* info) override;
    KelvorErrorCode SetFormatOptions(uint32_t value) override;
    KelvorErrorCode PutPalette(const SPaletteInfo* palette) override;
    KelvorErrorCode PutSelection(SSelectionInfo* selection) override;
    KelvorErrorCode PutLayer(SLayerInfo* layer) override;
    KelvorErrorCode PutComposite(HGLOBAL image) override;
    KelvorErrorCode PutCompositeWithAlpha(HGLOBAL image, HGLOBAL transparency) override;
    KelvorErrorCode Reserved24(uintptr_t value) override { return Values("Reserved24", {value}); }
    KelvorErrorCode PutImage(HGLOBAL image) override;
    KelvorErrorCode PutImageWithAlpha(HGLOBAL image, HGLOBAL second) override;
    KelvorErrorCode PutShape(SShapeInfo* shape) override;
    KelvorErrorCode EndShapes() override { return Values("EndShapes", {}); }
    KelvorErrorCode GetThumbnailSize(SImageSize* size) override;
    uint8_t AcceptThumbnail(const SImageSize* thumbnail, const SImageSize* image) override;
    KelvorErrorCode PutThumbnail(SBitmapPair* pair) override;
    KelvorErrorCode BeginAlphaChannels(uint32_t count) override;
    KelvorErrorCode PutAlphaChannel(SAlphaChannelInfo* channel) override;
    KelvorErrorCode Reserved34(uintptr_t v) override { return Values("Reserved34", {v}); }
    KelvorErrorCode Reserved35(uintptr_t v) override { return Values("Reserved35", {v}); }
    KelvorErrorCode Reserved36(uintptr_t v) override { return Values("Reserved36", {v}); }
    KelvorErrorCode Reserved37(uintptr_t a, uintptr_t b) override {
        return Values("Reserved37", {a, b});
    }
    KelvorErrorCode Reserved38() override { return Values("Reserved38", {}); }
    KelvorErrorCode Reserved39(uintptr_t v) override { return Values("Reserved39", {v}); }
    KelvorErrorCode Reserved40(uintptr_t v) override { return Values("Reserved40", {v}); }
    KelvorErrorCode Reserved41(uintptr_t v) override { return Values("Reserved41", {v}); }
    KelvorErrorCode Reserved42(uintptr_t v) override { return Values("Reserved42", {v}); }
    KelvorErrorCode Reserved43(uintptr_t v) override { return Values("Reserved43", {v}); }
    KelvorErrorCode Reserved44(uintptr_t v) override { return Values("Reserved44", {v}); }
    KelvorErrorCode Reserved45(uintptr_t a, uintptr_t b) override {
        return Values("Reserved45", {a, b});
    }
    KelvorErrorCode Reserved46(uintptr_t a, uintptr_t b) override {
        return Values("Reserved46", {a, b});
    }
    KelvorErrorCode Reserved47(uintptr_t v) override { return Values("Reserved47", {v}); }
    KelvorErrorCode Reserved48() override { return Values("Reserved48", {}); }
    KelvorErrorCode Reserved49(uintptr_t v) override { return Values("Reserved49", {v}); }
    KelvorErrorCode Reserved50(uintptr_t v) override { return Values("Reserved50", {v}); }
    KelvorErrorCode Reserved51(uintptr_t v) override { return Values("Reserved51", {v}); }
    KelvorErrorCode Reserved52(uintptr_t v) override { return Values("Reserved52", {v}); }
    KelvorErrorCode GetFormatInfo(SFormatInfo* out) override;
    KelvorErrorCode GetFormatOptions(uint32_t* out) override;
    KelvorErrorCode Reserved55(uintptr_t v) override { return Values("Reserved55", {v}); }
    KelvorErrorCode Reserved56(uintptr_t v) override { return Values("Reserved56", {v}); }
    KelvorErrorCode Reserved57(uintptr_t v) override { return Values("Reserved57", {v}); }
    KelvorErrorCode Reserved58(uintptr_t v) override { return Values("Reserved58", {v}); }

private:
    // Records a call with a copy of its record (when not null).
    template <class T> SConduitCall& Record(const char* name, const T* record) {
        SConduitCall& call = Record(name);
        if (record) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
            call.record.assign(bytes, bytes + sizeof(T));
        }
        return call;
    }
    SConduitCall& Record(const char* name);
    void RunHook();
    // Run the hook for the last call and answer the configured code or
    // query answer.
    KelvorErrorCode Respond();
    uint8_t Answer();
    uint8_t Query(const char* name);
    KelvorErrorCode Values(const char* name, std::vector<uint64_t> values);
    // Records the handles as values, then keeps or releases each.
    KelvorErrorCode Bitmaps(const char* name, std::vector<HGLOBAL> handles);
    // Keeps or releases a delivered handle; answers the zero handle for the
    // caller's record.
    HGLOBAL Take(HGLOBAL handle);

    std::map<std::string, uint8_t> m_answers;
    std::map<std::string, KelvorErrorCode> m_codes;
    std::function<void(const SConduitCall&)> m_hook;
    std::vector<SConduitCall> m_calls;
    std::vector<HGLOBAL> m_kept;
    std::vector<HGLOBAL> m_keptExif;
    bool m_keep = false;
};

} // namespace qvxtest
