// Fixtures for transport tests: the task on a fast ticker, a recording log, a test client whose
// notifications and inbound PDUs can be waited for, and an asynchronous receiver.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfManualTime.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfTicker.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriClient.h"
#include "ZerER/CTriRspRx.h"
#include "ZerER/CTriRspTx.h"
#include "support/ActorTestSupport.h"
#include "support/CRecordingLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QmTest {

using namespace std::chrono_literals;

// Ticks of this many milliseconds stand for the transport's seconds in tests.
constexpr uint32_t FastTickMs = 10;

// Starts the transport task on a ticker of FastTickMs for the test and stops it after. With
// m_ManualClock set before SetUp the ticker follows a clock that only AdvanceTicks moves.
class TransportTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets N ticks pass on the manual clock and returns once the transport thread has handled
    // them.
    void AdvanceTicks(uint32_t N = 1);
    // Lets Ms pass on the manual clock and returns once the transport thread has run every
    // millisecond timer (connect, login) that fell due. A repeating timer fires once per call.
    void AdvanceTimers(uint32_t Ms);

    // Runs Fn on the transport thread and returns its result.
    uint32_t OnTask(std::function<uint32_t()> Fn);
    uint32_t Now() const;

    TQmfRef<CRecordingLog> m_LogP;
    bool m_ManualClock = false;

private:
    std::unique_ptr<AceScope> m_Ace;
    std::unique_ptr<CQmfManualTime> m_ClockP;
    std::unique_ptr<CQmfTicker> m_TickerP;
};

// What a test client was told, in order.
struct ClientNote
{
    enum Kind
    {
        Connect,
        ConnectFail,
        Disconnect,
        DisconnectFail,
        Break,
        Reconnect,
    } What;
    uint32_t Code;
};

// An inbound request or event with its responder (null for an event).
struct Inbound
{
    TQmfRef<CTriPdu> PduP;
    TQmfRef<CTriRspTx> RspP;
    bool Congestion;
};

class CTestClient : public CTriClient
{
public:
    explicit CTestClient(const TriConfig* ConfigP, TQmfRef<CQmfLogSink> LogP = {});

    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) override;
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Connect() override { Note(ClientNote::Connect, 0); }
    void Notify_ConnectFail(uint32_t Code) override { Note(ClientNote::ConnectFail, Code); }
    void Notify_Disconnect(uint32_t Code) override { Note(ClientNote::Disconnect, Code); }
    void Notify_DisconnectFail(uint32_t Code) override { Note(ClientNote::DisconnectFail, Code); }
    void Notify_Break() override { Note(ClientNote::Break, 0); }
    void Notify_Reconnect() override { Note(ClientNote::Reconnect, 0); }

    // Runs on the transport thread for every inbound PDU before it is recorded. Clearing
    // In.RspP leaves the request to the default answer (when one is set) and out of the record.
    void OnInbound(std::function<void(Inbound&)> Fn);
    // The answer the client gives to a request its handler left alone, as an interface answers
    // what it does not support.
    void DefaultAnswer(std::function<TQmfRef<CTriPdu>(CTriPdu&)> Fn);

    std::vector<ClientNote> Notes() const;
    // Waits for the N-th (1-based) note of that kind and returns its code.
    bool WaitNote(ClientNote::Kind What, uint32_t* CodeP = nullptr, size_t Nth = 1,
                  std::chrono::milliseconds Deadline = 10s) const;
    size_t NoteCount(ClientNote::Kind What) const;
    // Waits for the next inbound PDU. Inbound requests still queued when the session ends lose
    // their responders.
    bool NextInbound(Inbound* InP, std::chrono::milliseconds Deadline = 10s);
    size_t InboundCount() const;

    uint32_t ConnectTo(uint16_t Port, const char* HostP = "127.0.0.1",
                       TriTransportType Type = TriTransport_Tcp, const char* IdP = "ops",
                       const char* PwP = "secret");

private:
    void Note(ClientNote::Kind What, uint32_t Code);

    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Cv;
    std::vector<ClientNote> m_Notes;
    std::deque<Inbound> m_Inbound;
    size_t m_InboundTotal = 0;
    std::function<void(Inbound&)> m_OnInbound;
    std::function<TQmfRef<CTriPdu>(CTriPdu&)> m_Default;
};

// An asynchronous receiver that records its outcome; heap-allocated, kept by the test.
class CTestRsp : public CTriRspRx
{
public:
    explicit CTestRsp(CTriEndpoint* EndpointP, const char* NameP = "Test")
        : CTriRspRx(EndpointP, NameP)
    {
    }
    void ProcResult(uint32_t Result) override;
    void ProcPdu(TQmfRef<CTriPdu> PduP) override;

    bool Wait(std::chrono::milliseconds Deadline = 10s) const;
    bool Done() const;
    uint32_t Result() const;
    uint32_t Endings() const;
    TQmfRef<CTriPdu> Response() const;

private:
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Cv;
    uint32_t m_Endings = 0;
    uint32_t m_Result = 0xFFFFFFFF;
    TQmfRef<CTriPdu> m_RspP;
};

} // namespace QmTest
