// An interface client connected to a scripted server on loopback, with a running transport and
// a recording of what the client notifies and logs: the fixture of the byte-level tests of an
// interface's client, which play the server frame by frame.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriStart.h"
#include "support/CRecordingLog.h"
#include "support/CScriptedServer.h"
#include "support/PduTestData.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace QmTest {

// ClientT with its connection notifications as lines of a recording log (level 'n').
template <typename ClientT> class TNotingClient : public ClientT
{
public:
    using ClientT::ClientT;

    void Notify_Connect() override { Note("connect"); }
    void Notify_ConnectFail(uint32_t Code) override { Note("connect fail " + Hex(Code)); }
    void Notify_Disconnect(uint32_t Code) override { Note("disconnect " + Hex(Code)); }
    void Notify_DisconnectFail(uint32_t Code) override { Note("disconnect fail " + Hex(Code)); }

    const CRecordingLog& Notes() const { return *m_NotesP; }

protected:
    // For the notifications an interface's own test client adds.
    void Note(const std::string& Text) { m_NotesP->LogText('n', Text.c_str()); }

private:
    TQmfRef<CRecordingLog> m_NotesP = new CRecordingLog;
};

// One synchronous request of an interface's client and the exchange it makes: the call (whose
// outcome it returns as text), the request it sends (identifier, lifetime, body and data), the
// answer the server gives, and the outcome and transaction name expected.
template <typename ClientT> struct TRequestCase
{
    const char* Name;
    std::function<std::string(ClientT&)> Call;
    uint16_t PduID;
    uint32_t Lifetime;
    Bytes Body;
    Bytes Oda;
    std::function<TQmfRef<CTriPdu>()> Answer;
    std::string Outcome;
    const char* TxName;
};

// Field by field, naming the first that differs.
inline testing::AssertionResult SameConfig(const TriConfig& A, const TriConfig& B)
{
    const struct
    {
        const char* NameP;
        uint32_t Left, Right;
    } Fields[] = {
        {"ConnectTimeoutMs", A.ConnectTimeoutMs, B.ConnectTimeoutMs},
        {"Spare1", A.Spare1, B.Spare1},
        {"ReconnectAttempts", A.ReconnectAttempts, B.ReconnectAttempts},
        {"LoginTimeoutMs", A.LoginTimeoutMs, B.LoginTimeoutMs},
        {"BreakHoldMs", A.BreakHoldMs, B.BreakHoldMs},
        {"Spare2", A.Spare2, B.Spare2},
        {"Tag", uint32_t(A.Tag[0] | A.Tag[1] << 8), uint32_t(B.Tag[0] | B.Tag[1] << 8)},
        {"Version", A.Version, B.Version},
        {"MaxPending", A.MaxPending, B.MaxPending},
    };
    for (const auto& F : Fields)
        if (F.Left != F.Right)
            return testing::AssertionFailure() << F.NameP << " " << F.Left << " != " << F.Right;
    if (std::string(A.NameP) != B.NameP)
        return testing::AssertionFailure() << "NameP " << A.NameP << " != " << B.NameP;
    return testing::AssertionSuccess();
}

// Connects Client to the server on Port of this machine and waits until it is connected (false
// when it is not within the deadline); disconnects it and waits until it is.
template <typename ClientT> bool ConnectTo(ClientT& Client, uint16_t Port)
{
    const TriConnectUri Uri("127.0.0.1", Port, TriTransport_Tcp);
    return Client.Connect(&Uri, "operator", "secret") == 0 && Client.Notes().WaitFor("n connect");
}
template <typename ClientT> void Disconnect(ClientT& Client)
{
    if (Client.State() != TriClientState_Connected) return;
    Client.Disconnect();
    WaitFor([&] { return Client.State() == TriClientState_Disconnected; });
}

// Each test gets a transport, a scripted server and a connected client of ClientT, made from
// (MemAlloc, topic log, main log) and noting its connection as TNotingClient does.
template <typename ClientT> class TScriptedClientTest : public TransportTest
{
protected:
    // GeneralRspID is the interface's general answer; MaxPend is what the server announces;
    // MemAlloc limits the client's pool (0: no limit).
    explicit TScriptedClientTest(uint16_t GeneralRspID, uint32_t MaxPend = 10,
                                 uint32_t MemAlloc = 0)
        : m_GeneralRspID(GeneralRspID), m_MaxPend(MaxPend), m_MemAlloc(MemAlloc)
    {
        // Request lifetimes pass only when a test moves the clock (AdvanceTicks), so that a
        // loaded machine never times a request out.
        m_ManualClock = true;
    }

    void SetUp() override
    {
        TransportTest::SetUp();
        SinkP = new CRecordingLog;
        ClientP =
            new ClientT(m_MemAlloc, TQmfRef<CQmfLogSink>(SinkP.Get()), TQmfRef<CQmfLogSink>());
        const TriConnectUri Uri("127.0.0.1", Peer.Port(), TriTransport_Tcp);
        ASSERT_EQ(ClientP->Connect(&Uri, "operator", "secret"), 0u);
        ASSERT_TRUE(Peer.AcceptLogin(m_MaxPend, &Login)) << Dump();
        ASSERT_TRUE(ClientP->Notes().WaitFor("n connect")) << Dump();
    }

    void TearDown() override
    {
        if (ClientP) {
            Disconnect(*ClientP);
            ClientP = nullptr;
        }
        TransportTest::TearDown();
    }

    // Runs a synchronous request on its own thread, as a caller would, while the test plays
    // the server.
    template <typename Fn> auto Async(Fn&& Call) { return std::async(std::launch::async, Call); }

    // The next frame from the client, which must be of PduID and of type Type.
    ParsedFrame Next(uint16_t PduID, uint8_t Type = CTriPdu::PduRequest)
    {
        auto Frame = Peer.ReadFrame();
        EXPECT_TRUE(Frame) << "nothing sent";
        if (!Frame) return {};
        EXPECT_EQ(Frame->Head.PduID, PduID);
        EXPECT_EQ(Frame->Head.PduInfo >> 6, Type);
        return *Frame;
    }

    // Moves the clock past the deadline of the request the client sent as Frame.
    void Outlive(const ParsedFrame& Frame)
    {
        const uint32_t Now = Tri_CurrentTime();
        AdvanceTicks(Frame.Head.Deadline >= Now ? Frame.Head.Deadline - Now + 1 : 1);
    }

    // The next request is of PduID with serial number SerN, body Body and data Oda, due
    // Lifetime seconds after Before, the tick when it was made (or after the ticks since).
    void ExpectRequest(uint16_t PduID, uint32_t SerN, uint32_t Lifetime, uint32_t Before,
                       const Bytes& Body, const Bytes& Oda)
    {
        const ParsedFrame Frame = Next(PduID);
        EXPECT_EQ(Frame.Head.SerN, SerN);
        EXPECT_GE(Frame.Head.Deadline, Before + Lifetime);
        EXPECT_LE(Frame.Head.Deadline, Tri_CurrentTime() + Lifetime);
        EXPECT_TRUE(SameBytes(Frame.Body, Body));
        EXPECT_TRUE(SameBytes(Frame.Oda, Oda));
    }

    // The login envelope carried the configuration's tag and version.
    bool LoggedInWith(const TriConfig& Config) const
    {
        return Login.Tag[0] == Config.Tag[0] && Login.Tag[1] == Config.Tag[1] &&
               Login.Version == Config.Version;
    }

    // Runs Call on its own thread, expects the request it sends as ExpectRequest does, answers
    // it with Answer and returns what Call returned.
    template <typename Fn>
    auto Exchange(Fn&& Call, uint16_t PduID, uint32_t SerN, uint32_t Lifetime, const Bytes& Body,
                  const Bytes& Oda, CTriPdu& Answer)
    {
        const uint32_t Before = Tri_CurrentTime();
        auto Result = Async(Call);
        ExpectRequest(PduID, SerN, Lifetime, Before, Body, Oda);
        EXPECT_TRUE(Peer.Send(Answer, SerN));
        EXPECT_EQ(Result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return Result.get();
    }

    // Each case's exchange in turn, from serial number 0: the request it sends, the outcome of
    // its answer and the line its transaction logs. CaseClientT is ClientT or a base of it.
    template <typename CaseClientT>
    void ExpectRequestCases(const std::vector<TRequestCase<CaseClientT>>& Cases)
    {
        uint32_t SerN = 0;
        for (const TRequestCase<CaseClientT>& C : Cases) {
            SCOPED_TRACE(C.Name);
            EXPECT_EQ(Exchange([&] { return C.Call(*ClientP); }, C.PduID, SerN, C.Lifetime, C.Body,
                               C.Oda, *C.Answer()),
                      C.Outcome);
            const std::string N = std::to_string(SerN++);
            EXPECT_TRUE(Logged('i', "<- Rsp(" + N + ") " + C.TxName + " (Success)")) << Dump();
        }
    }

    // The client's general answer to request SerN carries Result.
    void ExpectAnswer(uint32_t SerN, uint32_t Result)
    {
        const ParsedFrame Answer = Next(m_GeneralRspID, CTriPdu::PduResponse);
        EXPECT_EQ(Answer.Head.SerN, SerN);
        EXPECT_TRUE(SameBytes(Answer.Body, CWire().U32(Result)));
    }

    // The client's notes, in order, without their level.
    std::vector<std::string> Notes() const
    {
        std::vector<std::string> Out;
        for (const std::string& Line : ClientP->Notes().Lines())
            Out.push_back(Line.substr(2));
        return Out;
    }
    // Waits for a note that starts with Note.
    bool Noted(const std::string& Note) const { return ClientP->Notes().WaitFor("n " + Note); }

    // A line of the client's log at Level that ends with Tail.
    bool Logged(char Level, const std::string& Tail) const
    {
        return SinkP->WaitForLine(Level, Tail);
    }

    // What the client notified and logged, for failure messages.
    std::string Dump() const
    {
        std::string Text;
        for (const std::string& L : ClientP->Notes().Lines())
            Text += "note: " + L + "\n";
        for (const std::string& L : SinkP->Lines())
            Text += "log: " + L + "\n";
        return Text;
    }

    CScriptedServer Peer;
    TriEnv_I0 Login{};
    TQmfRef<CRecordingLog> SinkP;
    TQmfRef<ClientT> ClientP;

private:
    uint16_t m_GeneralRspID;
    uint32_t m_MaxPend;
    uint32_t m_MemAlloc;
};

} // namespace QmTest
