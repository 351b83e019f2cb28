// The soak run: connections spread over the six interfaces, the kicker that keeps them busy, the
// drain once the time is up, the final billing collection, and the checks with their figures.
#include "qmsoak/SoakRun.h"

#include "Interface/CBdiClient.h"
#include "Interface/CmiResultCodes.h"
#include "Interface/DpiResultCodes.h"
#include "Interface/SqiResultCodes.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/QmfPoolStats.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/TriStart.h"
#include "ZerER/TriTls.h"
#include "facade/FacadeText.h"
#include "qmsoak/CSoakServerProbe.h"
#include "qmsoak/SoakLines.h"
#include "qmsoak/SoakProcess.h"
#include "qmsoak/SoakSlowReaders.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto KickEvery = std::chrono::milliseconds(50);
constexpr auto PollEvery = std::chrono::milliseconds(20);
// How long the closing checks wait for the clients to go, the pools and the server's
// descriptors to come back, and the last reports to be billed.
constexpr auto SettleTime = std::chrono::seconds(30);
constexpr auto ReportsDue = std::chrono::seconds(2);
// How long the server's sessions may take to end after their clients went: a session whose
// connection broke is held for its protocol's hold time, at most a minute.
constexpr auto SessionsEnd = std::chrono::seconds(90);
// The server's pool may hold this many bytes more than at the start once every session ended.
constexpr double ServerPoolSlack = 65536;
constexpr int ProbeTries = 10;

// What the transport, the load and the faults may end any transaction with.
std::set<uint32_t> CommonCodes(const std::set<uint32_t>& FaultCodes)
{
    std::set<uint32_t> Codes = FaultCodes;
    for (const uint32_t Code :
         {TriRc::Timeout, TriRc::SessionEnded, TriRc::TransportFailure, TriRc::LocalCongestion,
          TriRc::RemoteCongestion, TriRc::TransactionLost, TriRc::NoConnection, TriRc::BadAccount,
          TriRc::ReconnectTimeout, TriRc::ConnectRetryExceeded})
        Codes.insert(Code);
    return Codes;
}

// What each interface's server answers under the soak's load: a full device queue, statistics
// not yet written, a subscriber whose add or delete ended unanswered, the end of a subscription
// that a refused or lost session no longer holds.
CSoakLedger::CodeSets InterfaceCodes()
{
    CSoakLedger::CodeSets Codes;
    Codes[size_t(SoakIface::Sdi)] = {TriRc::ObjectNotFound};
    Codes[size_t(SoakIface::Cmi)] = {CmiRc::DeviceQueueFull};
    Codes[size_t(SoakIface::Dpi)] = {QmfRc::RowNotFound, QmfRc::RowExists};
    Codes[size_t(SoakIface::Sqi)] = {QmfRc::FileNotFound, SqiRc::UnsupportedRequest};
    return Codes;
}

std::string CodeText(uint32_t Code)
{
    char Hex[16];
    std::snprintf(Hex, sizeof Hex, "0x%08x", Code);
    const char* NameP = Code == 0 ? "Success" : Tavrin::QuillmorDotNet::QuillmorCodeName(Code);
    return NameP ? std::string(NameP) + " (" + Hex + ")" : std::string(Hex);
}

// The bytes in use of every live pool of the process, by name.
std::map<std::string, uint64_t> PoolsInUse()
{
    std::map<std::string, uint64_t> Used;
    for (const QmfPoolStats& Pool : QmfPoolSnapshot())
        Used[Pool.Name] += Pool.Data.Used;
    return Used;
}

// The pools that hold more than in Before, with what they hold.
std::string PoolsAbove(const std::map<std::string, uint64_t>& Before)
{
    std::string Above;
    for (const auto& [Name, Used] : PoolsInUse()) {
        const auto It = Before.find(Name);
        if (Used > (It == Before.end() ? 0 : It->second))
            Above += " " + Name + " (" + std::to_string(Used) + " bytes)";
    }
    return Above;
}

// Waits until Done() holds or SettleTime passes; whether it held.
bool Settle(const std::function<bool()>& Done, Clock::duration Within = SettleTime)
{
    const auto End = Clock::now() + Within;
    while (!Done()) {
        if (Clock::now() >= End) return false;
        std::this_thread::sleep_for(PollEvery);
    }
    return true;
}

// The records still waiting at the server, collected on a connection of their own.
class CCollector : public CBdiClient
{
public:
    explicit CCollector(TQmfRef<CQmfPool> PoolP)
        : CBdiClient(PoolP, TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>())
    {
    }
    void Notify_Connect() override {}
    void Notify_ConnectFail(uint32_t) override {}
    void Notify_Disconnect(uint32_t) override {}
    void Notify_DisconnectFail(uint32_t) override {}
};

// Fetches until the server has no record left; false when that could not be seen.
bool CollectRest(SoakContext& Ctx)
{
    TQmfRef<CCollector> CollectorP(new CCollector(Ctx.Pools[size_t(SoakIface::Bdi)]));
    // The faults refuse a share of logins: a refused one is tried again.
    for (int Attempt = 0; CollectorP->State() != TriClientState_Connected; ++Attempt) {
        if (Attempt == ProbeTries) return false;
        CollectorP->Connect(&Ctx.Tcp, Ctx.User.c_str(), Ctx.Password.c_str());
        if (!Settle([&] { return CollectorP->State() != TriClientState_Connecting; })) return false;
    }
    bool Empty = false;
    for (int Failures = 0; !Empty && Failures < 10;) {
        TQmfRef<CBdiRecordSet> SetP;
        if (CollectorP->GetNext(128, &SetP) != 0 || !SetP) {
            ++Failures;
            continue;
        }
        SoakReceiveRecords(*SetP, Ctx.Billing);
        Empty = SetP->Count() == 0 && SetP->RemainingCount() == 0;
    }
    CollectorP->Disconnect();
    Settle([&] { return CollectorP->State() == TriClientState_Disconnected; });
    return Empty;
}

class CRun
{
public:
    CRun(const SoakSettings& S, std::ostream& Out)
        : m_S(S), m_Out(Out), m_Ledger(CommonCodes(S.FaultCodes), InterfaceCodes()),
          m_Ctx(m_Ledger, m_Billing, m_Subscribers)
    {
        m_Ctx.Tcp = TriConnectUri(S.Host.c_str(), S.TcpPort, TriTransport_Tcp);
        m_Ctx.Tls = TriConnectUri(S.Host.c_str(), S.TlsPort, TriTransport_Ssl);
        m_Ctx.User = S.User;
        m_Ctx.Password = S.Password;
        for (size_t i = 0; i < SoakIfaceCount; ++i)
            m_Ctx.Pools[i] = QmfCreateMallocPool(
                0, false, (std::string("soak ") + SoakIfaceName(SoakIface(i))).c_str());
    }

    int Run();

private:
    // Fails the run with a line that says why.
    void Fail(const std::string& Why)
    {
        m_Out << "FAILED: " << Why << "\n";
        m_Failed = true;
    }
    void Start();
    void Drive();
    void Drain();
    void Report();
    void CheckProcesses();
    // The server's own figures before any client and after every client went.
    void StartProbe();
    void CheckServerFigures();

    const SoakSettings& m_S;
    std::ostream& m_Out;
    CSoakLedger m_Ledger;
    CSoakBilling m_Billing;
    CSoakSubscribers m_Subscribers;
    SoakContext m_Ctx;
    std::vector<std::unique_ptr<CSoakLine>> m_Lines;
    std::unique_ptr<CSoakSlowReaders> m_SlowP;
    uint64_t m_SlowEnded = 0, m_SlowRefused = 0, m_SlowRequests = 0;
    SoakProcStat m_ServerBefore, m_SelfBefore;
    TQmfRef<CSoakServerProbe> m_ProbeP;
    CSoakServerProbe::Figures m_FiguresBefore;
    std::map<std::string, uint64_t> m_PoolsBefore;
    size_t m_LineCount = 0;
    bool m_Failed = false;
};

void CRun::StartProbe()
{
    for (int Try = 0; Try < ProbeTries && !m_ProbeP; ++Try) {
        TQmfRef<CSoakServerProbe> ProbeP(new CSoakServerProbe(m_Ctx.Pools[size_t(SoakIface::Sdi)]));
        if (ProbeP->Start(m_Ctx.Tcp, m_S.User, m_S.Password) &&
            Settle([&] { return ProbeP->Now().has_value(); }))
            m_ProbeP = ProbeP;
        else
            ProbeP->Disconnect();
    }
    if (!m_ProbeP) {
        Fail("the server's figures (status display pages sessions and pool) cannot be read");
        return;
    }
    m_FiguresBefore = *m_ProbeP->Now();
}

void CRun::CheckServerFigures()
{
    if (!m_ProbeP) return;
    std::optional<CSoakServerProbe::Figures> After;
    const bool Back = Settle(
        [&] {
            After = m_ProbeP->Now();
            return After && After->Sessions <= m_FiguresBefore.Sessions &&
                   After->PoolUsed <= m_FiguresBefore.PoolUsed + ServerPoolSlack;
        },
        SessionsEnd);
    m_Out << "qmsim sessions before: " << m_FiguresBefore.Sessions
          << ", after: " << (After ? After->Sessions : -1)
          << "; qmsim pool bytes in use before: " << int64_t(m_FiguresBefore.PoolUsed)
          << ", after: " << (After ? int64_t(After->PoolUsed) : -1) << "\n";
    if (!Back)
        Fail("qmsim's sessions did not all end, or its pool did not come back within " +
             std::to_string(int64_t(ServerPoolSlack)) + " bytes");
    m_ProbeP->Disconnect();
    Settle([&] { return m_ProbeP->State() == TriClientState_Disconnected; });
    m_ProbeP = nullptr;
}

void CRun::Start()
{
    m_SelfBefore = SoakReadProc(0);
    m_PoolsBefore = PoolsInUse();
    StartProbe();
    if (m_S.ServerPid != 0) m_ServerBefore = SoakReadProc(m_S.ServerPid);
    const uint32_t Lines =
        m_S.Connections > m_S.SlowReaders ? m_S.Connections - m_S.SlowReaders : 0;
    for (uint32_t i = 0; i < Lines; ++i) {
        const bool Tls = !m_S.CaFile.empty() && i % 100 < m_S.TlsPercent;
        m_Lines.push_back(SoakMakeLine(SoakIface(i % SoakIfaceCount), m_Ctx, i, Tls, m_S.Window));
    }
    m_LineCount = m_Lines.size();
    m_SlowP = std::make_unique<CSoakSlowReaders>(m_S.SlowReaders, m_S.Host, m_S.TcpPort, m_S.User,
                                                 m_S.Password);
}

void CRun::Drive()
{
    const auto End = Clock::now() + std::chrono::seconds(m_S.Seconds);
    while (Clock::now() < End) {
        for (auto& LineP : m_Lines)
            LineP->Kick();
        std::this_thread::sleep_for(KickEvery);
    }
    m_Ctx.Stopping = true;
    m_SlowP->Stop();
    m_SlowEnded = m_SlowP->Ended();
    m_SlowRefused = m_SlowP->Refused();
    m_SlowRequests = m_SlowP->Requests();
    m_SlowP.reset();
}

void CRun::Drain()
{
    if (!Settle([&] { return m_Ledger.Open() == 0; }, std::chrono::seconds(m_S.DrainSeconds)))
        Fail(std::to_string(m_Ledger.Open()) + " transactions still under way " +
             std::to_string(m_S.DrainSeconds) + " s after the soak stopped");
    // The provisioning lines check their subscribers as they stop.
    for (auto& LineP : m_Lines)
        LineP->Stop();
    if (!Settle([&] {
            bool Down = true;
            for (auto& LineP : m_Lines)
                Down = LineP->Stop() && Down;
            return Down;
        }))
        Fail("clients still connected " + std::to_string(SettleTime.count()) + " s after stop");
    std::this_thread::sleep_for(ReportsDue);
    if (!CollectRest(m_Ctx)) Fail("the billing records left at the server could not be collected");
    m_Lines.clear();
}

void CRun::CheckProcesses()
{
    CheckServerFigures();
    if (!Settle([&] { return PoolsAbove(m_PoolsBefore).empty(); }))
        Fail("qmsoak's pools hold more than at the start:" + PoolsAbove(m_PoolsBefore));
    m_Out << "qmsoak pools: " << m_PoolsBefore.size() << " back to their start\n";
    // Resident memory is told, not checked: the heap keeps what was freed (the pools are
    // checked instead), and the driver's own holds the ledger.
    const auto Within = [&](const SoakProcStat& Now, const SoakProcStat& Before) {
        return Now.Descriptors <= Before.Descriptors + int(m_S.DescriptorSlack);
    };
    SoakProcStat Self;
    if (!Settle([&] { return Within(Self = SoakReadProc(0), m_SelfBefore); }))
        Fail("qmsoak's descriptors did not come back to their start");
    m_Out << "qmsoak before: " << SoakProcText(m_SelfBefore) << "\n"
          << "qmsoak after:  " << SoakProcText(Self) << "\n";
    if (m_S.ServerPid == 0) {
        m_Out << "qmsim: not checked (no --server-pid)\n";
        return;
    }
    SoakProcStat Server;
    if (!Settle([&] { return Within(Server = SoakReadProc(m_S.ServerPid), m_ServerBefore); }))
        Fail("qmsim's descriptors did not come back to their start within " +
             std::to_string(m_S.DescriptorSlack));
    if (m_S.PeakMb != 0 && Server.PeakRssKb > uint64_t(m_S.PeakMb) * 1024)
        Fail("qmsim's peak resident memory is above " + std::to_string(m_S.PeakMb) + " MiB");
    m_Out << "qmsim before:  " << SoakProcText(m_ServerBefore) << "\n"
          << "qmsim after:   " << SoakProcText(Server) << "\n";
}

void CRun::Report()
{
    const CSoakLedger::Figures F = m_Ledger.Tally();
    uint64_t All = 0;
    for (size_t i = 0; i < SoakIfaceCount; ++i) {
        All += F.Begun[i];
        m_Out << "transactions " << SoakIfaceName(SoakIface(i)) << ": " << F.Begun[i] << "\n";
        for (const auto& [Key, Count] : F.Ends)
            if (Key.first == SoakIface(i))
                m_Out << "    " << CodeText(Key.second) << ": " << Count << "\n";
    }
    m_Out << "transactions: " << All << ", doubled ends " << F.Doubled << ", ends of unknown ids "
          << F.Unknown << ", without an end " << F.Open << ", unlisted codes " << F.Unlisted
          << "\n";
    for (const auto& [Iface, Code] : F.UnlistedSamples)
        m_Out << "    unlisted: " << SoakIfaceName(Iface) << " " << CodeText(Code) << "\n";
    if (F.Doubled || F.Unknown || F.Open || F.Unlisted)
        Fail("a transaction did not end exactly once with a listed code");
    m_Out << "connections: " << m_LineCount << " clients and " << m_S.SlowReaders
          << " slow readers; connect failures " << m_Ctx.ConnectFails << ", sessions ended "
          << m_Ctx.Disconnects << "; status updates " << m_Ctx.Updates << "\n"
          << "slow readers: " << m_SlowRequests << " requests unread, ended by the server "
          << m_SlowEnded << ", logins that failed " << m_SlowRefused << "\n";
    const CSoakBilling::Figures B = m_Billing.Check();
    m_Out << "messages taken: " << B.Taken << " (submits without an answer " << B.Unsure
          << "); billing records " << B.Records << ": lost " << B.Lost << ", doubled " << B.Doubled
          << ", unknown " << B.Unknown << "\n";
    for (const std::string& Sample : B.Samples)
        m_Out << "    " << Sample << "\n";
    if (B.Lost || B.Doubled || B.Unknown) Fail("billing records lost, doubled or unknown");
    const CSoakSubscribers::Figures D = m_Subscribers.Tally();
    m_Out << "subscribers: " << D.Checked << " (" << D.Unsure << " without an answer): lost "
          << D.Lost << ", left after their delete or refusal " << D.Stale << ", doubled "
          << D.Doubled << ", not read back " << D.Unread << "\n";
    if (D.Lost || D.Stale || D.Doubled || D.Unread)
        Fail("subscribers lost, left, doubled or not read back");
}

int CRun::Run()
{
    Start();
    m_Out << "qmsoak: " << m_Lines.size() << " clients over ssi cmi dpi sdi sqi bdi and "
          << m_S.SlowReaders << " slow readers for " << m_S.Seconds << " s" << std::endl;
    Drive();
    Drain();
    Report();
    CheckProcesses();
    m_Out << (m_Failed ? "qmsoak: FAILED" : "qmsoak: passed") << std::endl;
    return m_Failed ? 1 : 0;
}

} // namespace

int SoakRun(const SoakSettings& Settings, std::ostream& Out)
{
    if (!Settings.CaFile.empty() && Tri_TlsTrust(Settings.CaFile.c_str(), nullptr) != 0) {
        Out << "qmsoak: " << Settings.CaFile << " cannot be trusted\n";
        return 1;
    }
    return CRun(Settings, Out).Run();
}
