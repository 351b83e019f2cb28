// The simulated messaging interface's requests: messages, lookups, SIF binds, cookies, the
// application id and what a session asks to hear of.
#include "Interface/CCmiRspTx.h"
#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "qmsim/CSimulator.h"
#include "qmsim/services/cmi/CSimCmiService.h"
#include "serverkit/CKitSession.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

// Shared by the three message requests. On success it has already answered with the new key and
// returns 0; any other result means that nothing was answered and the caller must do so.
uint32_t CSimCmiService::Take(const CTriPdu& Req, const CmiMsgHead& Head, SimCmiEntryKind Target,
                              CKitSession& Session, CTriRspTx& Rsp)
{
    const std::optional<SimCmiEntry> EntryP = m_Devices.Find(Head.PAddr);
    const CTriOda* PayloadP = Req.OdaP();
    SimTrafficEvent Event;
    Event.PayloadBytes = PayloadP ? PayloadP->Used() : 0;
    // The first check that fails gives the code. An address of the wrong kind counts as unknown: a
    // group's address in a device message yields NoSuchDevice.
    if (!EntryP || EntryP->Kind != Target)
        Event.Code = CmiRc::NoSuchDevice;
    else if (!EntryP->Enabled)
        Event.Code = CmiRc::DeviceNotEnabled;
    else if (m_Queues.Count(Head.PAddr) >= CSimCmiQueues::MaxMessages)
        Event.Code = CmiRc::DeviceQueueFull;
    else if (Event.PayloadBytes > CSimCmiQueues::MaxPayload)
        Event.Code = CmiRc::DecodeError;
    if (Event.Code != 0) {
        Event.Step = SimTrafficStep::Refused;
        // Told with Msn 0, because a refused message takes no number.
        Tell(Event, CmiMessageKey{Head.PAddr, 0}, Target, &Session);
        return Event.Code;
    }

    SimCmiMessage M;
    // Taken only after the checks, so refusals leave no gaps in the device's numbering.
    M.Key = CmiMessageKey{Head.PAddr, m_Queues.TakeMsn(Head.PAddr)};
    M.Target = Target;
    M.Info = Head.Info;
    // Copied, because the message outlives the request. Without a payload it stays empty.
    if (PayloadP) M.Payload.assign(PayloadP->DataP(), PayloadP->DataP() + PayloadP->Used());
    M.Mailbox = m_Mailboxes.Of(Session);
    // 0 if the mailbox has no cookie yet. TakeCookie fills it in later; if that does not happen,
    // Restore discards the message.
    M.Cookie = m_Mailboxes.CookieOf(M.Mailbox);
    Respond<CCmiRspTx_MsgKey>(Req, Rsp, M.Key);
    Plan(M, *EntryP);
    Session.LogEvent('i', "cmi: message %u.%u taken (%zu bytes), %zu reports to come",
                     M.Key.DeviceId, M.Key.Msn, M.Payload.size(), M.Reports.size());
    // M is moved from on the next line, so the key is saved for Tell.
    const CmiMessageKey Key = M.Key;
    m_Queues.Add(std::move(M));
    Event.Step = SimTrafficStep::Accepted;
    // Told after Add, so the queue length counts this message: the first one for a device reports
    // 1.
    Tell(Event, Key, Target, &Session);
    Keep();
    return 0;
}

// Fills in the fields common to all traffic events and publishes. The caller must have set the
// step and, where they apply, kind, code and payload size. A null session is published as 0.
void CSimCmiService::Tell(SimTrafficEvent& Event, const CmiMessageKey& Key, SimCmiEntryKind Target,
                          CKitSession* SessionP)
{
    Event.Target = Target == SimCmiEntryKind::Device    ? SimTrafficTarget::Device
                   : Target == SimCmiEntryKind::Service ? SimTrafficTarget::Service
                                                        : SimTrafficTarget::Group;
    Event.Address = Key.DeviceId;
    Event.Msn = Key.Msn;
    Event.QueueLength = uint32_t(m_Queues.Count(Key.DeviceId));
    Event.Session = SessionP ? SessionP->SessionID() : 0;
    Event.At = std::chrono::system_clock::now();
    m_Sim.Traffic().Publish(Event);
}

void CSimCmiService::Receive(CCmiPdu_ReqPMsg& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    CmiMsgHead Head{};
    Req.Value(&Head);
    // Answers only on failure, since Take has already sent the key on success; a second answer
    // here would follow it.
    if (const uint32_t Result = Take(Req, Head, SimCmiEntryKind::Device, Session, Rsp))
        Respond<CCmiRspTx>(Req, Rsp, Result);
}

void CSimCmiService::Receive(CCmiPdu_ReqIMsg& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    CmiMsgHead Head{};
    Req.Value(&Head);
    // Same path as a device message, but the address must be that of a service.
    if (const uint32_t Result = Take(Req, Head, SimCmiEntryKind::Service, Session, Rsp))
        Respond<CCmiRspTx>(Req, Rsp, Result);
}

void CSimCmiService::Receive(CCmiPdu_ReqGMsg& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    CmiMsgHead Head{};
    Req.Value(&Head);
    // Here the address must be a group. Plan later draws the members' answers, while the group's
    // queue holds a single message.
    if (const uint32_t Result = Take(Req, Head, SimCmiEntryKind::Group, Session, Rsp))
        Respond<CCmiRspTx>(Req, Rsp, Result);
}

// Answers from the device entry at once, with nothing queued. The refusals go from unknown to
// disabled to a device without a location, and the last check also guards the dereference below.
void CSimCmiService::Receive(CCmiPdu_ReqWru& Req, CKitSession&, CTriRspTx& Rsp)
{
    const std::optional<SimCmiEntry> EntryP = m_Devices.Find(Req.Value());
    if (!EntryP || EntryP->Kind != SimCmiEntryKind::Device)
        return Respond<CCmiRspTx>(Req, Rsp, CmiRc::NoSuchDevice);
    if (!EntryP->Enabled) return Respond<CCmiRspTx>(Req, Rsp, CmiRc::DeviceNotEnabled);
    if (!EntryP->Location) return Respond<CCmiRspTx>(Req, Rsp, CmiRc::DeviceNotRegistered);
    Respond<CCmiRspTx_Location>(Req, Rsp, *EntryP->Location);
}

// Keeps one rule for each SIF: either one full binder or any number of partial ones, not both.
// Returns 0 or the code to answer with.
uint32_t CSimCmiService::Bind(CKitSession& Session, uint32_t Value, bool Full)
{
    // Checked before narrowing to 16 bits, where 0x10005 would turn into SIF 5.
    if (Value > 0xFFFF) return CmiRc::UnBoundSif;
    // Creates the entry if it is new. A new entry passes the checks below and gets its binder, so
    // none is left empty for DeviceMsgSession.
    SifBind& B = m_Binds[uint16_t(Value)];
    const bool MinePartly =
        std::find(B.Partial.begin(), B.Partial.end(), &Session) != B.Partial.end();
    // Repeating a bind succeeds without adding the session twice. A full binder that asks for a
    // partial bind stays the full one.
    if (B.FullP == &Session || (!Full && MinePartly)) return 0;
    // The session's own partial bind does not stand in its way. As the sole partial binder it may
    // go full (1 > 1 is false); with one other beside it, it may not (2 > 1).
    if (B.FullP || (Full && B.Partial.size() > size_t(MinePartly))) return CmiRc::SifAlreadyBound;
    if (Full) {
        // Drops the session's own partial bind, so that full and partial binders do not stand side
        // by side.
        B.Partial.clear();
        B.FullP = &Session;
    } else {
        B.Partial.push_back(&Session);
    }
    Session.LogEvent('i', "cmi: SIF %u bound %s", Value, Full ? "fully" : "partially");
    return 0;
}

void CSimCmiService::Receive(CCmiPdu_ReqFullBind& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    Respond<CCmiRspTx>(Req, Rsp, Bind(Session, Req.Value(), true));
}

void CSimCmiService::Receive(CCmiPdu_ReqPartialBind& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    Respond<CCmiRspTx>(Req, Rsp, Bind(Session, Req.Value(), false));
}

void CSimCmiService::Receive(CCmiPdu_ReqSvrDecode& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    // A value above 0xFFFF counts as not bound, before the cast could make another SIF of it.
    const auto It = Req.Value() > 0xFFFF ? m_Binds.end() : m_Binds.find(uint16_t(Req.Value()));
    const bool Bound = It != m_Binds.end() &&
                       (It->second.FullP == &Session ||
                        std::find(It->second.Partial.begin(), It->second.Partial.end(), &Session) !=
                            It->second.Partial.end());
    if (!Bound) return Respond<CCmiRspTx>(Req, Rsp, CmiRc::UnBoundSif);
    // AboutOf reads this set when it builds requests for the session. Asking twice changes
    // nothing, as a SIF is held once.
    Info(Session).Decoded.insert(uint16_t(Req.Value()));
    Respond<CCmiRspTx>(Req, Rsp, 0u);
}

void CSimCmiService::Receive(CCmiPdu_ReqDeviceAlias& Req, CKitSession&, CTriRspTx& Rsp)
{
    const std::optional<SimCmiEntry> EntryP = m_Devices.Find(Req.Value());
    if (!EntryP) return Respond<CCmiRspTx>(Req, Rsp, CmiRc::NoSuchDevice);
    CmiAlias Alias{};
    // The first alias stands for the device. An entry without aliases is answered with an empty
    // one, not with an error.
    Alias.Set(EntryP->Aliases.empty() ? "" : EntryP->Aliases[0].c_str());
    Respond<CCmiRspTx_DevAlias>(Req, Rsp, Alias);
}

// Lists the entry itself and then its members; a group lists its members alone. Returns a null
// reference if memory runs out.
TQmfRef<CmiAliasData> CSimCmiService::AliasInfo(const SimCmiEntry& Entry)
{
    std::vector<SimCmiEntry> Records;
    if (Entry.Kind != SimCmiEntryKind::Group) Records.push_back(Entry);
    for (const uint32_t Member : Entry.Members)
        if (std::optional<SimCmiEntry> MemberP = m_Devices.Find(Member))
            Records.push_back(*MemberP);
    try {
        TQmfRef<CmiAliasData> DataP(new (m_PoolP.Get()) CmiAliasData(
            m_PoolP, uint32_t(Records.size()), uint32_t(Entry.Mcrs.size())));
        DataP->SetAliasType(uint8_t(Entry.Kind));
        DataP->SetAddress(Entry.Address);
        DataP->SetFlags(Entry.Flags);
        for (uint32_t i = 0; i < Records.size(); ++i) {
            CmiAliasData::AliasData Rec{};
            Rec.Address = Records[i].Address;
            CmiSetFieldText(Rec.FirstName, sizeof Rec.FirstName, Records[i].FirstName.c_str());
            CmiSetFieldText(Rec.LastName, sizeof Rec.LastName, Records[i].LastName.c_str());
            Rec.Flags = Records[i].Flags;
            DataP->SetAliasRec(i, Rec);
        }
        for (uint32_t i = 0; i < Entry.Mcrs.size(); ++i)
            DataP->SetCustomMCR(i, Entry.Mcrs[i].c_str());
        return DataP;
    } catch (const std::bad_alloc&) {
        // The caller answers a null reference with MemAllocFail, so the exception does not leave
        // the request.
        return TQmfRef<CmiAliasData>();
    }
}

void CSimCmiService::Receive(CCmiPdu_ReqAliasInfo& Req, CKitSession&, CTriRspTx& Rsp)
{
    CmiAlias Alias{};
    Req.Value(&Alias);
    const std::optional<SimCmiEntry> EntryP = m_Devices.FindAlias(Alias.View());
    if (!EntryP) return Respond<CCmiRspTx>(Req, Rsp, CmiRc::NoSuchDevice);
    TQmfRef<CmiAliasData> DataP = AliasInfo(*EntryP);
    if (!DataP) return Respond<CCmiRspTx>(Req, Rsp, QmfRc::MemAllocFail);
    Respond<CCmiRspTx_AliasInfo>(Req, Rsp, DataP);
}

// Ties the session to a cookie and brings its messages along, so that their reports reach the
// mailbox it now uses. Both cookie requests come through here once the cookie is in m_Cookies.
void CSimCmiService::TakeCookie(CKitSession& Session, uint32_t Cookie)
{
    const uint32_t Gave = m_Mailboxes.TakeCookie(Session, Cookie);
    // Asked after the mailboxes have taken the cookie, since that may have changed which mailbox
    // is the session's.
    const uint32_t Mine = m_Mailboxes.Of(Session);
    m_Queues.ForEach([&](SimCmiMessage& M) {
        // Messages of the mailbox given up move over first, so that the next line sees them as the
        // session's own. A Gave of 0 means that no mailbox was given up.
        if (M.Mailbox == Gave && Gave != 0) M.Mailbox = Mine;
        if (M.Mailbox != Mine || M.Cookie == Cookie) return;
        // Messages sent before the session had a cookie get it now, without which Restore would
        // discard them. Those that already carry it are left untouched.
        M.Cookie = Cookie;
        m_Queues.Touch(M.Key.DeviceId);
    });
    Keep();
    Session.LogEvent('i', "cmi: cookie %08X taken", Cookie);
}

void CSimCmiService::Receive(CCmiPdu_ReqNewCookie& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    if (m_Cookies.size() >= MaxCookies)
        return Respond<CCmiRspTx_Cookie>(Req, Rsp, CmiRc::NoCookie, 0u);
    uint32_t Cookie = 0;
    // Draws again on 0, which stands for no cookie, and on a cookie already in use. A failing
    // random source ends the request with nothing recorded.
    while (Cookie == 0 || m_Cookies.count(Cookie)) {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&Cookie), sizeof Cookie) != 1)
            return Respond<CCmiRspTx_Cookie>(Req, Rsp, CmiRc::NoCookie, 0u);
    }
    // Recorded before TakeCookie, which ends with Keep, so the new cookie is already in the set by
    // then.
    m_Cookies.insert(Cookie);
    m_CookiesChanged = true;
    TakeCookie(Session, Cookie);
    Respond<CCmiRspTx_Cookie>(Req, Rsp, 0u, Cookie);
}

void CSimCmiService::Receive(CCmiPdu_ReqSetCookie& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const uint32_t Cookie = Req.Value();
    if (Cookie == 0) return Respond<CCmiRspTx>(Req, Rsp, CmiRc::NoCookie);
    // A session may take any cookie in the set, whether handed out since the start or brought back
    // by Restore with a message.
    if (!m_Cookies.count(Cookie)) return Respond<CCmiRspTx>(Req, Rsp, CmiRc::InvalidCookie);
    TakeCookie(Session, Cookie);
    Respond<CCmiRspTx>(Req, Rsp, 0u);
}

void CSimCmiService::Receive(CCmiPdu_ReqSetAppID& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    // Only 31 bits are allowed, so 0x80000000 and above is refused and the earlier id stays.
    // Chosen compares this id with the appid of an inject command.
    if (Req.Value() > 0x7FFFFFFF) return Respond<CCmiRspTx>(Req, Rsp, CmiRc::InvalidAppID);
    Info(Session).AppID = Req.Value();
    Respond<CCmiRspTx>(Req, Rsp, 0u);
}

void CSimCmiService::Receive(CCmiPdu_ReqEnableSL& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    // Any value but 0 switches it on. Wanted and Inject read it when a service level change is to
    // be sent.
    Info(Session).ServiceLevel = Req.Value() != 0;
    Respond<CCmiRspTx>(Req, Rsp, 0u);
}

void CSimCmiService::Receive(CCmiPdu_SubScribeDevChanges& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    // Replaces the earlier mask instead of adding to it: asking for alias changes and then for
    // data changes leaves data alone, and 0 ends both.
    Info(Session).Changes = Req.Value();
    Respond<CCmiRspTx>(Req, Rsp, 0u);
}
