// A messaging client against the server kit serving the messaging table: messages with their
// payloads reach the serving side, whose responders answer them, and the kit's fault list makes
// requests fail, or go unanswered, on demand.
#include "CmiClientFixture.h"
#include "CmiTestData.h"
#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "serverkit/CKitServer.h"

#include <memory>

namespace {

using namespace CmiTest;

class CmiKitTest : public QmTest::TransportTest
{
protected:
    void SetUp() override
    {
        QmTest::TransportTest::SetUp();
        m_Kit = std::make_unique<CKitServer>(
            CKitProtocol{&TriConfigs::Cmi, {}, &CmiPdus(), 0, CmiRc::TransactionNotSupported});
        // A device message is queued under its device's next message sequence number and its
        // payload's length; anything else is not served.
        m_Kit->OnRequest([this](CKitSession& Session, TQmfRef<CTriPdu> PduP,
                                TQmfRef<CTriRspTx> RspP, bool) {
            auto* MsgP = dynamic_cast<CCmiPdu_ReqPMsg*>(PduP.Get());
            if (!MsgP) {
                Session.AnswerUnsupported(*PduP, *RspP);
                return;
            }
            CmiMsgHead Head;
            MsgP->Value(&Head);
            TQmfRef<CCmiRspTx_MsgKey> ResponderP(
                new CCmiRspTx_MsgKey(m_Kit->PoolP(), RspP, "QPMsg"));
            ResponderP->Respond(CmiMessageKey{Head.PAddr, ++m_Msn * 100 + PduP->OdaP()->Used()});
        });
        ASSERT_EQ(m_Kit->Serve(), 0u);
        ClientP = new CBareClient(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>());
        const TriConnectUri Uri("127.0.0.1", m_Kit->Port(), TriTransport_Tcp);
        ASSERT_EQ(ClientP->Connect(&Uri, "operator", "secret"), 0u);
        ASSERT_TRUE(ClientP->Notes().WaitFor("n connect"));
    }

    void TearDown() override
    {
        ClientP->Disconnect();
        WaitFor([&] { return ClientP->State() == TriClientState_Disconnected; });
        ClientP = nullptr;
        m_Kit.reset();
        QmTest::TransportTest::TearDown();
    }

    std::string Send(const char* PayloadP)
    {
        CmiMessageKey Key{0, 0};
        const uint32_t Result =
            ClientP->QPMsg(CmiMsgHead::Make(42, nullptr), Segment(PayloadP), &Key);
        return Result ? Hex(Result) : KeyText(Key);
    }

    std::unique_ptr<CKitServer> m_Kit;
    TQmfRef<CBareClient> ClientP;

private:
    uint32_t m_Msn = 0;
};

TEST_F(CmiKitTest, MessagesAreServedAndFaultsFailThemOnDemand)
{
    EXPECT_EQ(Send("hello"), "42.105");
    KitFault Refuse;
    Refuse.Interface = "cmi";
    Refuse.PduID = CCmiPdu_ReqPMsg::ID;
    Refuse.Code = CmiRc::DeviceQueueFull;
    Refuse.Count = 1;
    m_Kit->Faults().Add(Refuse);
    EXPECT_EQ(Send("again"), Hex(CmiRc::DeviceQueueFull));
    EXPECT_EQ(Send("then"), "42.204") << "the fault applied once";
    EXPECT_EQ(ClientP->SetCookie(1), CmiRc::TransactionNotSupported);
}

TEST_F(CmiKitTest, DroppedRequestEndsWithItsTimeout)
{
    KitFault Drop;
    Drop.PduID = CCmiPdu_ReqPMsg::ID;
    Drop.Action = KitFaultAction::Drop;
    m_Kit->Faults().Add(Drop);
    EXPECT_EQ(Send("lost"), Hex(TriRc::Timeout));
}

} // namespace
