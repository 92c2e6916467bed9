// The call table's forwarding entries. Every entry checks its context (not
// null, the magic word, an object after it) and then calls the receiver's
// operation with the arguments unchanged. A failed check reaches nobody:
// queries answer no, other entries ERR_BAD_PARAMETER.
#include "conduit/conduit.h"

#include <cstring>
#include <type_traits>

namespace {

// Turns calls through plain function pointers back into virtual calls. VConduit's constructor
// stores in its own table one static function per operation, each generated by Forward from a
// member pointer. When called, that function passes its context to Receiver, which finds the
// object through the words at that address, and then runs the derived class's override. The base
// constructor has already cleared the table by then, so the magic word, the object pointer and the
// entries appear only in VConduit's constructor.
VConduit* Receiver(ConduitContext context) {
    if (!context) {
        return nullptr;
    }
    uint32_t magic;
    // The context must point at readable memory; memcpy lets it be read without assuming a type or
    // alignment behind the untyped pointer.
    std::memcpy(&magic, context, sizeof magic);
    if (magic != kConduitMagic) {
        return nullptr;
    }
    VConduit* object;
    // The context points at the magic word, not at the start of the table, so the offset is 8 - 4
    // = 4 bytes.
    std::memcpy(&object,
                static_cast<const char*>(context) + offsetof(SConduit, object) -
                    offsetof(SConduit, magic),
                sizeof object);
    return object;
}

// One forwarding entry per operation: `Forward<&VConduit::Op>::Call`.
template <auto Operation> struct Forward;

// Result and argument types are deduced from the operation, so an entry whose table field has
// another signature fails to compile.
template <class Result, class... Args, Result (VConduit::*Operation)(Args...)>
struct Forward<Operation> {
    static Result Call(ConduitContext context, Args... args) {
        VConduit* object = Receiver(context);
        if (!object) {
            // Queries answer a zero byte; operations ERR_BAD_PARAMETER.
            if constexpr (std::is_same_v<Result, uint8_t>) {
                // The return type makes the choice, so AcceptThumbnail, which also answers a
                // uint8_t, refuses with 0 like the Want operations.
                return 0;
            } else {
                return ERR_BAD_PARAMETER;
            }
        }
        // The member pointer names a virtual function, so this reaches the receiver's override,
        // not VConduit's pure declaration.
        return (object->*Operation)(args...);
    }
};

} // namespace

CConduitWrapper::CConduitWrapper() {
    // Leaves the magic word zero until VConduit's constructor body runs, so Receiver refuses a
    // context taken before then.
    std::memset(&m_conduit, 0, sizeof m_conduit);
    m_conduit.size = sizeof(SConduit);
}

CConduitWrapper::~CConduitWrapper() = default;

VConduit::VConduit() {
    SConduit& t = m_conduit;
    t.magic = kConduitMagic;
    // Stored and read back as the same pointer type, VConduit*, so a receiver with several bases
    // is still found correctly.
    t.object = this;
    // Field and operation must carry the same name on each line: many share a signature, so a
    // mixed-up pair would still compile.
    t.WantAlphaChannels = Forward<&VConduit::WantAlphaChannels>::Call;
    t.WantLayers = Forward<&VConduit::WantLayers>::Call;
    t.WantExif = Forward<&VConduit::WantExif>::Call;
    t.WantSelection = Forward<&VConduit::WantSelection>::Call;
    t.EndShapes = Forward<&VConduit::EndShapes>::Call;
    t.WantThumbnail = Forward<&VConduit::WantThumbnail>::Call;
    t.WantComposite = Forward<&VConduit::WantComposite>::Call;
    t.WantReserved12 = Forward<&VConduit::WantReserved12>::Call;
    t.WantReserved11 = Forward<&VConduit::WantReserved11>::Call;
    t.WantReserved10 = Forward<&VConduit::WantReserved10>::Call;
    t.Reserved44 = Forward<&VConduit::Reserved44>::Call;
    t.WantReserved9 = Forward<&VConduit::WantReserved9>::Call;
    t.Reserved34 = Forward<&VConduit::Reserved34>::Call;
    t.Reserved36 = Forward<&VConduit::Reserved36>::Call;
    t.Reserved37 = Forward<&VConduit::Reserved37>::Call;
    t.Reserved55 = Forward<&VConduit::Reserved55>::Call;
    t.GetThumbnailSize = Forward<&VConduit::GetThumbnailSize>::Call;
    t.GetFormatInfo = Forward<&VConduit::GetFormatInfo>::Call;
    t.Reserved52 = Forward<&VConduit::Reserved52>::Call;
    t.GetFormatOptions = Forward<&VConduit::GetFormatOptions>::Call;
    t.Reserved51 = Forward<&VConduit::Reserved51>::Call;
    t.Reserved46 = Forward<&VConduit::Reserved46>::Call;
    t.Reserved39 = Forward<&VConduit::Reserved39>::Call;
    t.Reserved41 = Forward<&VConduit::Reserved41>::Call;
    t.GetFormatValue = Forward<&VConduit::GetFormatValue>::Call;
    t.Reserved45 = Forward<&VConduit::Reserved45>::Call;
    t.Reserved49 = Forward<&VConduit::Reserved49>::Call;
    t.Reserved42 = Forward<&VConduit::Reserved42>::Call;
    t.WantReserved7 = Forward<&VConduit::WantReserved7>::Call;
    t.BeginAlphaChannels = Forward<&VConduit::BeginAlphaChannels>::Call;
    t.PutPalette = Forward<&VConduit::PutPalette>::Call;
    t.PutComposite = Forward<&VConduit::PutComposite>::Call;
    t.PutCompositeWithAlpha = Forward<&VConduit::PutCompositeWithAlpha>::Call;
    t.PutCreatorInfo = Forward<&VConduit::PutCreatorInfo>::Call;
    t.PutExifData = Forward<&VConduit::PutExifData>::Call;
    t.PutFormatInfo = Forward<&VConduit::PutFormatInfo>::Call;
    t.PutExtendedInfo = Forward<&VConduit::PutExtendedInfo>::Call;
    t.SetFormatOptions = Forward<&VConduit::SetFormatOptions>::Call;
    t.PutImageAttributes = Forward<&VConduit::PutImageAttributes>::Call;
    t.PutAlphaChannel = Forward<&VConduit::PutAlphaChannel>::Call;
    t.PutLayer = Forward<&VConduit::PutLayer>::Call;
    t.PutImage = Forward<&VConduit::PutImage>::Call;
    t.PutImageWithAlpha = Forward<&VConduit::PutImageWithAlpha>::Call;
    t.PutShape = Forward<&VConduit::PutShape>::Call;
    t.Reserved24 = Forward<&VConduit::Reserved24>::Call;
    t.PutSelection = Forward<&VConduit::PutSelection>::Call;
    t.PutThumbnail = Forward<&VConduit::PutThumbnail>::Call;
    t.Reserved47 = Forward<&VConduit::Reserved47>::Call;
    t.Reserved35 = Forward<&VConduit::Reserved35>::Call;
    t.Reserved40 = Forward<&VConduit::Reserved40>::Call;
    t.Reserved50 = Forward<&VConduit::Reserved50>::Call;
    t.Reserved43 = Forward<&VConduit::Reserved43>::Call;
    t.Reserved38 = Forward<&VConduit::Reserved38>::Call;
    t.Reserved48 = Forward<&VConduit::Reserved48>::Call;
    t.AcceptThumbnail = Forward<&VConduit::AcceptThumbnail>::Call;
    t.Reserved56 = Forward<&VConduit::Reserved56>::Call;
    t.Reserved57 = Forward<&VConduit::Reserved57>::Call;
    // An entry with no line here would stay null from the base's zero fill.
    t.Reserved58 = Forward<&VConduit::Reserved58>::Call;
}

VConduit::~VConduit() = default;
