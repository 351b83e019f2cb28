// Transport test fixtures.
#include "support/TransportFixture.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriConnectUri.h"
#include "ZerER/TriStart.h"
#include "support/TestProtocol.h"
#include "support/WaitFor.h"

#include <ace/Event_Handler.h>

#include <algorithm>
#include <atomic>

namespace QmTest {

// The order follows the raw pointers handed on: the ticker gets the clock's and Tri_Start gets the
// ticker's, so each object must exist before its user. Without m_ManualClock the ticker is given a
// null clock.
void TransportTest::SetUp()
{
    m_Ace = std::make_unique<AceScope>();
    if (m_ManualClock) m_ClockP = std::make_unique<CQmfManualTime>(ACE_Time_Value(1000));
    m_TickerP =
        std::make_unique<CQmfTicker>(m_ClockP.get(), QmfCreateMallocPool(0), FastTickMs, "Fast");
    m_LogP = new CRecordingLog;
    ASSERT_EQ(Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(m_LogP.Get()), m_TickerP.get(),
                        nullptr, false),
              0u);
    // A manual clock's ticker numbers its ticks once its thread runs: tests read them from then.
    if (m_ManualClock) {
        ASSERT_TRUE(WaitFor([&] { return m_TickerP->Waiting(); }));
    }
}

void TransportTest::TearDown()
{
    // The task is stopped before the ticker and clock it was started on are destroyed. EXPECT
    // rather than ASSERT lets the resets below run even when the stop reports an error.
    EXPECT_EQ(Tri_Stop(), 0u);
    m_TickerP.reset();
    m_ClockP.reset();
    m_Ace.reset();
}

void TransportTest::AdvanceTicks(uint32_t N)
{
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for a
    // fatal failure.
    ASSERT_TRUE(m_ClockP);
    for (uint32_t i = 0; i < N; ++i) {
        // A waiting ticker has caught up with every step the clock made before (a timer's step
        // may span several ticks), so the next tick is the one this step makes.
        ASSERT_TRUE(WaitFor([&] { return m_TickerP->Waiting(); }));
        const uint32_t Next = Tri_CurrentTime() + 1;
        // ACE_Time_Value takes seconds and microseconds: 10 ms per tick is 10 * 1000 = 10000
        // microseconds, exactly one tick.
        m_ClockP->Advance(ACE_Time_Value(0, FastTickMs * 1000));
        ASSERT_TRUE(WaitFor([&] { return Tri_CurrentTime() == Next; }));
        // The tick was posted before the count moved on: a command posted now runs after it.
        OnTask([] { return 0u; });
    }
}

namespace {

// A one-shot timer that tells when it has fired.
class CTimerMark : public ACE_Event_Handler
{
public:
    int handle_timeout(const ACE_Time_Value&, const void*) override
    {
        m_Fired = true;
        return 0;
    }
    // Atomic because the transport thread sets it while the test thread polls it.
    std::atomic<bool> m_Fired{false};
};

} // namespace

// A mark due when the clock has moved on fires in the same pass as every timer due by then; a
// command posted once it fired runs after that pass's timers.
void TransportTest::AdvanceTimers(uint32_t Ms)
{
    ASSERT_TRUE(m_ClockP);
    // The mark lives on this stack frame while the timer queue holds its address, so the function
    // must not return with the timer still pending.
    CTimerMark Mark;
    long Id = -1;
    // The timer is scheduled on the transport thread. Id can be captured by reference because
    // OnTask comes back only with Fn's result.
    OnTask([&] {
        Id = Tri_TaskP()->ScheduleTimer(&Mark, nullptr, Ms, 0);
        return 0u;
    });
    ASSERT_NE(Id, -1);
    ACE_Time_Value Step;
    // msec() splits the value into seconds and microseconds: 2500 becomes 2 s and 500000
    // microseconds.
    Step.msec(long(Ms));
    m_ClockP->Advance(Step);
    const bool Fired = WaitFor([&] { return Mark.m_Fired.load(); });
    // The cancel must come before the ASSERT, which returns from the function and ends the life of
    // Mark. Running it on the transport thread keeps it from overlapping handle_timeout.
    if (!Fired) OnTask([&] { return Tri_TaskP()->CancelTimer(Id) ? 0u : 1u; });
    ASSERT_TRUE(Fired);
    OnTask([] { return 0u; });
}

uint32_t TransportTest::OnTask(std::function<uint32_t()> Fn)
{
    return RunOn(*Tri_TaskP(), std::move(Fn));
}

uint32_t TransportTest::Now() const
{
    return Tri_CurrentTime();
}

CTestClient::CTestClient(const TriConfig* ConfigP, TQmfRef<CQmfLogSink> LogP)
    : CTriClient(ConfigP, QmfCreateMallocPool(0, false, "TestClient"), LogP, LogP)
{
}

TQmfRef<CTriPdu> CTestClient::NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    return TestNewPdu(PoolP(), PduID, PduLen, OdaLen);
}

// The test's handler sees the PDU first and may change the Inbound. An event, or a request whose
// responder is still in place, is then queued for NextInbound; a request whose responder was
// cleared goes to the default answer if there is one.
void CTestClient::Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion)
{
    Inbound In{PduP, TQmfRef<CTriRspTx>(RspP), LocalCongestion};
    std::function<void(Inbound&)> Fn;
    std::function<TQmfRef<CTriPdu>(CTriPdu&)> Default;
    {
        // The callbacks are copied under the lock and called without it, so a handler can use
        // Notes() or OnInbound() on this client without deadlocking on the mutex.
        std::lock_guard<std::mutex> Lock(m_Mutex);
        Fn = m_OnInbound;
        Default = m_Default;
    }
    if (Fn) Fn(In);
    if (RspP && !In.RspP) {
        // A handler may have responded itself before clearing In.RspP; the check on Answered()
        // prevents a second response.
        if (Default && !RspP->Answered()) RspP->Respond(Default(*PduP));
        return;
    }
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Inbound.push_back(In);
    ++m_InboundTotal;
    m_Cv.notify_all();
}

void CTestClient::OnInbound(std::function<void(Inbound&)> Fn)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_OnInbound = std::move(Fn);
}

void CTestClient::DefaultAnswer(std::function<TQmfRef<CTriPdu>(CTriPdu&)> Fn)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Default = std::move(Fn);
}

void CTestClient::Note(ClientNote::Kind What, uint32_t Code)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    // Responders hold the client: kept past the end of the session they would keep it alive.
    if (What == ClientNote::Disconnect)
        for (Inbound& In : m_Inbound)
            In.RspP = static_cast<CTriRspTx*>(nullptr);
    m_Notes.push_back({What, Code});
    // WaitNote and NextInbound wait on the same condition variable for different things, so waking
    // a single thread could pick the wrong one.
    m_Cv.notify_all();
}

std::vector<ClientNote> CTestClient::Notes() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Notes;
}

size_t CTestClient::NoteCount(ClientNote::Kind What) const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return size_t(std::count_if(m_Notes.begin(), m_Notes.end(),
                                [What](const ClientNote& N) { return N.What == What; }));
}

bool CTestClient::WaitNote(ClientNote::Kind What, uint32_t* CodeP, size_t Nth,
                           std::chrono::milliseconds Deadline) const
{
    std::unique_lock<std::mutex> Lock(m_Mutex);
    const ClientNote* FoundP = nullptr;
    // The notes are counted afresh on each wake-up. With Connect, Break, Connect recorded, Nth = 2
    // for Connect finds the third note. An Nth of 0 never matches, since Seen is at least 1 when
    // compared.
    const bool Ok = m_Cv.wait_for(Lock, Deadline, [&] {
        size_t Seen = 0;
        for (const ClientNote& N : m_Notes)
            if (N.What == What && ++Seen == Nth) {
                FoundP = &N;
                return true;
            }
        return false;
    });
    // FoundP points into m_Notes, which a new note could reallocate; it is valid here because the
    // lock has been held since the predicate found it. On a time-out *CodeP is left unchanged.
    if (Ok && CodeP) *CodeP = FoundP->Code;
    return Ok;
}

bool CTestClient::NextInbound(Inbound* InP, std::chrono::milliseconds Deadline)
{
    std::unique_lock<std::mutex> Lock(m_Mutex);
    // On a time-out *InP is left as it was.
    if (!m_Cv.wait_for(Lock, Deadline, [this] { return !m_Inbound.empty(); })) return false;
    *InP = m_Inbound.front();
    m_Inbound.pop_front();
    return true;
}

size_t CTestClient::InboundCount() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    // This is the total ever recorded, not the queue length: after three arrivals and two
    // NextInbound calls it is still 3.
    return m_InboundTotal;
}

uint32_t CTestClient::ConnectTo(uint16_t Port, const char* HostP, TriTransportType Type,
                                const char* IdP, const char* PwP)
{
    TriConnectUri Uri(HostP, Port, Type);
    return Connect(&Uri, IdP, PwP);
}

void CTestRsp::ProcResult(uint32_t Result)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    // Both kinds of ending add to the count, so a test can tell from Endings() whether a receiver
    // was ended more than once.
    ++m_Endings;
    m_Result = Result;
    m_Cv.notify_all();
}

void CTestRsp::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    ++m_Endings;
    // A response counts as result 0. Until an ending arrives, Result() gives the initial
    // 0xFFFFFFFF.
    m_Result = 0;
    m_RspP = PduP;
    m_Cv.notify_all();
}

bool CTestRsp::Wait(std::chrono::milliseconds Deadline) const
{
    std::unique_lock<std::mutex> Lock(m_Mutex);
    // The predicate looks at the count, so an ending that came before this call is seen at once
    // instead of being waited for.
    return m_Cv.wait_for(Lock, Deadline, [this] { return m_Endings != 0; });
}

bool CTestRsp::Done() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Endings != 0;
}

uint32_t CTestRsp::Result() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Result;
}

uint32_t CTestRsp::Endings() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Endings;
}

TQmfRef<CTriPdu> CTestRsp::Response() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_RspP;
}

} // namespace QmTest
