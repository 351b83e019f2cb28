// A messaging client connected to a scripted server on loopback, with a running transport and a
// recording of everything the client notifies and logs. The bare client leaves the server's
// requests to CCmiClient's defaults; the recording client notes each as text and keeps its
// responder for the test to answer.
#pragma once

#include "CmiTestData.h"
#include "Interface/CCmiClient.h"
#include "support/CRecordingLog.h"
#include "support/CScriptedServer.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace CmiTest {

// Notifications as lines of a recording log (level 'n'), in arrival order; the responders of the
// server's requests are kept for the test.
class CBareClient : public CCmiClient
{
public:
    using CCmiClient::CCmiClient;

    void Notify_Connect() override { Note("connect", nullptr); }
    void Notify_ConnectFail(uint32_t Code) override { Note("connect fail " + Hex(Code), nullptr); }
    void Notify_Disconnect(uint32_t Code) override { Note("disconnect " + Hex(Code), nullptr); }
    void Notify_DisconnectFail(uint32_t Code) override
    {
        Note("disconnect fail " + Hex(Code), nullptr);
    }

    const QmTest::CRecordingLog& Notes() const { return *m_NotesP; }
    TQmfRef<CCmiRspTx_General> Responder(size_t i) const
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return i < m_Responders.size() ? m_Responders[i] : nullptr;
    }
    // The responders hold the client: dropped before it, so that it can go.
    void DropResponders()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Responders.clear();
    }

protected:
    // Keeps the responder (when given) before the note is written.
    void Note(const std::string& Text, CCmiRspTx_General* RspP)
    {
        if (RspP) {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Responders.push_back(RspP);
        }
        m_NotesP->LogText('n', Text.c_str());
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<TQmfRef<CCmiRspTx_General>> m_Responders;
    TQmfRef<QmTest::CRecordingLog> m_NotesP = new QmTest::CRecordingLog;
};

inline std::string KeyText(const CmiMessageKey& Key)
{
    return std::to_string(Key.DeviceId) + "." + std::to_string(Key.Msn);
}

class CRecordingClient : public CBareClient
{
public:
    using CBareClient::CBareClient;

    void Notify_MiscDataMsg(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda> PayloadP,
                            CCmiRspTx_General* RspP) override
    {
        Served("misc data msg " + KeyText(Key) + " " + std::to_string(Data) + " " + Str(PayloadP),
               RspP);
    }
    void Notify_MiscDataRsp(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda> PayloadP,
                            CCmiRspTx_General* RspP) override
    {
        Served("misc data rsp " + KeyText(Key) + " " + std::to_string(Data) + " " + Str(PayloadP),
               RspP);
    }
    void Notify_LongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                        CCmiRspTx_General* RspP) override
    {
        Served("long msg " + KeyText(Key) + " " + Str(PayloadP), RspP);
    }
    void Notify_LongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                        CCmiRspTx_General* RspP) override
    {
        Served("long rsp " + KeyText(Key) + " " + Str(PayloadP), RspP);
    }
    void Notify_DecodedLongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                               CCmiRspTx_General* RspP) override
    {
        Served("decoded long msg " + KeyText(Key) + " " + Str(PayloadP), RspP);
    }
    void Notify_DecodedLongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                               CCmiRspTx_General* RspP) override
    {
        Served("decoded long rsp " + KeyText(Key) + " " + Str(PayloadP), RspP);
    }
    void Notify_CanMsg(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                       CCmiRspTx_General* RspP) override
    {
        Served("can msg " + KeyText(Key) + " " + Canned(Info), RspP);
    }
    void Notify_CanRsp(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                       CCmiRspTx_General* RspP) override
    {
        Served("can rsp " + KeyText(Key) + " " + Canned(Info), RspP);
    }
    void Notify_MsgDelivered(const CmiMessageKey& Key, uint32_t Result,
                             CCmiRspTx_General* RspP) override
    {
        Served("delivered " + KeyText(Key) + " " + Hex(Result), RspP);
    }
    void Notify_MsgXStatus(const CmiMessageKey& Key, uint32_t StatusCode,
                           CCmiRspTx_General* RspP) override
    {
        Served("status " + KeyText(Key) + " " + std::to_string(StatusCode), RspP);
    }
    void Notify_MCR(const CmiMessageKey& Key, const CmiMCRInfo& Info,
                    CCmiRspTx_General* RspP) override
    {
        Served("mcr " + KeyText(Key) + " " + std::to_string(Info.MCR) + " " +
                   std::string(Info.View()),
               RspP);
    }
    void Notify_ServiceLevel(const CmiServiceLevel& L, CCmiRspTx_General* RspP) override
    {
        Served("service level " + std::to_string(L.PAddr) + " " + std::to_string(L.ServiceLevel) +
                   " " + std::to_string(L.Zone) + " " + std::to_string(L.Spid) + " " +
                   std::to_string(L.Region) + " " + std::to_string(L.State) + " " +
                   std::to_string(L.Reserved),
               RspP);
    }
    void Notify_GroupRsp(const CmiMessageKey& Key, const CmiGrpRspInfo& Info,
                         CCmiRspTx_General* RspP) override
    {
        Served("group rsp " + KeyText(Key) + " " + std::to_string(Info.DeviceId) + " " +
                   std::to_string(Info.MCR) + " " + std::to_string(Info.ReadRcpt) + " " +
                   std::to_string(Info.DeliveryRcpt) + " " + std::to_string(Info.Reserved[8]) +
                   " " + std::string(Info.View()),
               RspP);
    }
    void Notify_ForwardMsg(const CmiMessageKey& Key, const CmiFwdMsgInfo& Info,
                           CCmiRspTx_General* RspP) override
    {
        Served("forward " + KeyText(Key) + " " + std::to_string(Info.PAddr) + " " +
                   std::to_string(Info.AddrType) + " " + std::to_string(Info.Rest[130]),
               RspP);
    }
    void Nofity_AliasChanged(uint32_t PAddr, CCmiRspTx_General* RspP) override
    {
        Served("alias changed " + std::to_string(PAddr), RspP);
    }
    void Nofity_AdditionalDataChanged(uint32_t PAddr, uint32_t DataIndex,
                                      CCmiRspTx_General* RspP) override
    {
        Served("data changed " + std::to_string(PAddr) + " " + std::to_string(DataIndex), RspP);
    }

private:
    void Served(const std::string& Text, CCmiRspTx_General* RspP)
    {
        Note(RspP ? Text : Text + " (no responder)", RspP);
    }
    static std::string Canned(const CmiCannedMsgInfo& Info)
    {
        return std::to_string(Info.Addr) + ":" + std::to_string(Info.Msg) + " " +
               std::string(Info.AddrView()) + "|" + std::string(Info.MsgView());
    }
};

// Each test gets a transport, a scripted server and a connected client of ClientT.
template <typename ClientT> class TCmiClientTest : public QmTest::TransportTest
{
protected:
    // MaxPend is what the server announces; MemAlloc limits the client's pool (0: no limit).
    explicit TCmiClientTest(uint32_t MaxPend = 10, uint32_t MemAlloc = 0)
        : m_MaxPend(MaxPend), m_MemAlloc(MemAlloc)
    {
    }

    void SetUp() override
    {
        QmTest::TransportTest::SetUp();
        SinkP = new QmTest::CRecordingLog;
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
            ClientP->DropResponders();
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
        const QmTest::ParsedFrame Answer = Next(0x4080, CTriPdu::PduResponse);
        EXPECT_EQ(Answer.Head.SerN, SerN);
        EXPECT_TRUE(QmTest::SameBytes(Answer.Body, QmTest::CWire().U32(Result)));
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
        return SinkP->WaitForLine(Level, Tail);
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

    QmTest::CScriptedServer Peer;
    TriEnv_I0 Login{};
    TQmfRef<QmTest::CRecordingLog> SinkP;
    TQmfRef<ClientT> ClientP;

private:
    uint32_t m_MaxPend;
    uint32_t m_MemAlloc;
};

using CmiClientTest = TCmiClientTest<CRecordingClient>;
using CmiBareClientTest = TCmiClientTest<CBareClient>;

} // namespace CmiTest
