// The server kit's fault list: which fault a request takes, and each kind of fault as the
// library's client sees it over a real socket: an answer with a given code, a delayed or
// dropped answer, the stream cut before, after or in the middle of the answer, malformed bytes,
// a refused login; and faults that apply by a chance drawn from a seed.
#include "Qmf/QmfResultCodes.h"
#include "serverkit/CKitFaults.h"
#include "support/KitFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

using namespace QmTest;

namespace {

KitFault Fault(KitFaultAction Action, uint32_t PduID = TestReq, uint32_t Count = 1,
               const char* InterfaceP = "")
{
    KitFault F;
    F.Interface = InterfaceP;
    F.PduID = PduID;
    F.Action = Action;
    F.Count = Count;
    return F;
}

TEST(KitFaultList, ARequestTakesTheFirstFaultOfItsIdentifierAndInterfaceWhileItsCountLasts)
{
    CKitFaults Faults;
    Faults.Add(Fault(KitFaultAction::Answer, 0x22, 2, "ssi"));
    Faults.Add(Fault(KitFaultAction::Drop, 0x22, KitFault::Always));
    Faults.Add(Fault(KitFaultAction::Delay, 0x05, KitFault::Always, "tst"));
    EXPECT_EQ(Faults.Active(), 3u);
    struct Case
    {
        const char* Interface;
        uint32_t PduID;
        std::optional<KitFaultAction> Taken;
    };
    for (const Case& C :
         {Case{"ssi", 0x22, KitFaultAction::Answer}, Case{"sqi", 0x22, KitFaultAction::Drop},
          Case{"ssi", 0x22, KitFaultAction::Answer},
          Case{"ssi", 0x22, KitFaultAction::Drop}, // the answer is used up
          Case{"ssi", 0x23, std::nullopt}, Case{"ssi", 0x05, std::nullopt},
          Case{"tst", 0x05, KitFaultAction::Delay}}) {
        const std::optional<KitFault> F = Faults.Take(C.Interface, C.PduID);
        ASSERT_EQ(F.has_value(), C.Taken.has_value()) << C.Interface << " " << C.PduID;
        if (F) {
            EXPECT_EQ(F->Action, *C.Taken) << C.Interface << " " << C.PduID;
        }
    }
    EXPECT_EQ(Faults.Active(), 2u);
    Faults.Clear();
    EXPECT_EQ(Faults.Active(), 0u);
    EXPECT_FALSE(Faults.Take("tst", 0x05));
}

// How many of N takes of a fault with a chance of Percent apply, and the cut positions drawn.
std::pair<int, std::vector<uint32_t>> TakeWithChance(uint64_t Seed, uint32_t Percent, int N)
{
    CKitFaults Faults;
    Faults.Seed(Seed);
    KitFault F = Fault(KitFaultAction::CutMidFrame, 0x22, KitFault::Always);
    F.Percent = Percent;
    Faults.Add(F);
    int Applied = 0;
    std::vector<uint32_t> Draws;
    for (int i = 0; i < N; ++i)
        if (const std::optional<KitFault> T = Faults.Take("ssi", 0x22)) {
            ++Applied;
            Draws.push_back(T->Draw);
        }
    EXPECT_EQ(Faults.Taken()[size_t(KitFaultAction::CutMidFrame)], uint64_t(Applied));
    return {Applied, Draws};
}

TEST(KitFaultList, AFaultWithAChanceAppliesToThatShareOfRequestsRepeatablyForItsSeed)
{
    const auto [Applied, Draws] = TakeWithChance(7, 10, 2000);
    EXPECT_GT(Applied, 100);
    EXPECT_LT(Applied, 300);
    EXPECT_EQ(TakeWithChance(7, 10, 2000).second, Draws);
    EXPECT_NE(TakeWithChance(8, 10, 2000).second, Draws);
    EXPECT_EQ(TakeWithChance(7, 100, 50).first, 50);
}

TEST(KitFaultList, ARequestWhoseChanceFailsTakesTheNextMatchingFault)
{
    CKitFaults Faults;
    KitFault Rare = Fault(KitFaultAction::Drop, 0x22, KitFault::Always);
    Rare.Percent = 1;
    Faults.Add(Rare);
    Faults.Add(Fault(KitFaultAction::Delay, 0x22, KitFault::Always));
    int Delays = 0;
    for (int i = 0; i < 200; ++i)
        Delays += Faults.Take("ssi", 0x22)->Action == KitFaultAction::Delay ? 1 : 0;
    EXPECT_GT(Delays, 150);
    const auto Taken = Faults.Taken();
    EXPECT_EQ(Taken[size_t(KitFaultAction::Delay)] + Taken[size_t(KitFaultAction::Drop)], 200u);
}

// The second value of every request, which the echo answers with.
constexpr uint32_t SecondValue = 0x01020304;

// A receiver that notes how many breaks its client had seen when the answer came.
class CNotedRsp : public CTestRsp
{
public:
    explicit CNotedRsp(CTestClient* ClientP) : CTestRsp(ClientP), m_Client(*ClientP) {}
    void ProcPdu(TQmfRef<CTriPdu> PduP) override
    {
        m_BreaksBefore = m_Client.NoteCount(ClientNote::Break);
        CTestRsp::ProcPdu(PduP);
    }
    size_t BreaksBefore() const { return m_BreaksBefore.load(); }

private:
    CTestClient& m_Client;
    std::atomic<size_t> m_BreaksBefore{0};
};

// The kit answers with echoes and counts what it serves; the client is connected.
class KitFaults : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        StartKit();
        m_Kit->OnRequest(
            [this](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
                ++m_Served;
                if (RspP) RspP->Respond(MakeRsp(Value1(PduP), Value2(PduP)));
            });
        m_ClientP = new CTestClient(m_ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get()));
        ASSERT_EQ(m_ClientP->ConnectTo(m_Kit->Port()), 0u);
        ASSERT_TRUE(m_ClientP->WaitNote(ClientNote::Connect));
    }
    void TearDown() override
    {
        m_ClientP = nullptr;
        KitTest::TearDown();
    }

    // A request that the echo answers with A, and its receiver.
    std::unique_ptr<CNotedRsp> Post(uint32_t A, uint32_t DeadlineTicks = 1000)
    {
        auto RspP = std::make_unique<CNotedRsp>(m_ClientP.Get());
        EXPECT_EQ(m_ClientP->PostReq(MakeReq(A, SecondValue, Now() + DeadlineTicks), RspP.get()),
                  0u);
        return RspP;
    }
    // The next request, without a fault, is served and answered on a connection that stays.
    void ExpectServedAfter(int ServedBefore)
    {
        const size_t Breaks = m_ClientP->NoteCount(ClientNote::Break);
        auto RspP = Post(8);
        ASSERT_TRUE(RspP->Wait());
        EXPECT_EQ(RspP->Result(), 0u);
        EXPECT_EQ(Value1(RspP->Response()), 8u);
        EXPECT_EQ(m_Served, ServedBefore + 1);
        EXPECT_EQ(m_ClientP->NoteCount(ClientNote::Break), Breaks);
    }

    TQmfRef<CTestClient> m_ClientP;
    std::atomic<int> m_Served{0};
};

struct AnswerCase
{
    const char* Name;
    KitFault Fault;
    uint32_t RspID;
    uint32_t Value;
    // The request reached the handler.
    bool Served;
    // The connection broke and was resumed; the answer came after the break.
    bool Cut;
    bool AnswerAfterBreak;
};

void PrintTo(const AnswerCase& C, std::ostream* OsP)
{
    *OsP << C.Name;
}

class KitFaultOnAnswer : public KitFaults, public testing::WithParamInterface<AnswerCase>
{
};

TEST_P(KitFaultOnAnswer, TheClientGetsTheAnswerAsTheFaultSaysAndTheNextRequestIsServed)
{
    const AnswerCase& C = GetParam();
    // A cut anywhere falls where this seed puts it.
    m_Kit->Faults().Seed(1);
    m_Kit->Faults().Add(C.Fault);
    const auto Start = std::chrono::steady_clock::now();
    auto RspP = Post(7);
    ASSERT_TRUE(RspP->Wait());
    const auto Elapsed = std::chrono::steady_clock::now() - Start;
    EXPECT_EQ(RspP->Result(), 0u);
    ASSERT_TRUE(RspP->Response());
    EXPECT_EQ(RspP->Response()->PduID(), C.RspID);
    EXPECT_EQ(Value1(RspP->Response()), C.Value);
    if (C.Served) {
        // The whole answer, never one completed with zeros after a cut.
        EXPECT_EQ(Value2(RspP->Response()), SecondValue);
    }
    EXPECT_EQ(RspP->BreaksBefore(), C.AnswerAfterBreak ? 1u : 0u);
    EXPECT_GE(Elapsed, std::chrono::milliseconds(C.Fault.Ms));
    EXPECT_EQ(m_Served, C.Served ? 1 : 0);
    if (C.Cut) {
        ASSERT_TRUE(m_ClientP->WaitNote(ClientNote::Reconnect));
    }
    EXPECT_EQ(m_ClientP->NoteCount(ClientNote::Break), C.Cut ? 1u : 0u);
    EXPECT_TRUE(
        m_LogP->Has(std::string("fault on request 0x0001: ") + KitFaultActionName(C.Fault.Action)));
    ExpectServedAfter(m_Served);
}

KitFault With(KitFault F, uint32_t KitFault::*Field, uint32_t Value)
{
    F.*Field = Value;
    return F;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KitFaultOnAnswer,
    testing::Values(
        AnswerCase{"AnswerWithACode",
                   With(Fault(KitFaultAction::Answer), &KitFault::Code, 0x41200005), TestGenRsp,
                   0x41200005, false, false, false},
        AnswerCase{"Delay", With(Fault(KitFaultAction::Delay), &KitFault::Ms, 300), TestRsp, 7,
                   true, false, false},
        AnswerCase{"CutBefore", Fault(KitFaultAction::CutBefore), TestRsp, 7, true, true, true},
        AnswerCase{"CutAfter", Fault(KitFaultAction::CutAfter), TestRsp, 7, true, true, false},
        AnswerCase{"CutMidFrame", With(Fault(KitFaultAction::CutMidFrame), &KitFault::Bytes, 5),
                   TestRsp, 7, true, true, true},
        // Past the frame's end: short of its last word.
        AnswerCase{"CutMidFrameBeyondItsEnd",
                   With(Fault(KitFaultAction::CutMidFrame), &KitFault::Bytes, 100000), TestRsp, 7,
                   true, true, true},
        AnswerCase{"CutMidFrameAnywhere",
                   With(Fault(KitFaultAction::CutMidFrame), &KitFault::Bytes, KitFault::AnyByte),
                   TestRsp, 7, true, true, true}),
    [](const testing::TestParamInfo<AnswerCase>& Info) { return Info.param.Name; });

TEST_F(KitFaults, ADroppedRequestIsNotServedAndRunsIntoItsTimeOut)
{
    m_Kit->Faults().Add(Fault(KitFaultAction::Drop));
    auto RspP = Post(7, 20);
    ASSERT_TRUE(RspP->Wait());
    EXPECT_EQ(RspP->Result(), TriRc::Timeout);
    EXPECT_EQ(m_Served, 0);
    ExpectServedAfter(0);
}

TEST_F(KitFaults, ALoginFaultRefusesTheNextLoginWithItsCode)
{
    KitFault F = Fault(KitFaultAction::Refuse, KitFault::Login);
    F.Code = TriRc::BadAccount;
    m_Kit->Faults().Add(F);
    // Requests do not take it.
    ExpectServedAfter(0);
    TQmfRef<CTestClient> OtherP(new CTestClient(m_ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get())));
    ASSERT_EQ(OtherP->ConnectTo(m_Kit->Port()), 0u);
    uint32_t Code = 0;
    ASSERT_TRUE(OtherP->WaitNote(ClientNote::ConnectFail, &Code));
    EXPECT_EQ(Code, TriRc::BadAccount);
    EXPECT_EQ(m_Kit->Refusals(), 1u);
    ASSERT_EQ(OtherP->ConnectTo(m_Kit->Port()), 0u);
    ASSERT_TRUE(OtherP->WaitNote(ClientNote::Connect));
}

TEST_F(KitFaults, MalformedBytesInPlaceOfTheAnswerEndTheClientsConnection)
{
    KitFault F = Fault(KitFaultAction::Malformed);
    F.Raw = {0x00};
    m_Kit->Faults().Add(F);
    auto RspP = Post(7);
    uint32_t Code = 0;
    ASSERT_TRUE(m_ClientP->WaitNote(ClientNote::Disconnect, &Code));
    EXPECT_EQ(Code, TriRc::ImproperEnvelope);
    // The session is gone for good, and its request with it.
    ASSERT_TRUE(RspP->Wait());
    EXPECT_EQ(RspP->Result(), TriRc::SessionEnded);
    EXPECT_EQ(m_Served, 1);
}

} // namespace
