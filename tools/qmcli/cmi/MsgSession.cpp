// The messaging client of the qmcli commands, and its events as text and JSON.
#include "qmcli/cmi/MsgSession.h"

#include "qmcli/ValueForms.h"
#include "qmcli/cmi/MsgValueForms.h"

using namespace Tavrin::QuillmorDotNet;

namespace {

// Holds the arguments of a request until it is answered; dropped unanswered, the request is
// left unanswered, so that the server keeps it (under the session's cookie) for a later one.
class CHeldRequest
{
public:
    // Shares ownership of the arguments, so they stay alive after the client's raise has returned.
    explicit CHeldRequest(std::shared_ptr<MsgIRspTxEventArgs> ArgsP) : m_ArgsP(std::move(ArgsP)) {}
    // Runs whether or not an answer was given; Answer itself only responds and leaves the disposal
    // to this destructor.
    ~CHeldRequest() { m_ArgsP->Dispose(); }
    CHeldRequest(const CHeldRequest&) = delete;
    CHeldRequest& operator=(const CHeldRequest&) = delete;

    void Answer(int64_t Code) { m_ArgsP->Responder().Respond(Code); }

private:
    std::shared_ptr<MsgIRspTxEventArgs> m_ArgsP;
};

// Makes an event whose Answer closure owns the held request. The holder sits behind a shared
// pointer because it cannot be copied while the closure can: copies of the event share one
// request, and the last of them to go disposes of it.
QmcliEvent Request(const char* NameP, const std::shared_ptr<MsgIRspTxEventArgs>& ArgsP)
{
    QmcliEvent E = QmcliEvent::Plain(NameP);
    auto HeldP = std::make_shared<CHeldRequest>(ArgsP);
    E.Answer = [HeldP](int64_t Code) { HeldP->Answer(Code); };
    return E;
}

void AddDetail(QmcliEvent& E, const std::string& Text)
{
    if (!Text.empty()) E.Detail += (E.Detail.empty() ? "" : " ") + Text;
}

// What each event's arguments carry, by their class (numbers under names that the JSON schema
// leaves free: a service level's state is no enumeration); the key of an event about one message
// comes first.
void Fill(QmcliEvent& E, const MsgIKeyEventArgs& A)
{
    E.Data["messageKey"] = MsgKeyJson(A.MessageKey());
    // Assigns instead of appending, so this overload has to run before any AddDetail; the
    // overloads for derived classes call it first for that reason.
    E.Detail = MsgKeyText(A.MessageKey());
}

void Fill(QmcliEvent& E, const MsgIMiscDataEventArgs& A)
{
    // The cast selects the overload for the base class. Without it the call would resolve to this
    // same function and recurse without end.
    Fill(E, static_cast<const MsgIKeyEventArgs&>(A));
    E.Data["data"] = QmcliUnsigned32(A.Data());
    AddDetail(E, "data " + std::to_string(QmcliUnsigned32(A.Data())));
}

void Fill(QmcliEvent& E, const MsgILongEventArgs& A)
{
    Fill(E, static_cast<const MsgIKeyEventArgs&>(A));
    E.Data["payload"] = MsgPayloadJson(A.Payload());
    // The text is made from the JSON stored just above, so the payload is examined once and the
    // two forms agree.
    AddDetail(E, MsgPayloadText(E.Data["payload"]));
}

void Fill(QmcliEvent& E, const MsgIDecodedLongEventArgs& A)
{
    Fill(E, static_cast<const MsgIKeyEventArgs&>(A));
    E.Data["decoded"] = MsgDecodedJson(A.DecodedPayload());
    AddDetail(E, MsgDecodedText(E.Data["decoded"]));
}

void Fill(QmcliEvent& E, const MsgICannedEventArgs& A)
{
    Fill(E, static_cast<const MsgIKeyEventArgs&>(A));
    const MsgICannedMsgInfo& C = A.MsgData();
    E.Data["canned"] = {{"address", QmcliUnsigned32(C.Addr())},
                        {"message", QmcliUnsigned32(C.Msg())},
                        {"addressText", C.AddrStr()},
                        {"text", C.MsgStr()}};
    // Message 3 with text "On my way" and address text "dispatch" reads: canned 3 "On my way"
    // (dispatch).
    AddDetail(E, "canned " + std::to_string(QmcliUnsigned32(C.Msg())) + " \"" + C.MsgStr() +
                     "\" (" + C.AddrStr() + ")");
}

void Fill(QmcliEvent& E, const MsgDeliveredEventArgs& A)
{
    Fill(E, static_cast<const MsgIKeyEventArgs&>(A));
    E.Data["result"] = QmcliCodeJson(A.Result());
    AddDetail(E, QmcliCodeText(A.Result()));
}

void Fill(QmcliEvent& E, const MsgXStatusEventArgs& A)
{
    Fill(E, static_cast<const MsgIKeyEventArgs&>(A));
    E.Data["status"] = QmcliEnumJson(CmiMsgXStatusNames, A.StatusCode());
    AddDetail(E, QmcliEnumText(E.Data["status"]));
}

void Fill(QmcliEvent& E, const MCREventArgs& A)
{
    Fill(E, static_cast<const MsgIKeyEventArgs&>(A));
    const uint32_t Mcr = QmcliUnsigned32(A.MsgData().MCR());
    E.Data["mcr"] = Mcr;
    E.Data["text"] = A.MsgData().MsgStr();
    // Choice 2 with text "Yes" follows the key as: choice 2 "Yes".
    AddDetail(E, "choice " + std::to_string(Mcr) + " \"" + A.MsgData().MsgStr() + "\"");
}

void Fill(QmcliEvent& E, const GrpRspEventArgs& A)
{
    Fill(E, static_cast<const MsgIKeyEventArgs&>(A));
    const MsgIGrpRspInfo& R = A.MsgData();
    E.Data["member"] = {{"device", QmcliUnsigned32(R.DeviceId())},
                        {"readReceipt", QmcliUnsigned32(R.ReadRcpt())},
                        {"deliveryReceipt", QmcliUnsigned32(R.DeliveryRcpt())},
                        {"mcr", QmcliUnsigned32(R.MCR())},
                        {"text", R.MsgStr()}};
    // The line shows the member's device and text only; the receipts and the mcr value are in the
    // JSON form alone.
    AddDetail(E, "member " + std::to_string(QmcliUnsigned32(R.DeviceId())) + " \"" + R.MsgStr() +
                     "\"");
}

// These arguments are not filled through the key overload, so the event has no messageKey and its
// detail begins with the device. The text gives device, level and zone; spid, region and state
// appear only in the JSON.
void Fill(QmcliEvent& E, const ServiceLevelEventArgs& A)
{
    const MsgIServiceLevel& L = A.ServiceLevel();
    E.Data["serviceLevel"] = {{"device", QmcliUnsigned32(L.PAddr())},
                              {"serviceLevel", QmcliUnsigned32(L.ServiceLevel())},
                              {"zone", QmcliUnsigned32(L.Zone())},
                              {"spid", QmcliUnsigned32(L.Spid())},
                              {"region", QmcliUnsigned32(L.Region())},
                              {"deviceState", QmcliUnsigned32(L.State())}};
    AddDetail(E, std::to_string(QmcliUnsigned32(L.PAddr())) + " level " +
                     std::to_string(QmcliUnsigned32(L.ServiceLevel())) + " zone " +
                     std::to_string(QmcliUnsigned32(L.Zone())));
}

void Fill(QmcliEvent& E, const AliasChngEventArgs& A)
{
    E.Data["device"] = QmcliUnsigned32(A.PAddr());
    AddDetail(E, std::to_string(QmcliUnsigned32(A.PAddr())));
}

void Fill(QmcliEvent& E, const AddDataChngEventArgs& A)
{
    E.Data["device"] = QmcliUnsigned32(A.PAddr());
    E.Data["dataIndex"] = QmcliUnsigned32(A.DataIndex());
    AddDetail(E, std::to_string(QmcliUnsigned32(A.PAddr())) + " data " +
                     std::to_string(QmcliUnsigned32(A.DataIndex())));
}

// Queues every raise of Ev as the event NameP, its request held for the answer.
template <typename ArgsT>
void Queue(Event<MsgIClient, ArgsT>& Ev, const char* NameP, const QmcliEventPush& Push)
{
    // Capturing by value copies Push, although it came in as a reference, so the handler stays
    // usable after Queue returns. NameP is copied as a pointer only and must point to text that
    // lasts, as a string literal does.
    Ev.Add([=](MsgIClient&, const std::shared_ptr<ArgsT>& A) {
        QmcliEvent E = Request(NameP, A);
        // The overload is chosen at compile time from ArgsT. A class derived from MsgIKeyEventArgs
        // without an overload of its own would compile and report only its key.
        Fill(E, *A);
        // Comes last, since the event is moved away and must be complete by then.
        Push(std::move(E));
    });
}

} // namespace

std::unique_ptr<MsgIClient> MsgInterface::MakeClient(const std::string& Host,
                                                     const std::string& User, const char* PasswordP,
                                                     ModuleType Module, TransportType Transport)
{
    return std::make_unique<MsgIClient>(Host, User, PasswordP, Module, Transport);
}

void MsgInterface::QueueEvents(MsgIClient& Client, const QmcliEventPush& Push)
{
// Each entry of MSGI_CLIENT_EVENTS becomes one Queue call, with the member's own name, turned into
// a string, as the event name. Names and handlers thus come from one list; the third macro
// argument is not needed here.
#define QM_MSG_QUEUE_EVENT(E, A, O) Queue<A>(Client.E, #E, Push);
    MSGI_CLIENT_EVENTS(QM_MSG_QUEUE_EVENT)
#undef QM_MSG_QUEUE_EVENT
}
