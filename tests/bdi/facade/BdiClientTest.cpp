// The billing data client against the server kit: GetNext with the request it sends and the
// batch it reads, every record field widened, texts and MCR entries, refusals, the range check,
// use after disposal, and the shared pool the native client takes its buffers from.
#include "Tavrin/BdiClient.h"
#include "Interface/BdiPdu.h"
#include "Interface/BmiResultCodes.h"
#include "Interface/CBdiRecordSetSrc.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "ZerER/TriStart.h"
#include "facade/bdi/BdiPool.h"
#include "support/CRaisedLines.h"
#include "support/FacadeKitFixture.h"
#include "support/FacadeRaised.h"
#include "support/PduTestData.h"

#include <gtest/gtest.h>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Each test sets an answer function on the fixture, calls the client and then compares two sides:
// the requests the server recorded, and the value or exception the caller got. AnswerGeneral and
// AnswerSet make those functions, and TwoRecords encodes the batch that most of the reading checks
// rest on. Requests() gathers over a whole test, so its size also shows that a rejected call sent
// nothing.
struct BdiFacadeTraits
{
    using Client = BdiClient;
    using Raised = QmTest::CRaisedLines;
    static constexpr ModuleType Module = ModuleType::BillX;
    static const TriConfig& Config() { return TriConfigs::Bdi; }
    static const CIfPduSet& Pdus() { return BdiPdus(); }
    static std::string Fields(CTriPdu& Request) { return QmTest::PduFields(Request); }
};
using BdiFacade = QmTest::TFacadeKitTest<BdiFacadeTraits>;

QmTest::AnswerFn AnswerGeneral(uint32_t Result)
{
    // Result is captured by value because the function runs after AnswerGeneral has returned.
    return [Result](CQmfPool*, CTriPdu&, CTriRspTx* RspP) {
        RspP->Respond(new CBdiPdu_RspGeneral(Result, DummyArg{}, Tri_CurrentTime()));
    };
}

QmTest::AnswerFn AnswerSet(const QmTest::Bytes& Data)
{
    // The closure keeps its own copy of the bytes and makes a new segment for each answer, so one
    // function can serve several requests.
    return [Data](CQmfPool*, CTriPdu&, CTriRspTx* RspP) {
        RspP->Respond(
            new CBdiPdu_RspGetRecordSet(0, QmTest::Segment(Data), DummyArg{}, Tri_CurrentTime()));
    };
}

// A batch of two: a record with every field above the signed range of its width, texts and
// MCR entries, and one without texts.
QmTest::Bytes TwoRecords()
{
    BdiRecordSrc Full;
    BdiRecord& H = Full.Head;
    // The top bit is set so that a sign extended by mistake would show: 0xF0 read as a signed byte
    // widens to -16 and not to 240.
    H.SequenceNum = 0x8000000000000001;
    H.Esn = 0xFFFFFFFE;
    H.Module = 0xF0;
    H.Msn = 0xF1;
    H.MsgBitCnt = 0xFFF0;
    H.Timestamp = 0xF0000000;
    H.PAddr = 0xF0000001;
    H.GAddr = 0xF0000002;
    H.RegionID = 0xF0000003;
    H.ServicePlanID = 0xF0000004;
    H.Activity = uint32_t(BdiActivityType::ActMCR);
    // Three bits, 0x8000, 0x10 and 0x02, which the reading test expects back as three named flags.
    H.Flags = 0x8012;
    H.Code = 0xFFFF;
    Full.Dst = "1001";
    Full.Src = "ops";
    Full.Msg = "hello";
    Full.Sub = "sub";
    Full.Event = "ev-1";
    Full.Mcr = {"yes", std::string(32, 'm')};
    BdiRecordSrc Bare;
    // Only the sequence number is set, so each text length stays 0 and the record has no MCR
    // entries.
    Bare.Head.SequenceNum = 2;
    CBdiRecordSetSrc Src;
    EXPECT_TRUE(Src.Add(Full));
    EXPECT_TRUE(Src.Add(Bare));
    TQmfRef<CTriOda> DataP;
    // The true and the 9 come back as Overflow() and RemainingCount(); 9 differs from the batch's
    // own count of 2, so the two cannot be mixed up unnoticed.
    EXPECT_TRUE(Src.Encode(true, 9, nullptr, &DataP));
    return QmTest::BytesOf(DataP);
}

TEST_F(BdiFacade, GetNextReadsTheBatchWithEveryFieldWidened)
{
    Answer(AnswerSet(TwoRecords()));
    // Read just before the call, so that the rise checked below belongs to the call; how many
    // buffers it takes is left open.
    const uint64_t Before = BdiPool()->StatusP()->Data.Mallocs;
    std::unique_ptr<BdiRecordSet> SetP = m_ClientP->GetNext(100);
    ASSERT_EQ(Requests().size(), 1u);
    // The PDU's ID, then its one value in hexadecimal: 100 is 64.
    EXPECT_EQ(Requests()[0].Fields, "00 v64");
    EXPECT_GT(BdiPool()->StatusP()->Data.Mallocs, Before) << "the client takes the shared pool";
    EXPECT_EQ(SetP->Count(), 2);
    EXPECT_TRUE(SetP->Overflow());
    EXPECT_EQ(SetP->RemainingCount(), 9);

    std::unique_ptr<BdiRec> RecP = SetP->Rec(0);
    ASSERT_TRUE(RecP);
    EXPECT_EQ(RecP->SequenceNum(), 0x8000000000000001u);
    EXPECT_EQ(RecP->Esn(), 0xFFFFFFFE);
    EXPECT_EQ(RecP->Module(), 0xF0);
    EXPECT_EQ(RecP->Msn(), 0xF1);
    EXPECT_EQ(RecP->MsgBitCnt(), 0xFFF0);
    EXPECT_EQ(RecP->Timestamp(), 0xF0000000);
    EXPECT_EQ(RecP->PAddr(), 0xF0000001);
    EXPECT_EQ(RecP->GAddr(), 0xF0000002);
    EXPECT_EQ(RecP->RegionID(), 0xF0000003);
    EXPECT_EQ(RecP->ServicePlanID(), 0xF0000004);
    EXPECT_EQ(RecP->Activity(), BdiActivityType::ActMCR);
    EXPECT_EQ(RecP->Flags(), BdiFlags::GatewayMsg | BdiFlags::AckRequired | BdiFlags::DeliveryRcpt);
    EXPECT_EQ(RecP->Code(), 0xFFFF);
    // The four lengths are 4, 3, 5 and 3, for "1001", "ops", "hello" and "sub".
    EXPECT_EQ(RecP->DstLen() + RecP->SrcLen() + RecP->MsgLen() + RecP->SubLen(), 15);
    EXPECT_EQ(RecP->EventLen(), 4);
    EXPECT_EQ(RecP->McrCnt(), 2);
    EXPECT_EQ(RecP->DstStr(), "1001");
    EXPECT_EQ(RecP->SrcStr(), "ops");
    EXPECT_EQ(RecP->MsgStr(), "hello");
    EXPECT_EQ(RecP->SubStr(), "sub");
    EXPECT_EQ(RecP->EventStr(), "ev-1");
    EXPECT_EQ(RecP->McrStr(0), "yes");
    EXPECT_EQ(RecP->McrStr(1), std::string(32, 'm')) << "an entry that fills its 32 bytes";
    // An index past the last entry, or a negative one, gives no value and raises nothing; Rec()
    // below likewise returns null.
    EXPECT_EQ(RecP->McrStr(2), std::nullopt);
    EXPECT_EQ(RecP->McrStr(-1), std::nullopt);

    std::unique_ptr<BdiRec> BareP = SetP->Rec(1);
    ASSERT_TRUE(BareP);
    EXPECT_EQ(BareP->SequenceNum(), 2u);
    EXPECT_EQ(BareP->DstStr(), std::nullopt) << "a text of length 0 is null";
    EXPECT_EQ(BareP->EventStr(), std::nullopt);
    EXPECT_EQ(BareP->McrStr(0), std::nullopt);
    EXPECT_FALSE(SetP->Rec(2));
    EXPECT_FALSE(SetP->Rec(-1));

    SetP->SetOverflow(false);
    // The largest 32-bit unsigned value is still accepted, while -1 fits the signed 64-bit
    // parameter and has to be refused by the range check.
    SetP->SetRemainingCount(4294967295);
    EXPECT_FALSE(SetP->Overflow());
    EXPECT_EQ(SetP->RemainingCount(), 4294967295);
    QmTest::ExpectArgumentError([&] { SetP->SetRemainingCount(-1); }, true, "value",
                                "value must be between 0 and 4,294,967,295.");
    SetP->Dispose();
    // A second Dispose must pass without an exception; only use of the set afterwards raises one.
    SetP->Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { SetP->Count(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.BdiRecordSet");
    EXPECT_EQ(RecP->MsgStr(), "hello") << "a record outlives its set";
}

TEST_F(BdiFacade, TheMaximumIsCheckedBeforeAnythingIsSent)
{
    // The values just outside both ends. 4294967296 would become 0 if it were narrowed to 32 bits
    // before the check.
    for (const int64_t Bad : {int64_t(-1), int64_t(4294967296)})
        QmTest::ExpectArgumentError([&] { m_ClientP->GetNext(Bad); }, true, "MaxCount",
                                    "MaxCount must be between 0 and 4,294,967,295.");
    // Checked before the valid calls, so that the two requests counted below can only be theirs.
    EXPECT_TRUE(Requests().empty());
    Answer(AnswerSet(TwoRecords()));
    // Both ends of the range are allowed, and 0 is sent as it stands.
    m_ClientP->GetNext(0);
    m_ClientP->GetNext(4294967295);
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[0].Fields, "00 v0");
    EXPECT_EQ(Requests()[1].Fields, "00 vFFFFFFFF");
}

TEST_F(BdiFacade, RefusalsRaiseTheirCode)
{
    // A refusal's code reaches the exception unchanged. A general response with code 0 reports
    // success but brings no batch, so it raises UnexpectedPduID; seven zero bytes cannot be read
    // as a set and raise OdaCorrupt.
    const struct
    {
        QmTest::AnswerFn Answer;
        uint32_t Code;
    } Cases[] = {
        {AnswerGeneral(BmiRc::OChannelEmpty), BmiRc::OChannelEmpty},
        {AnswerGeneral(0), TriRc::UnexpectedPduID},
        {AnswerSet(QmTest::Bytes(7, 0)), TriRc::OdaCorrupt},
    };
    for (const auto& C : Cases) {
        Answer(C.Answer);
        EXPECT_EQ(QmTest::Raised<GeneralException>([&] { m_ClientP->GetNext(5); }).FailCode(),
                  int64_t{C.Code});
    }
}

TEST_F(BdiFacade, AfterDisposeGetNextRaisesObjectDisposed)
{
    m_ClientP->Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { m_ClientP->GetNext(1); }).ObjectName(),
              "Tavrin.QuillmorDotNet.BdiClient");
    QmTest::ExpectArgumentError([&] { BdiRecordSet Set(nullptr); }, false, "BdiSet",
                                "BdiSet cannot be null.");
    // Neither the call on the disposed client nor the null set reached the server.
    EXPECT_TRUE(Requests().empty());
}

} // namespace
