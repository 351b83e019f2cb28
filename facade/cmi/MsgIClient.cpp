// MsgIClient: the messaging operations over the proxy with their argument checks, and the
// raising and answering of the fifteen events.
#include "Tavrin/MsgIClient.h"

#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/QuillmorException.h"
#include "facade/FacadeText.h"
#include "facade/cmi/CmiClientDotNetProxy.h"
#include "facade/cmi/MsgIClientEvent.h"
#include "facade/cmi/MsgIPool.h"

#include <new>

namespace Tavrin::QuillmorDotNet {

namespace {

// Carries messaging requests to the native proxy and native events back to handlers. A request
// takes the live proxy, narrows its arguments to the native widths and passes the result code to
// ThrowOnFailure, so outputs are read only after success. The three message sends share Submit,
// which has MessageOf build the head and pool the payload before the chosen operation is called.
// Events arrive through Deliver, which runs one of the macro-made raisers and turns an exception
// that leaves it into a response.
uint16_t RequireSif(int64_t sif)
{
    return static_cast<uint16_t>(
        RequireRange(sif, 0, 65535, "sif", "sif must be between 0 and 65,535 inclusive."));
}

// A message's head and a copy of its payload in the messaging pool, as the request sends them.
struct Message
{
    CmiMsgHead Head;
    // Keeps the pooled copy referenced for as long as the Message lives, which in Submit spans the
    // whole native call.
    TQmfRef<CTriOda> PayloadP;
};

// Both arguments are checked for null before anything is copied. Without an Info, the head stays
// as CmiMsgHead::Make built it.
Message MessageOf(const MsgIMsgHead* msgHead, const std::vector<uint8_t>* payload,
                  MsgIMsgType LastType)
{
    const MsgIMsgHead& Head = RequireArg(msgHead, "msgHead");
    const std::vector<uint8_t>& Payload = RequireArg(payload, "payload");
    Message M{CmiMsgHead::Make(static_cast<uint32_t>(Head.PAddr()), nullptr), nullptr};
    if (const std::optional<MsgIMsgInfo>& InfoP = Head.Info()) {
        // A type above LastType is not refused: it is replaced by the enum's zero value and the
        // message still goes out.
        const MsgIMsgType Type = InfoP->MsgType() <= LastType ? InfoP->MsgType() : MsgIMsgType{};
        M.Head.Info = {static_cast<uint32_t>(InfoP->DeliverBefore()),
                       static_cast<uint32_t>(InfoP->MsgTag()),
                       static_cast<uint8_t>(Type),
                       InfoP->Priority(),
                       static_cast<uint16_t>(InfoP->Flags()),
                       static_cast<uint16_t>(InfoP->SvcLevelAllowed()),
                       0};
    }
    try {
        // Get() hands the segment from a reference of the derived type to one of the base type.
        // The temporary still holds it while PayloadP is assigned.
        M.PayloadP = MsgIPoolCopy<CQmfSegOda>(Payload.data(), Payload.size()).Get();
    } catch (const std::bad_alloc&) {
        // Running out of memory leaves here as a facade exception with a result code, like a
        // failure of the request itself.
        throw GeneralException(int64_t{QmfRc::MemAllocFail});
    }
    return M;
}

MsgIMessageKey KeyOf(const CmiMessageKey& Key)
{
    return MsgIMessageKey(int64_t{Key.DeviceId}, int64_t{Key.Msn});
}

} // namespace

MsgIClient::MsgIClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
                       TransportType transport)
    : QuillmorInterfaceClient("Tavrin.QuillmorDotNet.MsgIClient", hostName, userId, password,
                              module, transport)
{
    // Called for its effect alone, as the result is dropped. It precedes CreateNative, so if it
    // throws, no proxy has been made yet.
    MsgIPool();
    // The first function makes the proxy and the second the event sink. The cast of ClientEventP
    // relies on the second making a MsgIClientEvent, so the two must change together.
    CreateNative(
        [](const QuillmorProxyArgs& A) -> QuillmorProxyLink* {
            return new CmiClientDotNetProxy(A.HostNameP, A.UserIdP, A.PasswordP,
                                            static_cast<MsgIClientEvent*>(A.ClientEventP),
                                            A.ConnEventP, A.Port);
        },
        [this]() -> QuillmorInterfaceEvent* { return new MsgIClientEvent(this); });
}

MsgIClient::~MsgIClient()
{
    // Runs while this class's own members still exist; they are already gone when a base
    // destructor starts.
    Dispose();
}

TLiveProxy<CmiClientDotNetProxy> MsgIClient::Live() const
{
    return LiveAs<CmiClientDotNetProxy>();
}

int64_t MsgIClient::GetNewCookie()
{
    const auto P = Live();
    uint32_t Cookie = 0;
    ThrowOnFailure(P->GetNewCookie(&Cookie));
    return int64_t{Cookie};
}

void MsgIClient::SetCookie(int64_t cookie)
{
    // A cookie from GetNewCookie lies between 0 and 4294967295, so narrowing it here gives the
    // same number back.
    ThrowOnFailure(Live()->SetCookie(static_cast<uint32_t>(cookie)));
}

// The live proxy is taken first, then the message is built, and the key is converted only once
// ThrowOnFailure has let the result pass. Send selects the native operation and LastType the
// highest message type it may carry.
MsgIMessageKey MsgIClient::Submit(MessageRequest Send, MsgIMsgType LastType,
                                  const MsgIMsgHead* msgHead, const std::vector<uint8_t>* payload)
{
    const auto P = Live();
    const Message M = MessageOf(msgHead, payload, LastType);
    CmiMessageKey Key{};
    // The explicit operator->() yields the plain pointer that ->* needs to apply a pointer to
    // member.
    ThrowOnFailure((P.operator->()->*Send)(M.Head, M.PayloadP, &Key));
    return KeyOf(Key);
}

MsgIMessageKey MsgIClient::QPMsg(const MsgIMsgHead* msgHead, const std::vector<uint8_t>* payload)
{
    // This send accepts types up to Fwd_Secure, whereas QIMsg and QGMsg stop at Fwd_Binary.
    return Submit(&CCmiClient::QPMsg, MsgIMsgType::Fwd_Secure, msgHead, payload);
}

MsgIMessageKey MsgIClient::QIMsg(const MsgIMsgHead* msgHead, const std::vector<uint8_t>* payload)
{
    return Submit(&CCmiClient::QIMsg, MsgIMsgType::Fwd_Binary, msgHead, payload);
}

MsgIMessageKey MsgIClient::QGMsg(const MsgIMsgHead* msgHead, const std::vector<uint8_t>* payload)
{
    return Submit(&CCmiClient::QGMsg, MsgIMsgType::Fwd_Binary, msgHead, payload);
}

MsgILocation MsgIClient::WRU(int64_t PAddr)
{
    const auto P = Live();
    CmiLocation L{};
    ThrowOnFailure(P->WRU(static_cast<uint32_t>(PAddr), &L));
    return MsgILocation(L.Latitude, L.Longitude, L.Elevation, int64_t{L.LocationError},
                        int64_t{L.ElevationError});
}

void MsgIClient::FullBind(int64_t sif)
{
    // Takes the proxy before RequireSif runs. A sif of 65535 is passed on; 65536 raises without a
    // native call.
    const auto P = Live();
    ThrowOnFailure(P->FullBind(RequireSif(sif)));
}

void MsgIClient::PartialBind(int64_t sif)
{
    const auto P = Live();
    ThrowOnFailure(P->PartialBind(RequireSif(sif)));
}

void MsgIClient::ServerDecode(int64_t sif)
{
    const auto P = Live();
    ThrowOnFailure(P->ServerDecode(RequireSif(sif)));
}

void MsgIClient::SetCmiAppId(int64_t appId)
{
    const auto P = Live();
    // The bound is the largest signed 32-bit value, although the proxy takes an unsigned one:
    // 2147483648 is refused here.
    RequireRange(appId, 0, 2147483647, "appId",
                 "appId must be between 0 and 2,147,483,647 inclusive.");
    ThrowOnFailure(P->SetCmiAppID(static_cast<uint32_t>(appId)));
}

void MsgIClient::EnableServiceLevel(bool enable)
{
    ThrowOnFailure(Live()->EnableServiceLevel(enable));
}

void MsgIClient::SubscribeDevChanges(int64_t SubscriptionMask)
{
    const auto P = Live();
    // Leaves bits 0 to 30 usable in the mask, since a value with bit 31 set is already 2147483648.
    RequireRange(SubscriptionMask, 0, 2147483647, "SubscriptionMask",
                 "SubscriptionMask must be between 0 and 2,147,483,647 inclusive.");
    ThrowOnFailure(P->SubscribeDevChanges(static_cast<uint32_t>(SubscriptionMask)));
}

std::unique_ptr<MsgIAliasInfo> MsgIClient::GetAliasInfo(const MsgIAlias* IAlias)
{
    const auto P = Live();
    CmiAlias Alias;
    Alias.Set(RequireArg(IAlias, "IAlias").Data().c_str());
    TQmfRef<CmiAliasData> DataP;
    ThrowOnFailure(P->GetAliasInfo(Alias, &DataP));
    // The wrapper is built while DataP still refers to the native object. If the call succeeded
    // but left DataP null, the wrapper's constructor raises for "AliasData".
    return std::make_unique<MsgIAliasInfo>(DataP.Get());
}

MsgIAlias MsgIClient::GetDeviceAlias(int64_t PAddr)
{
    const auto P = Live();
    CmiAlias Alias{};
    ThrowOnFailure(P->GetDeviceAlias(static_cast<uint32_t>(PAddr), &Alias));
    return MsgIAlias(std::string(Alias.View()));
}

// Raise names the raiser for this kind of arguments. The arguments are shared so that a handler
// can keep them and answer after this call has returned.
template <typename ArgsT>
void MsgIClient::Deliver(void (MsgIClient::*Raise)(MsgIClient&, const std::shared_ptr<ArgsT>&),
                         const std::shared_ptr<ArgsT>& ArgsP)
{
    // Unanswered, the responder answers TransactionNotSupported when the last reference to the
    // arguments goes: here, or later when a handler kept them.
    try {
        (this->*Raise)(*this, ArgsP);
    } catch (const QuillmorException& E) {
        // A facade exception supplies its own code as the answer; anything else thrown is answered
        // InternalError below.
        ArgsP->Responder().Respond(E.FailCode());
    } catch (...) {
        ArgsP->Responder().Respond(TriRc::InternalError);
    }
}

// For event member E, argument type A and method O, defines the raiser O and instantiates Deliver
// for A. The instantiation is needed because the template's body is in this source file while the
// sink calls it from another.
#define MSGI_EVENT_RAISER(E, A, O)                                                                 \
    void MsgIClient::O(MsgIClient& sender, const std::shared_ptr<A>& args)                         \
    {                                                                                              \
        E.Raise(sender, args);                                                                     \
    }                                                                                              \
    template void MsgIClient::Deliver(                                                             \
        void (MsgIClient::*)(MsgIClient&, const std::shared_ptr<A>&), const std::shared_ptr<A>&);
// An entry in the list yields both the raiser and its Deliver. Entries need distinct argument
// types, since the language allows an explicit instantiation only once.
MSGI_CLIENT_EVENTS(MSGI_EVENT_RAISER)
#undef MSGI_EVENT_RAISER

} // namespace Tavrin::QuillmorDotNet
