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
    explicit CHeldRequest(std::shared_ptr<MsgIRspTxEventArgs> ArgsP) : m_ArgsP(std::move(ArgsP)) {}
    ~CHeldRequest() { m_ArgsP->Dispose(); }
    CHeldRequest(const CHeldRequest&) = delete;
    CHeldRequest& operator=(const CHeldRequest&) = delete;

    void Answer(int64_t Code) { m_ArgsP->Responder().Respond(Code); }

private:
    std::shared_ptr<MsgIRspTxEventArgs> m_ArgsP;
};

QmcliEvent Request(const char* NameP, const std::shared_ptr<MsgIRspTxEventArgs>& ArgsP)
{
    QmcliEvent E = QmcliEvent::Plain(NameP);
    auto HeldP = std::make_shared<CHeldRequest>(ArgsP);
    E.Answer = [HeldP](int64_t Code) { HeldP->Answer(Code); };
    return E;
}

// An event about one message: its key first.
QmcliEvent KeyRequest(const char* NameP, const std::shared_ptr<MsgIKeyEventArgs>& ArgsP)
{
    QmcliEvent E = Request(NameP, ArgsP);
    E.Data["messageKey"] = MsgKeyJson(ArgsP->MessageKey());
    E.Detail = MsgKeyText(ArgsP->MessageKey());
    return E;
}

void AddDetail(QmcliEvent& E, const std::string& Text)
{
    if (!Text.empty()) E.Detail += (E.Detail.empty() ? "" : " ") + Text;
}

template <typename ArgsT>
void OnKeyed(Event<MsgIClient, ArgsT>& Ev, const char* NameP, const QmcliEventPush& Push,
             std::function<void(QmcliEvent&, const ArgsT&)> Fill)
{
    Ev.Add([=](MsgIClient&, const std::shared_ptr<ArgsT>& A) {
        QmcliEvent E = KeyRequest(NameP, A);
        Fill(E, *A);
        Push(std::move(E));
    });
}

template <typename ArgsT>
void OnPlain(Event<MsgIClient, ArgsT>& Ev, const char* NameP, const QmcliEventPush& Push,
             std::function<void(QmcliEvent&, const ArgsT&)> Fill)
{
    Ev.Add([=](MsgIClient&, const std::shared_ptr<ArgsT>& A) {
        QmcliEvent E = Request(NameP, A);
        Fill(E, *A);
        Push(std::move(E));
    });
}

void Misc(QmcliEvent& E, const MsgIMiscDataEventArgs& A)
{
    E.Data["data"] = QmcliUnsigned32(A.Data());
    AddDetail(E, "data " + std::to_string(QmcliUnsigned32(A.Data())));
}

void Long(QmcliEvent& E, const MsgILongEventArgs& A)
{
    E.Data["payload"] = MsgPayloadJson(A.Payload());
    AddDetail(E, MsgPayloadText(E.Data["payload"]));
}

void Decoded(QmcliEvent& E, const MsgIDecodedLongEventArgs& A)
{
    E.Data["decoded"] = MsgDecodedJson(A.DecodedPayload());
    AddDetail(E, MsgDecodedText(E.Data["decoded"]));
}

void Canned(QmcliEvent& E, const MsgICannedEventArgs& A)
{
    const MsgICannedMsgInfo& C = A.MsgData();
    E.Data["canned"] = {{"address", QmcliUnsigned32(C.Addr())},
                        {"message", QmcliUnsigned32(C.Msg())},
                        {"addressText", C.AddrStr()},
                        {"text", C.MsgStr()}};
    AddDetail(E, "canned " + std::to_string(QmcliUnsigned32(C.Msg())) + " \"" + C.MsgStr() +
                     "\" (" + C.AddrStr() + ")");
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
    OnKeyed<MiscDataMsgEventArgs>(Client.MiscDataMsgEvent, "MiscDataMsgEvent", Push, Misc);
    OnKeyed<MiscDataRspEventArgs>(Client.MiscDataRspEvent, "MiscDataRspEvent", Push, Misc);
    OnKeyed<LongMsgEventArgs>(Client.LongMsgEvent, "LongMsgEvent", Push, Long);
    OnKeyed<LongRspEventArgs>(Client.LongRspEvent, "LongRspEvent", Push, Long);
    OnKeyed<DecodedLongMsgEventArgs>(Client.DecodedLongMsgEvent, "DecodedLongMsgEvent", Push,
                                     Decoded);
    OnKeyed<DecodedLongRspEventArgs>(Client.DecodedLongRspEvent, "DecodedLongRspEvent", Push,
                                     Decoded);
    OnKeyed<CanMsgEventArgs>(Client.CanMsgEvent, "CanMsgEvent", Push, Canned);
    OnKeyed<CanRspEventArgs>(Client.CanRspEvent, "CanRspEvent", Push, Canned);
    OnKeyed<MsgDeliveredEventArgs>(Client.MsgDeliveredEvent, "MsgDeliveredEvent", Push,
                                   [](QmcliEvent& E, const MsgDeliveredEventArgs& A) {
                                       E.Data["result"] = QmcliCodeJson(A.Result());
                                       AddDetail(E, QmcliCodeText(A.Result()));
                                   });
    OnKeyed<MsgXStatusEventArgs>(Client.MsgXStatusEvent, "MsgXStatusEvent", Push,
                                 [](QmcliEvent& E, const MsgXStatusEventArgs& A) {
                                     E.Data["status"] =
                                         QmcliEnumJson(CmiMsgXStatusNames, A.StatusCode());
                                     AddDetail(E, QmcliEnumText(E.Data["status"]));
                                 });
    OnKeyed<MCREventArgs>(
        Client.MCREvent, "MCREvent", Push, [](QmcliEvent& E, const MCREventArgs& A) {
            const uint32_t Mcr = QmcliUnsigned32(A.MsgData().MCR());
            E.Data["mcr"] = Mcr;
            E.Data["text"] = A.MsgData().MsgStr();
            AddDetail(E, "choice " + std::to_string(Mcr) + " \"" + A.MsgData().MsgStr() + "\"");
        });
    OnKeyed<GrpRspEventArgs>(
        Client.GroupRspEvent, "GroupRspEvent", Push, [](QmcliEvent& E, const GrpRspEventArgs& A) {
            const MsgIGrpRspInfo& R = A.MsgData();
            E.Data["member"] = {{"device", QmcliUnsigned32(R.DeviceId())},
                                {"readReceipt", QmcliUnsigned32(R.ReadRcpt())},
                                {"deliveryReceipt", QmcliUnsigned32(R.DeliveryRcpt())},
                                {"mcr", QmcliUnsigned32(R.MCR())},
                                {"text", R.MsgStr()}};
            AddDetail(E, "member " + std::to_string(QmcliUnsigned32(R.DeviceId())) + " \"" +
                             R.MsgStr() + "\"");
        });
    OnPlain<ServiceLevelEventArgs>(
        Client.ServiceLevelEvent, "ServiceLevelEvent", Push,
        [](QmcliEvent& E, const ServiceLevelEventArgs& A) {
            const MsgIServiceLevel& L = A.ServiceLevel();
            E.Data["serviceLevel"] = {{"device", QmcliUnsigned32(L.PAddr())},
                                      {"level", QmcliUnsigned32(L.ServiceLevel())},
                                      {"zone", QmcliUnsigned32(L.Zone())},
                                      {"spid", QmcliUnsigned32(L.Spid())},
                                      {"region", QmcliUnsigned32(L.Region())},
                                      {"state", QmcliUnsigned32(L.State())}};
            AddDetail(E, std::to_string(QmcliUnsigned32(L.PAddr())) + " level " +
                             std::to_string(QmcliUnsigned32(L.ServiceLevel())) + " zone " +
                             std::to_string(QmcliUnsigned32(L.Zone())));
        });
    OnPlain<AliasChngEventArgs>(Client.AliasChangedEvent, "AliasChangedEvent", Push,
                                [](QmcliEvent& E, const AliasChngEventArgs& A) {
                                    E.Data["device"] = QmcliUnsigned32(A.PAddr());
                                    AddDetail(E, std::to_string(QmcliUnsigned32(A.PAddr())));
                                });
    OnPlain<AddDataChngEventArgs>(Client.AddDataChngEvent, "AddDataChngEvent", Push,
                                  [](QmcliEvent& E, const AddDataChngEventArgs& A) {
                                      E.Data["device"] = QmcliUnsigned32(A.PAddr());
                                      E.Data["dataIndex"] = QmcliUnsigned32(A.DataIndex());
                                      AddDetail(
                                          E, std::to_string(QmcliUnsigned32(A.PAddr())) + " data " +
                                                 std::to_string(QmcliUnsigned32(A.DataIndex())));
                                  });
}
