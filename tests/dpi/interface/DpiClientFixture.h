// A provisioning client connected to a scripted server on loopback, with a running transport and
// a recording of what the client notifies and logs.
#pragma once

#include "DpiTestData.h"
#include "Interface/CDpiClient.h"
#include "support/CRecordingLog.h"
#include "support/CScriptedServer.h"
#include "support/ScriptedPeer.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace DpiTest {

// The connection notifications as lines of a recording log (level 'n').
class CNotingClient : public CDpiClient
{
public:
    using CDpiClient::CDpiClient;

    void Notify_Connect() override { Note("connect"); }
    void Notify_ConnectFail(uint32_t Code) override { Note("connect fail " + Hex(Code)); }
    void Notify_Disconnect(uint32_t Code) override { Note("disconnect " + Hex(Code)); }
    void Notify_DisconnectFail(uint32_t Code) override { Note("disconnect fail " + Hex(Code)); }

    const QmTest::CRecordingLog& Notes() const { return *m_NotesP; }

private:
    void Note(const std::string& Text) { m_NotesP->LogText('n', Text.c_str()); }

    TQmfRef<QmTest::CRecordingLog> m_NotesP = new QmTest::CRecordingLog;
};

class DpiClientTest : public QmTest::TransportTest
{
protected:
    // MaxPend is what the server announces.
    explicit DpiClientTest(uint32_t MaxPend = 10) : m_MaxPend(MaxPend) {}

    void SetUp() override
    {
        QmTest::TransportTest::SetUp();
        SinkP = new QmTest::CRecordingLog;
        ClientP = new CNotingClient(TQmfRef<CQmfLogSink>(SinkP.Get()), TQmfRef<CQmfLogSink>());
        const TriConnectUri Uri("127.0.0.1", Peer.Port(), TriTransport_Tcp);
        ASSERT_EQ(ClientP->Connect(&Uri, "operator", "secret"), 0u);
        ASSERT_TRUE(Peer.AcceptLogin(m_MaxPend, &Login)) << Dump();
        ASSERT_TRUE(ClientP->Notes().WaitFor("n connect")) << Dump();
    }

    void TearDown() override
    {
        if (ClientP) {
            if (ClientP->State() == TriClientState_Connected) {
                ClientP->Disconnect();
                WaitFor([&] { return ClientP->State() == TriClientState_Disconnected; });
            }
            ClientP = nullptr;
        }
        QmTest::TransportTest::TearDown();
    }

    // Runs a synchronous request on its own thread, as a caller would, while the test plays
    // the server.
    template <typename Fn> auto Async(Fn&& Call) { return std::async(std::launch::async, Call); }

    // The next frame from the client, which must be of PduID and of type Type.
    QmTest::ParsedFrame Next(uint16_t PduID, uint8_t Type = CTriPdu::PduRequest)
    {
        auto Frame = Peer.ReadFrame();
        EXPECT_TRUE(Frame) << "nothing sent";
        if (!Frame) return {};
        EXPECT_EQ(Frame->Head.PduID, PduID);
        EXPECT_EQ(Frame->Head.PduInfo >> 6, Type);
        return *Frame;
    }

    // The next request is of PduID with serial number SerN, body Body and data Oda, due
    // Lifetime seconds after Before, the tick when it was made (or after the ticks since).
    void ExpectRequest(uint16_t PduID, uint32_t SerN, uint32_t Lifetime, uint32_t Before,
                       const QmTest::Bytes& Body, const QmTest::Bytes& Oda)
    {
        const QmTest::ParsedFrame Frame = Next(PduID);
        EXPECT_EQ(Frame.Head.SerN, SerN);
        EXPECT_GE(Frame.Head.Deadline, Before + Lifetime);
        EXPECT_LE(Frame.Head.Deadline, Tri_CurrentTime() + Lifetime);
        EXPECT_TRUE(QmTest::SameBytes(Frame.Body, Body));
        EXPECT_TRUE(QmTest::SameBytes(Frame.Oda, Oda));
    }

    // The client's general answer to request SerN carries Result.
    void ExpectAnswer(uint32_t SerN, uint32_t Result)
    {
        const QmTest::ParsedFrame Answer = Next(0x4000, CTriPdu::PduResponse);
        EXPECT_EQ(Answer.Head.SerN, SerN);
        EXPECT_TRUE(QmTest::SameBytes(Answer.Body, QmTest::CWire().U32(Result)));
    }

    // A line of the client's log at Level that ends with Tail.
    bool Logged(char Level, const std::string& Tail) const
    {
        for (const std::string& Line : SinkP->Lines())
            if (Line[0] == Level && Line.size() >= Tail.size() &&
                Line.compare(Line.size() - Tail.size(), Tail.size(), Tail) == 0)
                return true;
        return false;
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

    QmTest::CScriptedServer Peer;
    TriEnv_I0 Login{};
    TQmfRef<QmTest::CRecordingLog> SinkP;
    TQmfRef<CNotingClient> ClientP;

private:
    uint32_t m_MaxPend;
};

} // namespace DpiTest
