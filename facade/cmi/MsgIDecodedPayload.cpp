// MsgIDecodedPayload over one native interface message.
#include "Tavrin/MsgIDecodedPayload.h"

#include "Qmf/CQmfInterfaceMsg.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "facade/FacadeText.h"
#include "facade/cmi/MsgIPool.h"

#include <new>

namespace Tavrin::QuillmorDotNet {

namespace {

// Wraps one native interface message and exposes its fields as facade types. Construction either
// makes a message in the messaging pool, empty or over a copy of the given bytes, or takes an
// existing one from the event sink. Accessors then reach it through Live(), which needs the
// wrapper not to have been disposed. Setters whose native call reports a result pass it to
// ThrowIfRefused, while getters copy the data out before they let go of the message.
constexpr const char* FullName = "Tavrin.QuillmorDotNet.MsgIDecodedPayload";

// Zero means accepted. Any other native result becomes a GeneralException carrying that number.
void ThrowIfRefused(uint32_t Result)
{
    if (Result != 0) throw GeneralException(int64_t{Result});
}

// Positions outside 32 bits name nothing: the native message refuses this one.
uint32_t Position(int64_t pos)
{
    // An index such as -1 is thus turned into one fixed value and still passed on, so the native
    // call decides the outcome.
    return Unsigned32(pos).value_or(QmfNoDefaultReceiver);
}

std::vector<uint8_t> Bytes(const uint8_t* DataP, uint32_t Len)
{
    // Copies, so the result stays valid after the message changes or goes. A null pointer counts
    // as no bytes, whatever the length.
    return DataP ? std::vector<uint8_t>(DataP, DataP + Len) : std::vector<uint8_t>();
}

std::optional<std::string> TextOrNone(const char* TextP)
{
    // Keeps missing text apart from empty text: a null pointer gives no value, "" gives an empty
    // string.
    return TextP ? std::optional<std::string>(TextP) : std::nullopt;
}

// A new message of the messaging pool: empty, or over a copy of Payload.
CQmfInterfaceMsg* NewMessage(const std::vector<uint8_t>* Payload)
{
    // The try spans the pool, the payload copy and the message, so running out of memory in any of
    // them raises the same exception.
    try {
        CQmfPool* PoolP = MsgIPool();
        if (!Payload) return new (PoolP) CQmfInterfaceMsg(PoolP);
        // OdaP keeps the copied bytes referenced until the message has been constructed over them.
        TQmfRef<CQmfAdjSegOda> OdaP = MsgIPoolCopy<CQmfAdjSegOda>(Payload->data(), Payload->size());
        return new (PoolP) CQmfInterfaceMsg(PoolP, OdaP, false);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryException("Internal buffer could not be created.");
    }
}

} // namespace

// The null asks NewMessage for an empty message.
MsgIDecodedPayload::MsgIDecodedPayload() : m_MsgP(NewMessage(nullptr)) {}

// RequireArg raises on a null Payload first, so a caller's null cannot fall into NewMessage's
// empty-message case.
MsgIDecodedPayload::MsgIDecodedPayload(const std::vector<uint8_t>* Payload)
    : m_MsgP(NewMessage(&RequireArg(Payload, "Payload")))
{
}

// Takes over an already built message, as the event sink does for decoded notifications, and
// allocates nothing.
MsgIDecodedPayload::MsgIDecodedPayload(CQmfInterfaceMsg* MsgP) : m_MsgP(MsgP) {}

MsgIDecodedPayload::~MsgIDecodedPayload()
{
    // Also runs after an explicit Dispose, so Dispose has to accept being called twice.
    Dispose();
}

void MsgIDecodedPayload::Dispose()
{
    m_MsgP.Dispose();
}

// Accessors making more than one native call, or checking arguments first, keep the returned use
// in a local so that it lasts through all of them.
DisposableRef<CQmfInterfaceMsg>::Use MsgIDecodedPayload::Live()
{
    return m_MsgP.Live(FullName);
}

std::vector<uint8_t> MsgIDecodedPayload::Contents()
{
    const auto M = Live();
    // Pointer and length are read under the same use, and the bytes are copied before that use
    // ends.
    return Bytes(M->GetContents(), M->GetContentLen());
}

void MsgIDecodedPayload::SetContents(const std::vector<uint8_t>* Payload)
{
    const auto M = Live();
    const std::vector<uint8_t>& Data = RequireArg(Payload, "Payload");
    // Without this check a size of 4294967296 would narrow to 0 and be taken as empty contents.
    if (Data.size() > UINT32_MAX) ThrowIfRefused(QmfRc::UnexpectedError);
    ThrowIfRefused(M->SetContents(Data.data(), static_cast<uint32_t>(Data.size())));
}

int64_t MsgIDecodedPayload::ContentLen()
{
    return int64_t{Live()->GetContentLen()};
}

void MsgIDecodedPayload::ClearContents()
{
    Live()->ClearContents();
}

MsgIEncodingType MsgIDecodedPayload::ContentType()
{
    return static_cast<MsgIEncodingType>(Live()->GetContentType());
}

void MsgIDecodedPayload::SetContentType(MsgIEncodingType value)
{
    Live()->SetContentType(static_cast<uint32_t>(value));
}

std::string MsgIDecodedPayload::Subject()
{
    // The returned string is complete before the temporary use is released at the end of the
    // statement.
    return Live()->GetSubject();
}

void MsgIDecodedPayload::SetSubject(StringArg Subject)
{
    const auto M = Live();
    // RequireText checks the argument before the message is touched; the native result is checked
    // afterwards.
    ThrowIfRefused(M->SetSubject(RequireText(Subject, "Subject")));
}

std::vector<uint8_t> MsgIDecodedPayload::ProgramStr()
{
    const auto M = Live();
    return Bytes(M->GetProgramStr(), M->GetProgramLen());
}

void MsgIDecodedPayload::SetProgramStr(const std::vector<uint8_t>* Prog)
{
    const auto M = Live();
    // This local hides the helper function Bytes for the rest of the body.
    const std::vector<uint8_t>& Bytes = RequireArg(Prog, "Prog");
    // The same size bound as for the contents, for the same narrowing.
    if (Bytes.size() > UINT32_MAX) ThrowIfRefused(QmfRc::UnexpectedError);
    ThrowIfRefused(M->SetProgramStr(Bytes.data(), static_cast<uint32_t>(Bytes.size())));
}

int64_t MsgIDecodedPayload::ProgramLen()
{
    return int64_t{Live()->GetProgramLen()};
}

// Sets text and type in one native call; they are read back separately through SenderStr and
// SenderType.
void MsgIDecodedPayload::Sender(StringArg Sender, MsgIAddressType type)
{
    const auto M = Live();
    ThrowIfRefused(M->SetSender(RequireText(Sender, "Sender"), static_cast<uint32_t>(type)));
}

std::string MsgIDecodedPayload::SenderStr()
{
    return Live()->GetSenderStr();
}

MsgIAddressType MsgIDecodedPayload::SenderType()
{
    return static_cast<MsgIAddressType>(Live()->GetSenderType());
}

void MsgIDecodedPayload::AddReceiver(StringArg Receiver, MsgIAddressType type)
{
    const auto M = Live();
    ThrowIfRefused(M->AddReceiver(RequireText(Receiver, "Receiver"), static_cast<uint32_t>(type)));
}

void MsgIDecodedPayload::UpdateReceiver(StringArg Receiver, MsgIAddressType type, int64_t pos)
{
    const auto M = Live();
    // Text that RequireText rejects is reported before a bad position, because the position is
    // judged only by the native call.
    ThrowIfRefused(M->UpdateReceiver(RequireText(Receiver, "Receiver"), static_cast<uint32_t>(type),
                                     Position(pos)));
}

int64_t MsgIDecodedPayload::ReceiverCnt()
{
    return int64_t{Live()->GetReceiverCnt()};
}

int64_t MsgIDecodedPayload::DefaultReceiver()
{
    return int64_t{Live()->GetDefaultReceiver()};
}

void MsgIDecodedPayload::SetDefaultReceiver(int64_t pos)
{
    Live()->SetDefaultReceiver(Position(pos));
}

// No value comes back in two cases: the index does not fit 32 bits, so the message is not asked,
// or the message returns null for it.
std::optional<std::string> MsgIDecodedPayload::ReceiverStr(int64_t i)
{
    const auto M = Live();
    const std::optional<uint32_t> Index = Unsigned32(i);
    return Index ? TextOrNone(M->GetReceiverStr(*Index)) : std::nullopt;
}

MsgIAddressType MsgIDecodedPayload::ReceiverType(int64_t i)
{
    const auto M = Live();
    const std::optional<uint32_t> Index = Unsigned32(i);
    // An index outside 32 bits reads as Unknown without a native call; otherwise the native number
    // is cast unchanged.
    return static_cast<MsgIAddressType>(Index ? M->GetReceiverType(*Index)
                                              : uint32_t(MsgIAddressType::Unknown));
}

void MsgIDecodedPayload::AddMcr(StringArg Mcr)
{
    const auto M = Live();
    ThrowIfRefused(M->AddMcr(RequireText(Mcr, "Mcr")));
}

void MsgIDecodedPayload::UpdateMcr(StringArg Mcr, int64_t pos)
{
    const auto M = Live();
    // Position is shared with the receivers, so an index outside 32 bits is handed over as the
    // same fixed value.
    ThrowIfRefused(M->UpdateMcr(RequireText(Mcr, "Mcr"), Position(pos)));
}

int64_t MsgIDecodedPayload::McrCnt()
{
    return int64_t{Live()->GetMcrCnt()};
}

std::optional<std::string> MsgIDecodedPayload::McrStr(int64_t i)
{
    const auto M = Live();
    const std::optional<uint32_t> Index = Unsigned32(i);
    // Follows ReceiverStr: an index outside 32 bits and a null native text both give no value.
    return Index ? TextOrNone(M->GetMcrStr(*Index)) : std::nullopt;
}

MsgIMsgFlag MsgIDecodedPayload::Flags()
{
    return static_cast<MsgIMsgFlag>(Live()->GetFlags());
}

void MsgIDecodedPayload::SetFlags(MsgIMsgFlag value)
{
    Live()->SetFlags(static_cast<uint32_t>(value));
}

int64_t MsgIDecodedPayload::DeliverBefore()
{
    return int64_t{Live()->GetDeliverBefore()};
}

void MsgIDecodedPayload::SetDeliverBefore(int64_t value)
{
    const auto M = Live();
    // The error names "Timestamp", not the parameter. Both 0 and 4294967295 are accepted.
    M->SetDeliverBefore(static_cast<uint32_t>(RequireRange(
        value, 0, UINT32_MAX, "Timestamp", "Timestamp must be between 0 and 4294967295.")));
}

uint8_t MsgIDecodedPayload::Priority()
{
    return Live()->GetPriority();
}

void MsgIDecodedPayload::SetPriority(uint8_t value)
{
    Live()->SetPriority(value);
}

MsgIServiceLevelFlag MsgIDecodedPayload::SvcLevelAllowed()
{
    return static_cast<MsgIServiceLevelFlag>(Live()->GetSvcLevelAllowed());
}

void MsgIDecodedPayload::SetSvcLevelAllowed(MsgIServiceLevelFlag value)
{
    // The native field is 16 bits wide, so only the low 16 bits of the flags are stored.
    Live()->SetSvcLevelAllowed(static_cast<uint16_t>(value));
}

void MsgIDecodedPayload::Cleanup()
{
    // Acts on the message only. The wrapper keeps its reference, so unlike after Dispose, the
    // accessors can still be used.
    Live()->Cleanup();
}

} // namespace Tavrin::QuillmorDotNet
