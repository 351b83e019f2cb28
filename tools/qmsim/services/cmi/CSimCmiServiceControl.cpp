// The inject command of the control socket: one request of any kind, now, to the sessions the
// command names or to those it is for.
#include "qmsim/SimCfg.h"
#include "qmsim/services/cmi/CSimCmiService.h"
#include "serverkit/CKitSession.h"

#include <cstdio>
#include <stdexcept>

namespace {

// Joins the two numbers as device.msn, so device 12 with Msn 7 reads 12.7. A change injected on
// its own shows Msn 0, as no message stands behind it.
std::string KeyText(const CmiMessageKey& Key)
{
    return std::to_string(Key.DeviceId) + "." + std::to_string(Key.Msn);
}

std::string CookieText(uint32_t Cookie)
{
    // Eight digits and the closing null need nine of the 16 bytes. Leading zeros are kept, so
    // cookie 0x1A2B prints as 00001A2B.
    char Text[16];
    std::snprintf(Text, sizeof Text, "%08X", Cookie);
    return Text;
}

} // namespace

// Picks the sessions that match each filter given, so session and appid together must both hold.
// An empty result means that neither was given and leaves the choice to Inject.
std::vector<CKitSession*> CSimCmiService::Chosen(const CSimCfgNode& Command) const
{
    std::vector<CKitSession*> Out;
    const std::optional<uint32_t> Session = Command.Number("session");
    const std::optional<uint32_t> AppID = Command.Number("appid");
    if (!Session && !AppID) return Out;
    for (const auto& [SessionP, Info] : m_Sessions)
        if ((!Session || SessionP->SessionID() == *Session) && (!AppID || Info.AppID == *AppID))
            Out.push_back(SessionP);
    // A filter that matches nothing has to fail here, or Inject would take the empty list for a
    // command without filters and send to others.
    if (Out.empty()) Command.Fail("no messaging session is of the session or appid given");
    return Out;
}

// Finds who receives a message from this device: the full binder of its SIF if there is one, else
// the partial binders in turn. Null means that the SIF has no entry.
CKitSession* CSimCmiService::DeviceMsgSession(const SimCmiEntry& Device)
{
    const auto It = m_Binds.find(Device.Sif);
    if (It == m_Binds.end()) return nullptr;
    SifBind& B = It->second;
    if (B.FullP) return B.FullP;
    // With three partial binders and Next at 0, successive calls pick 0, 1, 2 and 0 again. Partial
    // must not be empty here, or the modulus would be by zero; Bind leaves each entry with at
    // least one binder.
    return B.Partial[B.Next++ % B.Partial.size()];
}

std::string CSimCmiService::Inject(const CSimCfgNode& Command)
{
    const std::string Name = Command.Text("kind").value_or("");
    const std::optional<SimCmiKind> Kind = QmfEnumFromName(SimCmiKindNames, Name);
    // Kind is dereferenced right after this, so the code counts on Fail not returning; the later
    // checks lean on it in the same way.
    if (!Kind) Command.Fail("kind is one of " + QmfEnumNames(SimCmiKindNames));
    // Which names are allowed depends on the kind, so this check has to wait until the kind is
    // known.
    Command.CheckNames(
        SimCmiValueNames(*Kind, {"command", "kind", "device", "msn", "session", "appid"}));
    const SimCmiValues Values = SimCmiReadValues(*Kind, Command);
    const SimCmiKindClass Class = SimCmiKindOf(*Kind).Class;
    const uint32_t Device = Command.Needed("device", "inject", 1);
    const std::optional<SimCmiEntry> EntryP = m_Devices.Find(Device);
    if (!EntryP) Command.Fail("no device " + std::to_string(Device));
    if ((Class == SimCmiKindClass::DeviceMsg || Class == SimCmiKindClass::Change) &&
        EntryP->Kind != SimCmiEntryKind::Device)
        Command.Fail(std::to_string(Device) + " is no device");
    if (*Kind == SimCmiKind::GroupRsp && EntryP->Kind != SimCmiEntryKind::Group)
        Command.Fail(std::to_string(Device) + " is no group");

    // Msn stays 0 and MessageP null for a change, which is about the device itself.
    CmiMessageKey Key{Device, 0};
    const SimCmiMessage* MessageP = nullptr;
    // Where it goes: the mailboxes of sessions, or that of the message.
    std::vector<uint32_t> Boxes;
    std::vector<CKitSession*> Sessions = Chosen(Command);
    if (Class == SimCmiKindClass::DeviceMsg) {
        if (Sessions.empty()) {
            if (CKitSession* SessionP = DeviceMsgSession(*EntryP)) Sessions.push_back(SessionP);
        }
        // Checked before TakeMsn, so a command that fails for want of a session uses up no Msn.
        if (Sessions.empty())
            Command.Fail("no session has bound SIF " + std::to_string(EntryP->Sif) + " of " +
                         std::to_string(Device));
        Key.Msn = m_Queues.TakeMsn(Device);
        Keep();
    } else if (Class == SimCmiKindClass::Change && Sessions.empty()) {
        // With no session named, a change goes to each session that asked for that sort: service
        // level by its own switch, alias changes by the alias bit, the rest by the data bit.
        for (const auto& [SessionP, Info] : m_Sessions) {
            const bool Asked = *Kind == SimCmiKind::ServiceLevel ? Info.ServiceLevel
                               : *Kind == SimCmiKind::AliasChanged
                                   ? (Info.Changes & SimCmiChange_Alias) != 0
                                   : (Info.Changes & SimCmiChange_Data) != 0;
            if (Asked) Boxes.push_back(m_Mailboxes.Of(*SessionP));
        }
        if (Boxes.empty()) Command.Fail("no session asked for " + Name);
    } else if (Class != SimCmiKindClass::Change) {
        // Reports and answers refer to an earlier message, so its Msn is required. The message
        // itself may be gone if sessions are named; MessageP is then null and the request is built
        // without it.
        Key.Msn = Command.Needed("msn", Name.c_str(), 1);
        MessageP = m_Queues.Find(Key);
        if (Sessions.empty() && !MessageP)
            Command.Fail("no message " + KeyText(Key) + " is queued: give a session");
        if (Sessions.empty()) Boxes.push_back(MessageP->Mailbox);
    }
    // The branches above fill Boxes themselves just when Sessions is empty, so this loop adds no
    // mailbox a second time.
    for (CKitSession* SessionP : Sessions)
        Boxes.push_back(m_Mailboxes.Of(*SessionP));

    const uint32_t Member =
        Values.Member.value_or(EntryP->Members.empty() ? 0 : EntryP->Members[0]);
    std::string To;
    for (const uint32_t Box : Boxes) {
        CKitSession* SessionP = m_Mailboxes.SessionOf(Box);
        // A mailbox without a session can still be used if it has a cookie, since a session may
        // take that cookie later and find the item.
        if (!SessionP && m_Mailboxes.CookieOf(Box) == 0)
            Command.Fail("nobody is there for " + KeyText(Key) + ": its session has ended");
        std::optional<SimCmiAbout> AboutP = AboutOf(Key, MessageP, Member, SessionP);
        // Built anew for each mailbox, because the content can depend on whether that session had
        // the SIF decoded.
        TQmfRef<CTriPdu> PduP =
            AboutP ? SimCmiRequest(*Kind, *AboutP, Values, m_PoolP.Get()) : TQmfRef<CTriPdu>();
        if (!PduP) Command.Fail(std::to_string(Device) + " has no " + Name + " to send");
        To += std::string(To.empty() ? "" : ", ") +
              (SessionP ? "session " + std::to_string(SessionP->SessionID())
                        : "the mailbox of cookie " + CookieText(m_Mailboxes.CookieOf(Box)));
        // No report index is given, which marks the item as injected: Home leaves it in this
        // mailbox, Wanted lets it through and Settled changes no message.
        m_Mailboxes.Put(Box, Item{PduP, Key});
    }
    return Name + " " + KeyText(Key) + " to " + To;
}
