// The server probe: subscribing to the simulator's pages and keeping their last values.
#include "qmsoak/CSoakServerProbe.h"

#include "Interface/CSdiUpdate.h"

#include <chrono>
#include <thread>

namespace {

// Runs a status display client that subscribes to two pages and keeps the newest number of each
// field it needs. Start connects, subscribes and stores the two page numbers; Notify_Update
// matches updates against those numbers and files the values; Now adds them up. The page numbers
// and the values are shared among these three methods, so each touches them only under m_Lock.
constexpr uint32_t PoolUsedField = 1;
constexpr int ConnectPolls = 500;
constexpr auto ConnectPoll = std::chrono::milliseconds(20);

// A field's number, whatever its kind.
std::optional<double> NumberOf(const CSdiUpdate& Update)
{
    int32_t Signed = 0;
    uint32_t Unsigned = 0;
    double Double = 0;
    if (Update.GetVal(&Signed)) return Signed;
    if (Update.GetVal(&Unsigned)) return Unsigned;
    if (Update.GetVal(&Double)) return Double;
    return std::nullopt;
}

} // namespace

CSoakServerProbe::CSoakServerProbe(TQmfRef<CQmfPool> PoolP)
    : CSdiClient(PoolP, TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>())
{
}

bool CSoakServerProbe::Start(const TriConnectUri& Uri, const std::string& User,
                             const std::string& Password)
{
    Connect(&Uri, User.c_str(), Password.c_str());
    // Waits at most 500 polls of 20 ms, about 10 seconds. Running out is not tested here: the
    // subscriptions below are tried anyway, and a nonzero result from either makes Start return
    // false.
    for (int i = 0; i < ConnectPolls && State() != TriClientState_Connected; ++i)
        std::this_thread::sleep_for(ConnectPoll);
    uint32_t Sessions = 0, Pool = 0;
    if (PageSubscribe("sessions", &Sessions) != 0 || PageSubscribe("pool", &Pool) != 0)
        return false;
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_SessionsPage = Sessions;
    m_PoolPage = Pool;
    return true;
}

void CSoakServerProbe::Notify_Update(TQmfRef<CSdiUpdateList> ListP)
{
    if (!ListP->Decode()) return;
    std::lock_guard<std::mutex> Guard(m_Lock);
    ListP->Rewind();
    while (const CSdiUpdate* UpdateP = ListP->NextUpdateP()) {
        const std::optional<double> Value = NumberOf(*UpdateP);
        if (!Value) continue;
        // Assigning by field number replaces the old value, so a field going from 3 to 5 counts as
        // 5, not 8.
        if (UpdateP->PageNum() == m_SessionsPage) m_Sessions[UpdateP->FieldNum()] = *Value;
        if (UpdateP->PageNum() == m_PoolPage && UpdateP->FieldNum() == PoolUsedField)
            m_PoolUsed = *Value;
    }
}

std::optional<CSoakServerProbe::Figures> CSoakServerProbe::Now() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    // No figures are given until at least one sessions field and the pool value have arrived, so a
    // caller cannot mistake "not told yet" for zero.
    if (m_Sessions.empty() || !m_PoolUsed) return std::nullopt;
    Figures F;
    for (const auto& [Field, Count] : m_Sessions)
        F.Sessions += int64_t(Count);
    F.PoolUsed = *m_PoolUsed;
    return F;
}
