// The message queues: message sequence numbers, and the queue files read at start and written
// when they changed.
#include "qmsim/services/cmi/CSimCmiQueues.h"

#include "Qmf/CQmfCfgFile.h"
#include "qmsim/SimCfg.h"
#include "qmsim/SimFiles.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// Holds one queue per address in memory and mirrors each to a text file of its own. The
// constructor finds the files by name and loads them; after that the maps are what counts, and the
// disk only follows them. TakeMsn, Add and Remove mark their address as changed, and Flush
// rewrites the file of each marked address. A caller that changes a message through the result of
// Find, Add or ForEach has to call Touch itself, or the change stays in memory. ReadMessage and
// WriteMessage are a pair: a value added to one needs its counterpart in the other.
constexpr const char* QueueFileSuffix = ".cfg";

// The address a queue file's name gives ("1001.cfg"), or 0.
uint32_t AddressOfName(const std::string& Name)
{
    // Where the suffix starts: 4 for "1001.cfg" (8 characters less 4). The minimum keeps the
    // unsigned subtraction from wrapping, so a name shorter than the suffix gives 0 and is refused
    // below.
    const size_t Dot =
        Name.size() - std::min(Name.size(), std::char_traits<char>::length(QueueFileSuffix));
    // Ten digits are enough for 4294967295. A leading zero is refused so that an address has just
    // one file name: "01001.cfg" would otherwise name the queue of "1001.cfg" too.
    if (Dot == 0 || Dot > 10 || Name.compare(Dot, std::string::npos, QueueFileSuffix) != 0 ||
        Name[0] == '0')
        return 0;
    // Ten digits can exceed 32 bits but not 64, so the range is checked once, after the loop:
    // "4294967296.cfg" gives 0.
    uint64_t Address = 0;
    for (size_t i = 0; i < Dot; ++i) {
        if (Name[i] < '0' || Name[i] > '9') return 0;
        Address = Address * 10 + uint64_t(Name[i] - '0');
    }
    return Address <= UINT32_MAX ? uint32_t(Address) : 0;
}

// Builds a message from its node, with the address taken from the caller and the sequence number
// from the node's index. Numbers left out read as 0. A node that is not sound ends in Fail, which
// the constructor turns into a note and an empty queue.
SimCmiMessage ReadMessage(const CSimCfgNode& Node, uint32_t Address)
{
    Node.CheckNames({"target", "deliverbefore", "tag", "type", "priority", "flags", "allowed",
                     "payload", "cookie"},
                    {"report"});
    SimCmiMessage M;
    if (Node.Node().Ndx() == 0) Node.Fail("a message has its sequence number as its index");
    M.Key = CmiMessageKey{Address, Node.Node().Ndx()};
    const std::optional<SimCmiEntryKind> Target =
        QmfEnumFromName(SimCmiEntryKindNames, Node.Text("target").value_or(""));
    if (!Target) Node.Fail(Node.At("target"), "target is device, service or group");
    M.Target = *Target;
    M.Info.DeliverBefore = Node.Number("deliverbefore").value_or(0);
    M.Info.MsgTag = Node.Number("tag").value_or(0);
    M.Info.MsgType = uint8_t(Node.Number("type", 0, 0xFF).value_or(0));
    M.Info.Priority = uint8_t(Node.Number("priority", 0, 0xFF).value_or(0));
    M.Info.Flags = uint16_t(Node.Number("flags", 0, 0xFFFF).value_or(0));
    M.Info.SvcLevelAllowed = uint16_t(Node.Number("allowed", 0, 0xFFFF).value_or(0));
    if (const CQmfCfgValue* PayloadP = Node.Typed("payload", QmfCfgBinary)) {
        if (PayloadP->DataLen() > CSimCmiQueues::MaxPayload)
            Node.Fail(*PayloadP, "a payload has at most " +
                                     std::to_string(CSimCmiQueues::MaxPayload) + " bytes");
        M.Payload.assign(PayloadP->DataP(), PayloadP->DataP() + PayloadP->DataLen());
    }
    M.Cookie = Node.Number("cookie").value_or(0);
    // The walk over the children keeps its position in the parent node, so nothing else may walk
    // this node's children inside the loop.
    CQmfCfgNode& Parent = Node.Node();
    for (CQmfCfgNode* ReportP = Parent.FirstChild(); ReportP; ReportP = Parent.NextChild()) {
        const CSimCfgNode R(*ReportP, Node.Path());
        R.CheckNames({"kind", "member", "code"});
        const std::optional<SimCmiKind> Kind =
            QmfEnumFromName(SimCmiKindNames, R.Text("kind").value_or(""));
        if (!Kind || !SimCmiKindOf(*Kind).Scheduled())
            R.Fail(R.At("kind"), "kind is a scheduled kind");
        // A report read back starts as Planned whatever it was before: one that was Due but
        // unanswered when written is scheduled anew.
        M.Reports.emplace_back(*Kind, R.Number("member").value_or(0), R.Number("code"));
    }
    if (M.Reports.size() > CSimCmiQueues::MaxReports)
        Node.Fail("a message has at most " + std::to_string(CSimCmiQueues::MaxReports) +
                  " reports");
    return M;
}

void WriteMessage(CQmfCfgNode& Node, const SimCmiMessage& M)
{
    *Node.AddValue("target") = QmfEnumName(SimCmiEntryKindNames, M.Target);
    // The pairs widen the 8-bit and 16-bit fields to uint32_t, so that each is written as a u32
    // value.
    const std::pair<const char*, uint32_t> Numbers[] = {{"deliverbefore", M.Info.DeliverBefore},
                                                        {"tag", M.Info.MsgTag},
                                                        {"type", M.Info.MsgType},
                                                        {"priority", M.Info.Priority},
                                                        {"flags", M.Info.Flags},
                                                        {"allowed", M.Info.SvcLevelAllowed},
                                                        {"cookie", M.Cookie}};
    for (const auto& [NameP, Value] : Numbers)
        *Node.AddValue(NameP) = Value;
    if (!M.Payload.empty())
        Node.AddValue("payload")->Set(M.Payload.data(), uint32_t(M.Payload.size()));
    // Counts only the reports written, so their indexes have no gaps: with the first of three
    // done, the other two become report[1] and report[2]. A report's position may therefore differ
    // after a restart.
    uint32_t Ndx = 0;
    for (const SimCmiReport& R : M.Reports) {
        if (R.State == SimCmiReportState::Done) continue;
        CQmfCfgNode* ReportP = Node.AddChild("report", ++Ndx);
        *ReportP->AddValue("kind") = SimCmiKindOf(R.Kind).NameP;
        // Member 0 is left out because reading gives 0 for a missing one. A code is written
        // whenever it is set, even when it is 0, since an absent code means the schedule's.
        if (R.Member != 0) *ReportP->AddValue("member") = R.Member;
        if (R.Code) *ReportP->AddValue("code") = *R.Code;
    }
}

} // namespace

// True for a message without reports as well; a report that is Due still holds the message.
bool SimCmiMessage::Finished() const
{
    return std::all_of(Reports.begin(), Reports.end(),
                       [](const SimCmiReport& R) { return R.State == SimCmiReportState::Done; });
}

CSimCmiQueues::CSimCmiQueues(std::string Dir, std::vector<std::string>* NotesP)
    : m_Dir(std::move(Dir))
{
    SimMakeDirectory(m_Dir);
    std::unique_ptr<DIR, int (*)(DIR*)> DirP(::opendir(m_Dir.c_str()), &::closedir);
    if (!DirP) throw std::runtime_error(m_Dir + ": cannot be read");
    std::vector<std::string> Names;
    while (const dirent* EntryP = ::readdir(DirP.get()))
        Names.push_back(EntryP->d_name);
    // readdir gives names in no particular order; sorting makes the order of the notes repeatable.
    std::sort(Names.begin(), Names.end());
    for (const std::string& Name : Names) {
        if (Name == "." || Name == ".." || Name.find(".tmp-") != std::string::npos) continue;
        const uint32_t Address = AddressOfName(Name);
        if (Address == 0 || !SimIsFile(m_Dir + "/" + Name)) {
            NotesP->push_back(m_Dir + "/" + Name + ": not a queue file, left alone");
            continue;
        }
        try {
            Load(m_Dir + "/" + Name, Address);
        } catch (const std::exception& E) {
            // Load creates the queue before it reads the messages, so a failure halfway leaves
            // some of them behind. Dropping the entry makes the address start empty, with number
            // 1; its file stays as it was until a change to this address makes Flush replace it.
            m_Queues.erase(Address);
            NotesP->push_back(std::string(E.what()) + "; the queue starts empty");
        }
    }
}

void CSimCmiQueues::Load(const std::string& Path, uint32_t Address)
{
    TQmfRef<CQmfCfgFile> FileP = SimReadCfgText(Path, MaxFileSize);
    CQmfCfgNode* RootP = FileP->Root();
    const CSimCfgNode Root(*RootP, Path);
    Root.CheckNames({"address", "nextmsn"}, {"message"});
    // Guards against a file copied or renamed to another address, whose messages would be filed
    // under the wrong key.
    if (Root.Needed("address", "a queue") != Address)
        Root.Fail(Root.At("address"), "the address is not the file's");
    Queue& Q = m_Queues[Address];
    Q.NextMsn = Root.Number("nextmsn", 1).value_or(1);
    // Collected first so that the limit is checked before any message is built.
    std::vector<CQmfCfgNode*> Nodes;
    for (CQmfCfgNode* NodeP = RootP->FirstChild(); NodeP; NodeP = RootP->NextChild())
        Nodes.push_back(NodeP);
    if (Nodes.size() > MaxMessages)
        Root.Fail("a queue holds at most " + std::to_string(MaxMessages) + " messages");
    for (CQmfCfgNode* NodeP : Nodes) {
        SimCmiMessage M = ReadMessage(CSimCfgNode(*NodeP, Path), Address);
        Q.Messages.emplace(M.Key.Msn, std::move(M));
    }
}

// Passes over numbers still queued: with NextMsn 7 and messages 7 and 8 queued, it returns 9 and
// leaves 10. After 4294967295 comes 1, because 0 is no valid index for a message when the file is
// read. The address is marked as changed even if no message follows, so a number taken is not
// given again after a restart.
uint32_t CSimCmiQueues::TakeMsn(uint32_t Address)
{
    Queue& Q = m_Queues[Address];
    while (Q.Messages.count(Q.NextMsn))
        Q.NextMsn = Q.NextMsn == UINT32_MAX ? 1 : Q.NextMsn + 1;
    const uint32_t Msn = Q.NextMsn;
    Q.NextMsn = Msn == UINT32_MAX ? 1 : Msn + 1;
    Touch(Address);
    return Msn;
}

size_t CSimCmiQueues::Count(uint32_t Address) const
{
    const auto It = m_Queues.find(Address);
    return It == m_Queues.end() ? 0 : It->second.Messages.size();
}

// A message already under the same key is replaced. The reference stays good while other messages
// come and go, until this one is removed, as map elements do not move.
SimCmiMessage& CSimCmiQueues::Add(SimCmiMessage Message)
{
    const CmiMessageKey Key = Message.Key;
    Touch(Key.DeviceId);
    return m_Queues[Key.DeviceId].Messages[Key.Msn] = std::move(Message);
}

SimCmiMessage* CSimCmiQueues::Find(const CmiMessageKey& Key)
{
    const auto QueueIt = m_Queues.find(Key.DeviceId);
    if (QueueIt == m_Queues.end()) return nullptr;
    const auto It = QueueIt->second.Messages.find(Key.Msn);
    return It == QueueIt->second.Messages.end() ? nullptr : &It->second;
}

// The queue itself stays when its last message goes, because it still holds the next sequence
// number. Removing an unknown key marks nothing as changed.
void CSimCmiQueues::Remove(const CmiMessageKey& Key)
{
    const auto QueueIt = m_Queues.find(Key.DeviceId);
    if (QueueIt == m_Queues.end() || QueueIt->second.Messages.erase(Key.Msn) == 0) return;
    Touch(Key.DeviceId);
}

std::string CSimCmiQueues::PathOf(uint32_t Address) const
{
    return m_Dir + "/" + std::to_string(Address) + QueueFileSuffix;
}

// An address leaves the set only once its file is written, so a failed one is tried again at the
// next call.
std::vector<std::string> CSimCmiQueues::Flush()
{
    std::vector<std::string> Failed;
    for (auto It = m_Dirty.begin(); It != m_Dirty.end();) {
        if (Write(*It, m_Queues[*It])) {
            It = m_Dirty.erase(It);
        } else {
            Failed.push_back(PathOf(*It));
            ++It;
        }
    }
    return Failed;
}

// Writes the whole queue, not just the change. Each node's index is the sequence number, which
// ReadMessage takes back as the key.
bool CSimCmiQueues::Write(uint32_t Address, const Queue& Q) const
{
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("queue", 0, 1, 0));
    CQmfCfgNode* RootP = FileP->Root();
    *RootP->AddValue("address") = Address;
    *RootP->AddValue("nextmsn") = Q.NextMsn;
    for (const auto& [Msn, Message] : Q.Messages)
        WriteMessage(*RootP->AddChild("message", Msn), Message);
    std::string Text;
    FileP->ExportText(&Text);
    return SimWriteFile(PathOf(Address), Text.data(), Text.size());
}
