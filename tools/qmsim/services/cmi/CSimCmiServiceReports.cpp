// The simulated messaging interface's reports: what the schedule gives each message, the reports
// read back at start, their coming due, and what the mailboxes ask of the service.
#include "Interface/CmiResultCodes.h"
#include "qmsim/services/cmi/CSimCmiService.h"
#include "qmsim/services/cmi/SimCmiRequests.h"

#include <algorithm>
#include <ctime>

namespace {

// Whether the schedule's kind is for this message, besides its share.
bool Applies(SimCmiKind Kind, const SimCmiMessage& M, const SimCmiEntry& Entry)
{
    // The class settles the target first: answers need a two-way device, group answers a group
    // with members, changes a device. Other classes are turned down, as Plan adds Failed and
    // Delivered itself.
    switch (SimCmiKindOf(Kind).Class) {
    case SimCmiKindClass::Answer:
        if (M.Target != SimCmiEntryKind::Device || !Entry.TwoWay) return false;
        break;
    case SimCmiKindClass::GroupAnswer:
        return M.Target == SimCmiEntryKind::Group && !Entry.Members.empty();
    case SimCmiKindClass::Change:
        if (M.Target != SimCmiEntryKind::Device) return false;
        break;
    default:
        return false;
    }
    // Reached by answers and changes of a device. Some kinds also need a flag on the message or
    // data in the entry; without canned replies, for example, no CannedRsp is planned.
    switch (Kind) {
    case SimCmiKind::Read:
        return M.Info.Flags & SimCmiFlag_NotifyUponRead;
    case SimCmiKind::Mcr:
        return (M.Info.Flags & SimCmiFlag_MultipleChoice) && !Entry.Mcrs.empty();
    case SimCmiKind::LongRsp:
        return !Entry.Reply.empty();
    case SimCmiKind::CannedRsp:
        return !Entry.Canned.empty();
    case SimCmiKind::ServiceLevel:
        return Entry.ServiceLevel.has_value();
    default:
        return true;
    }
}

// Tells the kinds that presuppose delivery, which Delay holds back until the message can have
// arrived.
bool AnswerOfDevice(SimCmiKind Kind)
{
    const SimCmiKindClass Class = SimCmiKindOf(Kind).Class;
    return Class == SimCmiKindClass::Answer || Class == SimCmiKindClass::GroupAnswer;
}

} // namespace

// Decides the whole course of a message when it is taken. A report is known from then on by its
// index in M.Reports, so the list must not be reordered or shortened once Schedule has been
// called.
void CSimCmiService::Plan(SimCmiMessage& M, const SimCmiEntry& Entry)
{
    // Failure is drawn first because it rules out the other reports and decides which delay is
    // held against the deadline.
    const bool Fails = m_Schedule.Takes(SimCmiKind::Failed);
    const uint32_t DeliveryMs =
        m_Schedule.Of(Fails ? SimCmiKind::Failed : SimCmiKind::Delivered).Ms;
    // Widened before multiplying, as seconds since 1970 times 1000 do not fit 32 bits. With a
    // deadline at second 100, a message taken at 98 with a delay of 3000 ms is due at 101000, past
    // 100000, and fails. A deadline of 0 means none.
    const uint64_t DueMs = uint64_t(std::time(nullptr)) * 1000 + DeliveryMs;
    if (M.Info.DeliverBefore != 0 && DueMs > uint64_t(M.Info.DeliverBefore) * 1000) {
        M.Reports.emplace_back(SimCmiKind::Failed, 0, CmiRc::OTADeadlineReached);
    } else if (Fails) {
        M.Reports.emplace_back(SimCmiKind::Failed);
    } else {
        // A message may draw no Delivered report and still get the answers and changes below, each
        // of which is drawn by itself.
        if (m_Schedule.Takes(SimCmiKind::Delivered)) M.Reports.emplace_back(SimCmiKind::Delivered);
        for (const TQmfEnumName<SimCmiKind>& Row : SimCmiKindNames) {
            if (!Applies(Row.Value, M, Entry) || !m_Schedule.Takes(Row.Value)) continue;
            if (Row.Value != SimCmiKind::GroupRsp) {
                M.Reports.emplace_back(Row.Value);
                continue;
            }
            // One draw covers the whole group: with three members, either three reports are
            // planned, one for each, or none.
            for (const uint32_t Member : Entry.Members)
                M.Reports.emplace_back(Row.Value, Member);
        }
    }
    for (uint32_t i = 0; i < M.Reports.size(); ++i)
        Schedule(M.Key, i, Delay(M.Reports[i].Kind));
}

uint32_t CSimCmiService::Delay(SimCmiKind Kind) const
{
    const uint32_t Ms = m_Schedule.Of(Kind).Ms;
    // An answer waits at least as long as delivery: with Delivered at 5000 ms and Read at 2000,
    // Read comes after 5000. Changes keep their own delay.
    return AnswerOfDevice(Kind) ? std::max(Ms, m_Schedule.Of(SimCmiKind::Delivered).Ms) : Ms;
}

// Takes up the stored messages again after a start: gives each a mailbox through its cookie and
// sets its reports running anew.
void CSimCmiService::Restore()
{
    // Collected during the walk and removed after it, so that the queues are not altered while
    // ForEach goes over them.
    std::vector<CmiMessageKey> Orphans;
    m_Queues.ForEach([&](SimCmiMessage& M) {
        if (M.Cookie == 0 || M.Reports.empty()) {
            Orphans.push_back(M.Key);
            return;
        }
        M.Mailbox = m_Mailboxes.ForCookie(M.Cookie);
        // The insert stands left of the || so that it runs each time; the other way round, a flag
        // already set would skip it and lose the cookie.
        m_CookiesChanged = m_Cookies.insert(M.Cookie).second || m_CookiesChanged;
        // Delays count from now, not from when the message was sent. Reports already done are
        // scheduled too, but MakeDue passes over whatever is not Planned.
        for (uint32_t i = 0; i < M.Reports.size(); ++i)
            Schedule(M.Key, i, Delay(M.Reports[i].Kind));
    });
    // Nobody is left to hear of a message whose session had no cookie.
    for (const CmiMessageKey& Key : Orphans)
        m_Queues.Remove(Key);
}

void CSimCmiService::Schedule(const CmiMessageKey& Key, uint32_t Report, uint32_t Ms)
{
    // Holds the key and index instead of a pointer, so the message may be removed before the time
    // comes; MakeDue looks it up again.
    m_Due.emplace(Clock::now() + std::chrono::milliseconds(Ms), std::make_pair(Key, Report));
}

// Turns a planned report into an item in the message's mailbox. A message that has gone, an index
// out of range or a report past Planned is ignored.
void CSimCmiService::MakeDue(const CmiMessageKey& Key, uint32_t Report)
{
    SimCmiMessage* MessageP = m_Queues.Find(Key);
    if (!MessageP || Report >= MessageP->Reports.size()) return;
    SimCmiReport& R = MessageP->Reports[Report];
    if (R.State != SimCmiReportState::Planned) return;
    // Set before Put, which may settle the report at once; set afterwards, it would overwrite
    // Done.
    R.State = SimCmiReportState::Due;
    std::optional<SimCmiAbout> AboutP =
        AboutOf(Key, MessageP, R.Member, m_Mailboxes.SessionOf(MessageP->Mailbox));
    Item It{TQmfRef<CTriPdu>(), Key, Report};
    if (AboutP) {
        AboutP->Code = R.Code;
        It.PduP = SimCmiRequest(R.Kind, *AboutP, m_Schedule.Of(R.Kind).Values, m_PoolP.Get());
    }
    // With nothing to send, because the device is gone or the request could not be built, the
    // report is settled here. Otherwise the message would never finish and would keep its place in
    // the queue.
    if (!It.PduP) return Settled(It, CSimCmiMailboxes::Outcome::Dropped, 0);
    // Changes about a device are no traffic of the message's: only reports and answers are told.
    const SimCmiKindClass Class = SimCmiKindOf(R.Kind).Class;
    if (Class == SimCmiKindClass::Change) return m_Mailboxes.Put(MessageP->Mailbox, std::move(It));
    SimTrafficEvent Event;
    Event.Step = SimTrafficStep::Reported;
    Event.Kind = QmfEnumName(SimCmiKindNames, R.Kind);
    if (Class == SimCmiKindClass::Delivery)
        Event.Code = SimCmiDeliveryCode(R.Kind, R.Code, m_Schedule.Of(R.Kind).Values);
    Event.PayloadBytes = uint32_t(MessageP->Payload.size());
    // Put may settle the report and remove the message: what the event needs is taken first.
    const SimCmiEntryKind Target = MessageP->Target;
    CKitSession* SessionP = m_Mailboxes.SessionOf(MessageP->Mailbox);
    m_Mailboxes.Put(MessageP->Mailbox, std::move(It));
    // Told after Put, so the queue length in the event already reflects a message that Put has
    // removed.
    Tell(Event, Key, Target, SessionP);
}

// Gathers what a request is built from, as copies of the device entries. Only an unknown device
// gives nullopt: MessageP and SessionP may be null, and Member 0 means no member.
std::optional<SimCmiAbout> CSimCmiService::AboutOf(const CmiMessageKey& Key,
                                                   const SimCmiMessage* MessageP, uint32_t Member,
                                                   CKitSession* SessionP)
{
    std::optional<SimCmiEntry> EntryP = m_Devices.Find(Key.DeviceId);
    if (!EntryP) return std::nullopt;
    SimCmiAbout About;
    About.Key = Key;
    About.MessageP = MessageP;
    if (Member != 0) About.Member = m_Devices.Find(Member);
    if (SessionP) {
        const auto It = m_Sessions.find(SessionP);
        About.Decoded = It != m_Sessions.end() && It->second.Decoded.count(EntryP->Sif);
    }
    // Moved out last, because the lookup of Decoded above still reads the entry's Sif.
    About.Entry = std::move(*EntryP);
    return About;
}

// Asks the message for its present mailbox, since TakeCookie may have moved it after the item was
// put. 0 says that the message is gone.
uint32_t CSimCmiService::Home(const Item& It, uint32_t Mailbox)
{
    if (It.Report == CSimCmiMailboxes::NoReport) return Mailbox;
    const SimCmiMessage* MessageP = m_Queues.Find(It.Key);
    return MessageP ? MessageP->Mailbox : 0;
}

bool CSimCmiService::Wanted(const Item& It, CKitSession& Session)
{
    // What an inject command sends goes where it was sent.
    if (It.Report == CSimCmiMailboxes::NoReport) return true;
    const auto InfoIt = m_Sessions.find(&Session);
    // Judged by what the session asks for now, not when the report was planned. A session without
    // an entry counts as one with default settings.
    const SessionInfo Asked = InfoIt == m_Sessions.end() ? SessionInfo() : InfoIt->second;
    switch (It.PduP->PduID()) {
    case CCmiPdu_ServiceLevel::ID:
        return Asked.ServiceLevel;
    case CCmiPdu_AliasChanged::ID:
        return Asked.Changes & SimCmiChange_Alias;
    case CCmiPdu_DeviceDataChanged::ID:
        return Asked.Changes & SimCmiChange_Data;
    default:
        return true;
    }
}

// Closes a report whatever became of it; the outcome is not looked at, so a dropped report ends
// like a delivered one.
void CSimCmiService::Settled(const Item& It, CSimCmiMailboxes::Outcome, uint32_t)
{
    if (It.Report == CSimCmiMailboxes::NoReport) return;
    SimCmiMessage* MessageP = m_Queues.Find(It.Key);
    if (!MessageP || It.Report >= MessageP->Reports.size()) return;
    MessageP->Reports[It.Report].State = SimCmiReportState::Done;
    // The last report to finish removes the message, which frees a place under the MaxMessages
    // limit that Take checks.
    if (MessageP->Finished())
        m_Queues.Remove(It.Key);
    else
        m_Queues.Touch(It.Key.DeviceId);
    Keep();
}
