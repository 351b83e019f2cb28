// The simulated messaging interface: its files in the data directory, the routing of each
// request to its handler, the sessions, the timer and writing what changed.
#include "qmsim/services/cmi/CSimCmiService.h"

#include "Interface/CIfSinkPdu.h"
#include "Interface/CmiResultCodes.h"
#include "Interface/TIfDispatch.h"
#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/TriStart.h"
#include "qmsim/CSimulator.h"
#include "qmsim/SimCfg.h"
#include "qmsim/SimFiles.h"
#include "qmsim/services/cmi/CSimCmiDeviceFile.h"
#include "qmsim/services/cmi/CSimCmiProvisioned.h"
#include "qmsim/services/dpi/CSimDpiService.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Joins the device table, schedule, queues and mailboxes into one service and drives them with a
// single timer. Requests enter through Answer, which sends each to its Receive handler. OnTimer
// makes reports due, pumps the mailboxes and writes changes whose delay is over, then arms the
// timer for whatever comes next. Wake and Keep are how the rest asks for that timer: Wake for a
// run, Keep for a delayed write.
std::string Made(const std::string& Dir, const char* NameP)
{
    SimMakeDirectory(Dir);
    return Dir + "/" + NameP;
}

} // namespace

// The order of the members matters: m_StartNotes exists before the parts that add to it, and the
// schedule's path makes the cmi directory before the queues make theirs inside it.
CSimCmiService::CSimCmiService(const SimServiceContext& Context)
    : m_Sim(Context.Sim), m_PoolP(Context.Sim.PoolP()), m_Dir(Context.DataDir + "/" + DirNameP),
      m_Schedule(Made(m_Dir, CSimCmiSchedule::FileNameP), &m_StartNotes),
      m_Queues(m_Dir + "/queues", &m_StartNotes)
{
    // The device file is added first, as its entries go before the provisioned ones.
    m_Devices.Add(std::make_unique<CSimCmiDeviceFile>(m_Dir + "/" + CSimCmiDeviceFile::FileNameP,
                                                      &m_StartNotes));
    m_Devices.Add(std::make_unique<CSimCmiProvisioned>(CSimDpiService::PathIn(Context.DataDir)));
    LoadCookies();
    for (const std::string& Note : m_StartNotes)
        m_Sim.Print("qmsim: " + Note);
    m_StartNotes.clear();
    Restore();
    // The timer is the transport's: the reports read from the queues start there.
    Tri_RunOnTask([this] {
        if (m_Queues.Dirty() || m_CookiesChanged) Keep();
        Wake(0);
    });
}

CSimCmiService::~CSimCmiService()
{
    // The timer's callback uses this object, so it is cancelled first; Flush then writes what was
    // still waiting for its delay.
    Tri_RunOnTask([this] { m_Timer.Cancel(); });
    Flush();
}

bool CSimCmiService::Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder)
{
    // Every session that asked anything is known to inject commands.
    Info(Session);
    if (dynamic_cast<CIfSinkPdu*>(&Request)) return false;
    // Settled before the dispatch, so that no handler reads a request whose data is incomplete.
    if (dynamic_cast<CQmfTrashPdu*>(&Request) || Request.OdaTrunc()) {
        Respond<CCmiRspTx>(Request, Responder, QmfRc::MemAllocFail);
        return true;
    }
    if (TIfDispatch<CmiPduTypes>::Call(*this, Request, Session, Responder)) return true;
    // The server's requests and the answers, sent by a client.
    Respond<CCmiRspTx>(Request, Responder, CmiRc::TransactionNotSupported);
    return true;
}

void CSimCmiService::Resumed(CKitSession& Session)
{
    m_Mailboxes.Resumed(Session);
}

void CSimCmiService::Ended(CKitSession& Session)
{
    m_Mailboxes.Ended(Session);
    m_Sessions.erase(&Session);
    // The binds hold plain session pointers, so each one to this session has to go now; a SIF left
    // without binders is dropped and can be bound fully again.
    for (auto It = m_Binds.begin(); It != m_Binds.end();) {
        SifBind& B = It->second;
        if (B.FullP == &Session) B.FullP = nullptr;
        B.Partial.erase(std::remove(B.Partial.begin(), B.Partial.end(), &Session), B.Partial.end());
        It = !B.FullP && B.Partial.empty() ? m_Binds.erase(It) : std::next(It);
    }
}

void CSimCmiService::Wake(uint32_t Ms)
{
    const Clock::time_point At = Clock::now() + std::chrono::milliseconds(Ms);
    // The timer is only ever moved forward: armed for 50 ms, a call for 100 changes nothing, and
    // OnTimer arms it again for the later time.
    if (m_Timer.Armed() && m_WakeAt <= At) return;
    if (m_Timer.Arm(Ms)) m_WakeAt = At;
}

void CSimCmiService::OnTimer()
{
    const Clock::time_point Now = Clock::now();
    while (!m_Due.empty() && m_Due.begin()->first <= Now) {
        // Copied before the erase, which destroys the entry; MakeDue is then free to change m_Due.
        const auto [Key, Report] = m_Due.begin()->second;
        m_Due.erase(m_Due.begin());
        MakeDue(Key, Report);
    }
    m_Mailboxes.Pump();
    if (m_FlushAt && *m_FlushAt <= Now) Flush();
    std::optional<Clock::time_point> Next;
    if (!m_Due.empty()) Next = m_Due.begin()->first;
    if (m_FlushAt && (!Next || *m_FlushAt < *Next)) Next = m_FlushAt;
    // The cast drops fractions, so 1 is added: 4.6 ms left becomes 5, where 4 would wake the timer
    // before anything is due. A time already past gives 0.
    if (Next)
        Wake(uint32_t(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(*Next - Now).count() + 1)));
}

void CSimCmiService::Keep()
{
    // The first change sets the deadline and later ones do not move it, so steady changes cannot
    // put off the write.
    if (m_FlushAt) return;
    m_FlushAt = Clock::now() + std::chrono::milliseconds(FlushMs);
    Wake(FlushMs);
}

void CSimCmiService::Flush()
{
    m_FlushAt.reset();
    for (const std::string& Path : m_Queues.Flush())
        m_Sim.Print("qmsim: " + Path + ": cannot be written; tried again on the next change");
    if (!m_CookiesChanged) return;
    // Stays set after a failure, so the next flush tries again. No new deadline is set here; that
    // takes another call of Keep.
    m_CookiesChanged = !SaveCookies();
    if (m_CookiesChanged)
        m_Sim.Print("qmsim: " + m_Dir + "/" + CookiesFileNameP + ": cannot be written");
}

// No file means no cookies yet. Unlike a bad queue file, a bad cookie file is not passed over: the
// exception leaves the constructor.
void CSimCmiService::LoadCookies()
{
    const std::string Path = m_Dir + "/" + CookiesFileNameP;
    if (!SimExists(Path)) return;
    TQmfRef<CQmfCfgFile> FileP = SimReadCfgText(Path, CSimCmiQueues::MaxFileSize);
    const CSimCfgNode Root(*FileP->Root(), Path);
    Root.CheckNames({"cookie"});
    for (const uint32_t Ndx : Root.Indexes("cookie")) {
        if (m_Cookies.size() == MaxCookies)
            Root.Fail("at most " + std::to_string(MaxCookies) + " cookies");
        m_Cookies.insert(*Root.Number("cookie", 1, UINT32_MAX, Ndx));
    }
}

bool CSimCmiService::SaveCookies() const
{
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("cookies", 0, 1, 0));
    uint32_t Ndx = 0;
    // The indexes are numbered afresh from 1 at each write; only the values matter when the file
    // is read.
    for (const uint32_t Cookie : m_Cookies)
        *FileP->Root()->AddValue("cookie", ++Ndx) = Cookie;
    std::string Text;
    FileP->ExportText(&Text);
    return SimWriteFile(m_Dir + "/" + CookiesFileNameP, Text.data(), Text.size());
}

std::string CSimCmiService::Control(CQmfCfgNode& Command)
{
    const CSimCfgNode Node(Command, std::string());
    const std::string Name = Node.Text("command").value_or("");
    if (Name != "inject") throw std::runtime_error("the commands of cmi are: inject");
    return Inject(Node);
}
