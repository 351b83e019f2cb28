// The provisioning client where things go wrong: texts too long for their request, memory that
// runs out, requests that go unanswered, a call on the transport thread, and the server's
// requests, which the interface does not define.
#include "DpiClientFixture.h"
#include "DpiTestData.h"
#include "Interface/DpiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriRspTx.h"

#include <string>
#include <vector>

namespace {

using namespace DpiTest;
using QmTest::Bytes;
using QmTest::CWire;

TEST_F(DpiClientTest, TextLongerThanItsRequestCarriesIsRefusedBeforeAnythingIsSent)
{
    const std::string Fits(62, 'a');
    const std::string Long(63, 'a');
    TQmfRef<TDpiCltn<DpiAlias>> OutP;
    EXPECT_EQ(ClientP->GetAlias(Long.c_str(), &OutP), QmfRc::ValueTooLong);
    EXPECT_EQ(ClientP->DelAlias(Long.c_str()), QmfRc::ValueTooLong);
    TQmfRef<TDpiCltn<DpiDevice>> DevicesP;
    EXPECT_EQ(ClientP->GetDeviceFromSerial(Long.c_str(), &DevicesP), QmfRc::ValueTooLong);
    EXPECT_TRUE(Peer.Quiet(100)) << "nothing was sent";
    EXPECT_EQ(OutP, nullptr);

    auto Result = Async([&] { return ClientP->DelAlias(Fits.c_str()); });
    const QmTest::ParsedFrame Frame = Next(31);
    EXPECT_TRUE(QmTest::SameBytes(Frame.Body, CWire().Text(Fits, 64)));
    ASSERT_TRUE(Peer.Send(*General(0), Frame.Head.SerN));
    EXPECT_EQ(Result.get(), 0u);

    auto Empty = Async([&] { return ClientP->DelAlias(nullptr); });
    const QmTest::ParsedFrame EmptyFrame = Next(31);
    EXPECT_TRUE(QmTest::SameBytes(EmptyFrame.Body, Bytes(64, 0))) << "a null text is empty";
    ASSERT_TRUE(Peer.Send(*General(QmfRc::RowNotFound), EmptyFrame.Head.SerN));
    EXPECT_EQ(Empty.get(), QmfRc::RowNotFound);
}

TEST_F(DpiClientTest, RequestOrDataThatFindsNoRoomIsALocalAllocationFailure)
{
    TQmfRef<CNotingClient> TinyP(new CNotingClient(16, {}, {}));
    TQmfRef<TDpiCltn<DpiDevice>> OutP;
    EXPECT_EQ(TinyP->GetDevice(7, &OutP), TriRc::LocalMemAllocationFail);
    EXPECT_EQ(TinyP->DelDevice(7), TriRc::LocalMemAllocationFail);
    uint32_t Count = 5;
    EXPECT_EQ(TinyP->GetNumDevices(&Count), TriRc::LocalMemAllocationFail);
    EXPECT_EQ(Count, 5u);

    TQmfRef<CNotingClient> SmallP(new CNotingClient(2000, {}, {}));
    TDpiCltn<DpiDevice> Many(20, nullptr);
    for (uint32_t i = 0; i < 20; ++i)
        FillDevice(Many.AddRow(), i, "Many");
    EXPECT_EQ(SmallP->AddDevice(Many), TriRc::LocalMemAllocationFail) << "its wire image";
    EXPECT_FALSE(Many.Encoded());
    EXPECT_EQ(Many.Row(19).DeviceId, 19u);
}

TEST_F(DpiClientTest, UnansweredRequestEndsWithTheTransportsTimeoutAndLeavesItsOutput)
{
    TQmfRef<TDpiCltn<DpiDevice>> OutP(new TDpiCltn<DpiDevice>(0, nullptr));
    const TQmfRef<TDpiCltn<DpiDevice>> Before = OutP;
    auto Result = Async([&] { return ClientP->GetDevice(7, &OutP); });
    Outlive(Next(19));
    EXPECT_EQ(Result.get(), TriRc::Timeout);
    EXPECT_EQ(OutP, Before);
    EXPECT_TRUE(Logged('w', "<- Rsp(0) GetDevice (Timeout)"));
}

// The server receives the wire image while the caller's rows stay in host order, during the
// transaction and after it, also when it ends without an answer; the image the transport holds
// is not the caller's collection.
TEST_F(DpiClientTest, AddedCollectionStaysTheCallersWhateverTheOutcome)
{
    TDpiCltn<DpiDevice> Cltn(1, nullptr);
    FillDevice(Cltn.AddRow(), 7, "Smith");
    auto Result = Async([&] { return ClientP->AddDevice(Cltn); });
    const QmTest::ParsedFrame Frame = Next(22);
    EXPECT_TRUE(QmTest::SameBytes(Frame.Oda, CltnWire(1, DeviceWire(7, "Smith"))));
    EXPECT_FALSE(Cltn.Encoded()) << "while the request is on its way";
    EXPECT_EQ(Cltn.Row(0).DeviceId, 7u);
    Outlive(Frame);
    EXPECT_EQ(Result.get(), TriRc::Timeout);
    EXPECT_FALSE(Cltn.Encoded());
    EXPECT_EQ(Cltn.Row(0).RxpDevParam1, 0x11223344u);
    EXPECT_EQ(Cltn.Row(0).IsAddr[0], 0x80000000u | 1007);
}

TEST_F(DpiClientTest, SynchronousRequestOnTheTransportThreadIsRefused)
{
    EXPECT_EQ(OnTask([&] { return ClientP->DelDevice(7); }), TriRc::Deadlock);
    EXPECT_TRUE(Peer.Quiet(100)) << "nothing was sent";
}

TEST_F(DpiClientTest, ServersRequestsAreAnsweredTransactionNotSupported)
{
    ASSERT_TRUE(Peer.Send(*Raw(19, CWire().U32(7)), 0));
    ExpectAnswer(0, DpiRc::TransactionNotSupported);
    ASSERT_TRUE(Peer.Send(*Raw(22, CWire().U32(0), CltnWire(0, {})), 1));
    ExpectAnswer(1, DpiRc::TransactionNotSupported);
    EXPECT_TRUE(Logged('w', "Unsupported incoming Dpi PDU: 0x13"));
    EXPECT_TRUE(Logged('w', "Unsupported incoming Dpi PDU: 0x16"));

    TQmfRef<CTriPdu> EventP = Raw(93, CWire().U32(0));
    EventP->PduInfo(uint8_t(CTriPdu::PduEvent << 6));
    ASSERT_TRUE(Peer.Send(*EventP, 2));
    EXPECT_TRUE(SinkP->WaitFor("Unsupported incoming Dpi PDU: 0x5d"));
    EXPECT_TRUE(Peer.Quiet(100)) << "an event is not answered";
}

// Holds the server's first two requests unanswered, so that the next one arrives beyond the
// server's allowance; the client's own answers go out at once and would never let them pile up.
class CHoldingClient : public CNotingClient
{
public:
    using CNotingClient::CNotingClient;

    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override
    {
        if (m_Held.size() < 2) {
            m_Held.emplace_back(RspP);
            return;
        }
        CNotingClient::Notify_Req(PduP, RspP, LocalCongestion);
    }

    // The held responders refer to the client: they go first, or neither is ever released.
    void DropHeld() { m_Held.clear(); }

private:
    std::vector<TQmfRef<CTriRspTx>> m_Held;
};

class DpiCongestedClientTest : public QmTest::TScriptedClientTest<CHoldingClient>
{
protected:
    DpiCongestedClientTest() : TScriptedClientTest(0x4000, 1) {}

    void TearDown() override
    {
        if (ClientP)
            OnTask([&] {
                ClientP->DropHeld();
                return 0u;
            });
        TScriptedClientTest::TearDown();
    }
};

// The server announced it keeps one request outstanding: with two held, the third is beyond it.
TEST_F(DpiCongestedClientTest, ServersRequestsBeyondItsAllowanceAreAnsweredRemoteCongestion)
{
    for (uint32_t SerN = 0; SerN < 3; ++SerN)
        ASSERT_TRUE(Peer.Send(*Raw(19, CWire().U32(SerN)), SerN));
    ExpectAnswer(2, TriRc::RemoteCongestion);
}

TEST_F(DpiClientTest, IdentifierWithoutAClassEndsTheConnection)
{
    ASSERT_TRUE(Peer.Send(*Raw(10, CWire().U32(0)), 0));
    EXPECT_TRUE(SinkP->WaitFor("<- Error 41100008 allocating PDU (PduID=10, PduLen=4, OdaLen=0)"))
        << Dump();
    EXPECT_FALSE(Peer.ReadFrame()) << "no answer, the stream is closed";
    EXPECT_TRUE(ClientP->Notes().WaitFor("n disconnect 41100008")) << Dump();
}

} // namespace
