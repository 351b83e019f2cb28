// A system status client connected to a scripted server on loopback, with a running transport
// and a recording of everything the client notifies and logs.
#pragma once

#include "Interface/CSsiClient.h"
#include "Qmf/CQmfTicker.h"
#include "Qmf/QmfAce.h"
#include "SsiTestData.h"
#include "support/CScriptedServer.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SsiTest {

// The transport tests' recording log, asked for a line by its level and its end (the part after
// the endpoint's key name).
class CRecordingSink : public QmTest::CRecordingLog
{
public:
    bool Logged(const std::string& Level, const std::string& Tail) const
    {
        return Level.size() == 1 && WaitForLine(Level[0], Tail);
    }
};

// Notifications as text, in arrival order; the challenge responders are kept for the test.
class CTestClient : public CSsiClient
{
public:
    using CSsiClient::CSsiClient;

    void Notify_Connect() override { Add("connect"); }
    void Notify_ConnectFail(uint32_t FailCode) override { Add(Hex("connect fail", FailCode)); }
    void Notify_Disconnect(uint32_t Result) override { Add(Hex("disconnect", Result)); }
    void Notify_DisconnectFail(uint32_t Result) override { Add(Hex("disconnect fail", Result)); }

    // A file event for "deadlock" makes a synchronous request on the transport thread.
    void Notify_FileEvent(const char* FileNameP, SsiSysFileAction Action,
                          uint32_t DataVersion) override
    {
        if (std::string(FileNameP) == "deadlock") Add(Hex("deadlock", SystemPause()));
        Add("file " + std::string(FileNameP) + " " + std::to_string(Action) + " " +
            std::to_string(DataVersion));
    }
    void Notify_ModuleEvent(uint32_t Key, SsiModuleState State) override
    {
        Add("module " + std::to_string(Key) + " " + std::to_string(State));
    }
    void Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary> SummaryP) override
    {
        std::string Text = "alarms " + std::to_string(SummaryP->AlarmCount());
        for (uint32_t i = 0; i < SummaryP->AlarmCount(); ++i)
            Text += Hex("", SummaryP->AlarmP(i)->Key.Code);
        Add(Text);
    }
    void Notify_Challenge(TQmfRef<CTriOda> BufP, CSsiRspTx_Challenge* RspP) override
    {
        {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            Challenges.push_back(RspP);
        }
        Add("challenge " + (BufP ? std::string(reinterpret_cast<char*>(BufP->DataP()), BufP->Used())
                                 : std::string("(none)")));
    }

    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Events;
    }
    bool Seen(const std::string& Event) const
    {
        const auto All = Events();
        return std::find(All.begin(), All.end(), Event) != All.end();
    }
    TQmfRef<CSsiRspTx_Challenge> Challenge(size_t i) const
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return i < Challenges.size() ? Challenges[i] : nullptr;
    }

    // The responders hold the client: dropped before the client, so that it can go.
    void DropChallenges()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        Challenges.clear();
    }

    std::vector<TQmfRef<CSsiRspTx_Challenge>> Challenges;

private:
    static std::string Hex(const char* WhatP, uint32_t Code)
    {
        char Text[64];
        std::snprintf(Text, sizeof Text, "%s %08X", WhatP, Code);
        return Text;
    }
    void Add(const std::string& Event)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Events.push_back(Event);
    }

    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};

// Each test gets a transport with ticks of TickMs, a scripted server and a connected client.
class SsiClientTest : public ::testing::Test
{
protected:
    // MemAlloc limits the client's pool (0: no limit).
    explicit SsiClientTest(uint32_t TickMs = 1000, uint32_t MaxPend = 10, uint32_t MemAlloc = 0)
        : PeerMaxPend(MaxPend), m_TickMs(TickMs), m_MemAlloc(MemAlloc)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(QmfStartAce(0, 0, false));
        m_TickerP = std::make_unique<CQmfTicker>(nullptr, QmfCreateMallocPool(0), m_TickMs, "Fast");
        ASSERT_EQ(Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(), m_TickerP.get(),
                            nullptr, false),
                  0u);
        SinkP = new CRecordingSink;
        ClientP =
            new CTestClient(m_MemAlloc, TQmfRef<CQmfLogSink>(SinkP.Get()), TQmfRef<CQmfLogSink>());
        const TriConnectUri Uri("127.0.0.1", Peer.Port(), TriTransport_Tcp);
        ASSERT_EQ(ClientP->Connect(&Uri, "operator", "secret"), 0u);
        ASSERT_TRUE(Peer.AcceptLogin(PeerMaxPend, &Login)) << Dump();
        ASSERT_TRUE(WaitFor([&] { return ClientP->Seen("connect"); }));
    }

    void TearDown() override
    {
        if (ClientP) {
            ClientP->DropChallenges();
            if (ClientP->State() == TriClientState_Connected) {
                ClientP->Disconnect();
                WaitFor([&] { return ClientP->State() == TriClientState_Disconnected; });
            }
            ClientP = nullptr;
        }
        EXPECT_EQ(Tri_Stop(), 0u);
        m_TickerP.reset();
        QmfStopAce();
    }

    // Runs a synchronous request on its own thread, as a caller would, while the test plays
    // the server.
    template <typename Fn> auto Async(Fn&& Call) { return std::async(std::launch::async, Call); }

    // The next request frame, which must be a request of PduID.
    QmTest::ParsedFrame Request(uint16_t PduID)
    {
        auto Frame = Peer.ReadFrame();
        EXPECT_TRUE(Frame) << "no request";
        if (!Frame) return {};
        EXPECT_EQ(Frame->Head.PduID, PduID);
        EXPECT_EQ(Frame->Head.PduInfo >> 6, 0) << "request type";
        return *Frame;
    }

    // What the client notified and logged, for failure messages.
    std::string Dump() const
    {
        std::string Text;
        for (const std::string& E : ClientP->Events())
            Text += "event: " + E + "\n";
        for (const std::string& L : SinkP->Lines())
            Text += "log: " + L + "\n";
        return Text;
    }

    uint32_t PeerMaxPend;
    QmTest::CScriptedServer Peer;
    TriEnv_I0 Login{};
    TQmfRef<CRecordingSink> SinkP;
    TQmfRef<CTestClient> ClientP;

private:
    uint32_t m_TickMs;
    uint32_t m_MemAlloc;
    std::unique_ptr<CQmfTicker> m_TickerP;
};

} // namespace SsiTest
