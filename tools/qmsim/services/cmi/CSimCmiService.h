// CSimCmiService: the messaging interface of the simulated infrastructure, one per simulator,
// shared by every port. What it keeps lives in the data directory, under cmi/ (owner only):
//
//   cmi/devices.cfg   the device table (see CSimCmiDeviceFile), made on first start with an
//                     example population; addresses it does not have are looked up among the
//                     provisioned devices and groups (CSimCmiProvisioned);
//   cmi/schedule.cfg  what goes back for each message, and when (see CSimCmiSchedule), made on
//                     first start with the defaults;
//   cmi/queues/       one queue per address with the messages taken and the reports still to
//                     come (see CSimCmiQueues), written within FlushMs of a change and at stop;
//   cmi/cookies.cfg   the cookies given out.
//
// Where the interface leaves the server's behaviour open, this service does the following.
//
// Messages
// - QPMsg takes a message for a device, QIMsg for an interface service, QGMsg for a group of the
//   device table; an address that is not one of the kind asked for is NoSuchDevice, a device
//   that is not enabled DeviceNotEnabled, an address with CSimCmiQueues::MaxMessages messages
//   queued DeviceQueueFull, a payload over 32768 bytes DecodeError. A message may come without
//   a payload (a tone). Its type, priority, tag and service levels allowed are kept, not
//   checked.
// - Its key is the address and the address's next message sequence number (from 1, counted on
//   across restarts; every address counts its own).
// - What comes back is the schedule's, each report after its delay: the delivery report of
//   every message (delivered, or failed: then nothing else follows); for a message to a two-way
//   device, the device's answers: a read receipt when the message asks for one (flag
//   NotifyUponRead, 0x2), a status report, a multiple-choice answer when the message has the
//   flag MultipleChoice (0x8) and the device answers (its mcr texts, in turn by the message's
//   sequence number: the first for 1, the second for 2, ...), a long response (its reply) and a
//   canned response (its canned messages in turn; address 1, its first canned address, when it
//   has one); for a group message, each member's group response (delivered; read and chosen as
//   for a device when the member is two-way; its text the choice or its reply). A device's
//   answers come no earlier than its delivery report. A message whose deliver-before time
//   (seconds since 1970; 0: none) has passed when its delivery report is due is reported
//   OTADeadlineReached, with no answers.
// - Service-level changes, alias changes and device-data changes (index 0 unless the schedule
//   gives one) about the device of a message go to a session that enabled service levels, or
//   subscribed to the changes (mask bit 0x1 alias changes, 0x2 device data; other bits are
//   kept and unused); other sessions skip them.
// - A long response or message goes decoded, as an interface message from the device (sender
//   its first alias, of address type Pager; plain-text contents), to a session that asked for
//   the device's SIF to be decoded.
//
// Sessions and cookies
// - A message's reports go to the mailbox of the session that sent it. GetNewCookie gives a
//   random cookie, never 0 nor given before (NoCookie once MaxCookies were given); the session's
//   mailbox takes it. SetCookie of 0 is NoCookie, of one not given out InvalidCookie; otherwise
//   the session's mailbox takes the cookie and what waits under it: the reports of a session
//   that ended with it, or of another session that holds it now (that session keeps a mailbox
//   of its own, without cookie). Cookies and the messages' cookies are kept across restarts.
// - A session without cookie takes its messages' reports with it when it ends; with a cookie
//   they wait under it for the next session that presents it, also after a restart (where
//   reports still to come start their delays again). Reports a session ended without answering
//   go back under its cookie and may reach the client again.
// - While a session's connection is broken, reports that come due wait and go out once it
//   resumed; those sent before the break are the transport's to send again: nothing is lost or
//   sent twice. A session has at most CSimCmiMailboxes::Window reports unanswered; an answer
//   with any code settles a report; one not answered in time is not sent again.
// - SetCmiAppID takes 0 to 0x7FFFFFFF (InvalidAppID above); an inject command may name the
//   sessions of an application id. EnableServiceLevel and SubscribeDevChanges hold for the
//   session.
// - FullBind takes a SIF for the session alone, PartialBind shares it among the sessions that
//   bind it partially; a bind that another session's bind excludes is SifAlreadyBound; binding
//   again as the session has it succeeds (a full bind includes a partial one; the only partial
//   binder may make its bind full). ServerDecode needs the SIF bound by the session
//   (UnBoundSif). A SIF above 0xFFFF is UnBoundSif. Binds end with their session.
//
// Lookups
// - WRU answers a device's location: NoSuchDevice for an address that is no device,
//   DeviceNotEnabled, DeviceNotRegistered for a device without a location.
// - GetDeviceAlias answers an address's first alias (empty when it has none); NoSuchDevice for
//   an unknown address.
// - GetAliasInfo finds an alias without regard to case (NoSuchDevice otherwise): the alias type
//   is 1 for a device, 2 for an interface service, 3 for a group (SimCmiEntryKind); address and
//   flags are the entry's; the records are the device or service itself, or a group's members
//   (address, first and last name, flags), the message-device count their number; the custom
//   multiple-choice texts a device's mcr texts.
//
// Requests that the server sends, sent by a client, are TransactionNotSupported; identifiers
// without a row UnrecognizedPdu; a request whose PDU could not be allocated, or whose data was
// dropped, MemAllocFail. Never answered: UnSetAppID (no request needs an application id),
// UnknownMessageID, MessageBumped, EncryptionFailed, DecryptionFailed, ForwardMessageQueued.
// The reserved bytes of the records it sends, and the bytes of a forward record past its
// address type, are 0.
//
// Control: the command "inject" of the control socket sends one request of any kind at once
// (see CSimCmiServiceControl.cpp):
//
//     node cmi[1] { string command="inject"; string kind="longmsg"; u32 device=1001;
//                   string text="Running late"; }
//
// with u32 device, u32 msn (the queued message a report or answer is about), and to choose the
// sessions u32 session (the number of qmsim's connection lines) or u32 appid; then the kind's
// values. Without a choice, reports and answers go to the mailbox of the message's session,
// a device's own messages to the session that bound its SIF fully, else to the partial binders
// in turn, changes to every session that asked for them.
#pragma once

#include "Interface/CCmiRspTx.h"
#include "Interface/CmiPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "qmsim/CSimService.h"
#include "qmsim/CSimTraffic.h"
#include "qmsim/services/cmi/CSimCmiDevices.h"
#include "qmsim/services/cmi/CSimCmiMailboxes.h"
#include "qmsim/services/cmi/CSimCmiQueues.h"
#include "qmsim/services/cmi/CSimCmiSchedule.h"
#include "qmsim/services/cmi/SimCmiRequests.h"
#include "serverkit/KitLater.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CSimCfgNode;

class CSimCmiService : public CSimServiceState, private CSimCmiMailboxes::COwner
{
public:
    static constexpr const char* DirNameP = "cmi";
    static constexpr const char* CookiesFileNameP = "cookies.cfg";
    static constexpr size_t MaxCookies = 10000;
    // How soon a change is written.
    static constexpr uint32_t FlushMs = 100;

    // Throws std::runtime_error when the data directory or its files cannot be used.
    explicit CSimCmiService(const SimServiceContext& Context);
    // Writes what changed.
    ~CSimCmiService() override;

    bool Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder) override;
    void Resumed(CKitSession& Session) override;
    void Ended(CKitSession& Session) override;
    std::string Control(CQmfCfgNode& Command) override;

private:
    using Clock = std::chrono::steady_clock;
    using Item = CSimCmiMailboxes::Item;

    // What a session asked for.
    struct SessionInfo
    {
        std::optional<uint32_t> AppID;
        bool ServiceLevel = false;
        uint32_t Changes = 0;
        std::set<uint16_t> Decoded;
    };
    struct SifBind
    {
        CKitSession* FullP = nullptr;
        std::vector<CKitSession*> Partial;
        // The partial binder that gets the next device message.
        size_t Next = 0;
    };

    friend struct ::IfDispatchAccess;

    // Each request of the table by its class (CSimCmiServiceRequests.cpp).
    void Receive(CCmiPdu_ReqPMsg& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqIMsg& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqGMsg& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqWru& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqFullBind& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqPartialBind& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqSvrDecode& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqDeviceAlias& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqAliasInfo& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqNewCookie& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqSetCookie& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqSetAppID& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_ReqEnableSL& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CCmiPdu_SubScribeDevChanges& Req, CKitSession& Session, CTriRspTx& Rsp);
    // A message for Target: 0 with its key answered, or the refusal (not answered).
    uint32_t Take(const CTriPdu& Req, const CmiMsgHead& Head, SimCmiEntryKind Target,
                  CKitSession& Session, CTriRspTx& Rsp);
    // Fills in the event's message, queue length, session and time and tells the simulator's
    // listeners.
    void Tell(SimTrafficEvent& Event, const CmiMessageKey& Key, SimCmiEntryKind Target,
              CKitSession* SessionP);
    uint32_t Bind(CKitSession& Session, uint32_t Sif, bool Full);
    // The session's mailbox takes Cookie; the messages follow their mailboxes.
    void TakeCookie(CKitSession& Session, uint32_t Cookie);
    // The alias information of an entry; null when the pool refuses.
    TQmfRef<CmiAliasData> AliasInfo(const SimCmiEntry& Entry);
    SessionInfo& Info(CKitSession& Session) { return m_Sessions[&Session]; }
    // The responder of kind RspT answers Req with Args; nothing is sent when it cannot be made.
    template <typename RspT, typename... Args>
    void Respond(const CTriPdu& Req, CTriRspTx& Rsp, const Args&... A);

    // Reports (CSimCmiServiceReports.cpp): the schedule of a new message and of those read at
    // start, the timer, and what the mailboxes ask.
    void Plan(SimCmiMessage& Message, const SimCmiEntry& Entry);
    void Restore();
    void Schedule(const CmiMessageKey& Key, uint32_t Report, uint32_t Ms);
    // The delay of a kind: the schedule's, and for a device's answer no less than its delivery
    // report's.
    uint32_t Delay(SimCmiKind Kind) const;
    void MakeDue(const CmiMessageKey& Key, uint32_t Report);
    // What a request about the message or device of Key (and the member of a group) is made
    // from, for the session that gets it (null: none yet); empty when the device table no
    // longer has the address.
    std::optional<SimCmiAbout> AboutOf(const CmiMessageKey& Key, const SimCmiMessage* MessageP,
                                       uint32_t Member, CKitSession* SessionP);
    void OnTimer();
    // The timer runs within Ms.
    void Wake(uint32_t Ms);
    // What changed is written within FlushMs.
    void Keep();
    void Flush();
    void LoadCookies();
    bool SaveCookies() const;
    uint32_t Home(const Item& It, uint32_t Mailbox) override;
    bool Wanted(const Item& It, CKitSession& Session) override;
    void Settled(const Item& It, CSimCmiMailboxes::Outcome How, uint32_t Result) override;
    void WakeSoon() override { Wake(0); }

    // The inject command (CSimCmiServiceControl.cpp).
    std::string Inject(const CSimCfgNode& Command);
    // The sessions a command names, or the default ones (empty: none).
    std::vector<CKitSession*> Chosen(const CSimCfgNode& Command) const;
    CKitSession* DeviceMsgSession(const SimCmiEntry& Device);

    CSimulator& m_Sim;
    TQmfRef<CQmfPool> m_PoolP;
    std::string m_Dir;
    // What the parts read or made at start, printed once started.
    std::vector<std::string> m_StartNotes;
    CSimCmiDeviceTable m_Devices;
    CSimCmiSchedule m_Schedule;
    CSimCmiQueues m_Queues;
    CSimCmiMailboxes m_Mailboxes{*this};
    std::map<CKitSession*, SessionInfo> m_Sessions;
    std::map<uint16_t, SifBind> m_Binds;
    std::set<uint32_t> m_Cookies;
    bool m_CookiesChanged = false;
    // Reports waiting for their time: the message and the report's index.
    std::multimap<Clock::time_point, std::pair<CmiMessageKey, uint32_t>> m_Due;
    CKitTimer m_Timer{[this] { OnTimer(); }};
    Clock::time_point m_WakeAt;
    std::optional<Clock::time_point> m_FlushAt;
};

template <typename RspT, typename... Args>
void CSimCmiService::Respond(const CTriPdu& Req, CTriRspTx& Rsp, const Args&... A)
{
    try {
        // The request's name, which a PDU received into the trash may not have.
        const IfPduInfo* RowP = CmiPdus().ByID(Req.PduID());
        TQmfRef<RspT> ResponderP(new (m_PoolP.Get())
                                     RspT(m_PoolP, &Rsp, RowP ? RowP->NameP : "????"));
        ResponderP->Respond(A...);
    } catch (const std::bad_alloc&) {
        // Unanswered: the client's request runs into its time-out.
    }
}
