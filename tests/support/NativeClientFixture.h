// A native interface client connected to a scripted server on loopback, on a transport with fast
// ticks, with a record of what the client notified and logged. An interface's tests give the
// client class: a TNotingClient of their native client, which notes the connection
// notifications and whatever the interface's own notifications add.
#pragma once

#include "ZerER/TriConnectUri.h"
#include "ZerER/TriStart.h"
#include "support/CRecordingLog.h"
#include "support/CScriptedServer.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace QmTest {

// A native client of class Base whose notifications are lines of a recording log at level 'n'
// ("n connect", "n disconnect 41100008"), in arrival order.
template <typename Base> class TNotingClient : public Base
{
public:
    using Base::Base;

    void Notify_Connect() override { Note("connect"); }
    void Notify_ConnectFail(uint32_t Code) override { Note("connect fail " + HexCode(Code)); }
    void Notify_Disconnect(uint32_t Code) override { Note("disconnect " + HexCode(Code)); }
    void Notify_DisconnectFail(uint32_t Code) override { Note("disconnect fail " + HexCode(Code)); }

    const CRecordingLog& Notes() const { return *m_NotesP; }

protected:
    void Note(const std::string& Text) { m_NotesP->LogText('n', Text.c_str()); }

private:
    TQmfRef<CRecordingLog> m_NotesP = new CRecordingLog;
};

// Each test gets a transport, a scripted server and a connected client of ClientT, made as
// ClientT(MemAlloc, topic log, main log).
template <typename ClientT> class TNativeClientTest : public TransportTest
{
protected:
    // MaxPend is what the server announces; MemAlloc limits the client's pool (0: no limit).
    explicit TNativeClientTest(uint32_t MaxPend = 10, uint32_t MemAlloc = 0)
        : m_MaxPend(MaxPend), m_MemAlloc(MemAlloc)
    {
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
        ASSERT_TRUE(Noted("connect")) << Dump();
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

    // The client's notes, in order.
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
        for (const std::string& N : Notes())
            Text += "note: " + N + "\n";
        for (const std::string& L : SinkP->Lines())
            Text += "log: " + L + "\n";
        return Text;
    }

    CScriptedServer Peer;
    TriEnv_I0 Login{};
    TQmfRef<CRecordingLog> SinkP;
    TQmfRef<ClientT> ClientP;

private:
    uint32_t m_MaxPend;
    uint32_t m_MemAlloc;
};

} // namespace QmTest
