// The messaging facade fixture: the fields of its requests, its scripted answers and the
// server's requests it sends.
#include "MsgIFacadeFixture.h"

#include "Qmf/CQmfInterfaceMsg.h"
#include "ZerER/TriStart.h"
#include "cmi/interface/CmiTestData.h"

#include <cstdio>

namespace MsgIFacadeTest {

namespace {

// Makes what the scripted server says: answers to the client's requests, and the requests the
// server sends itself. The Answer functions run while a test is being written out and only capture
// values; the responder is made later, when a request arrives with its pool and response
// transaction. The PDU functions build a complete request at once, stamped with a time from which
// its lifetime runs. D is the argument the PDU constructors take just before that time.
constexpr DummyArg D{};

template <typename ResponderT, typename... Args>
void Respond(CQmfPool* PoolP, CTriRspTx* RspP, const Args&... Fields)
{
    // The reference holds the responder for this call alone, so one is made for each answer. A
    // refused answer fails the test without stopping it.
    TQmfRef<ResponderT> ResponderP = new ResponderT(TQmfRef<CQmfPool>(PoolP), RspP, "Test");
    EXPECT_TRUE(ResponderP->Respond(Fields...));
}

template <typename ResponderT, typename... Args> AnswerFn AnswerWith(const Args&... Fields)
{
    // The fields are captured by copy, because the references in Fields may be gone by the time a
    // request arrives and the answer is made.
    return [=](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        Respond<ResponderT>(PoolP, RspP, Fields...);
    };
}

template <typename PduT> bool HeadText(CTriPdu& Request, std::string* TextP)
{
    // The cast doubles as the type test: on a mismatch TextP is left untouched, so the caller can
    // try the next message type.
    auto* PduP = dynamic_cast<PduT*>(&Request);
    if (!PduP) return false;
    CmiMsgHead Head;
    PduP->Value(&Head);
    const CmiMsgInfo& I = Head.Info;
    // Seven values of at most eight hexadecimal digits, with their separators, take 63 characters
    // and a terminator, so nothing is cut off.
    char Text[96];
    std::snprintf(Text, sizeof Text, "p%X %X/%X/%X/%X/%X/%X", Head.PAddr, I.DeliverBefore, I.MsgTag,
                  I.MsgType, I.Priority, I.Flags, I.SvcLevelAllowed);
    *TextP = Text;
    return true;
}

} // namespace

std::string MsgIFacadeTraits::Fields(CTriPdu& Request)
{
    return QmTest::PduFields(Request, [](CTriPdu& Other) -> std::string {
        std::string Text;
        // The chain stops at the first type that matches, and only that one writes Text.
        if (HeadText<CCmiPdu_ReqPMsg>(Other, &Text) || HeadText<CCmiPdu_ReqIMsg>(Other, &Text) ||
            HeadText<CCmiPdu_ReqGMsg>(Other, &Text))
            return Text;
        if (auto* AliasP = dynamic_cast<CCmiPdu_ReqAliasInfo*>(&Other)) {
            CmiAlias Alias;
            AliasP->Value(&Alias);
            return "alias " + std::string(Alias.View());
        }
        return "?";
    });
}

AnswerFn AnswerGeneral(uint32_t Result)
{
    return AnswerWith<CCmiRspTx_General>(Result);
}

AnswerFn AnswerMsgKey(CmiMessageKey Key)
{
    return AnswerWith<CCmiRspTx_MsgKey>(Key);
}

AnswerFn AnswerLocation(CmiLocation Location)
{
    return AnswerWith<CCmiRspTx_Location>(Location);
}

AnswerFn AnswerCookie(uint32_t Result, uint32_t Cookie)
{
    return AnswerWith<CCmiRspTx_Cookie>(Result, Cookie);
}

AnswerFn AnswerDevAlias(const char* TextP)
{
    CmiAlias Alias;
    Alias.Set(TextP);
    return AnswerWith<CCmiRspTx_DevAlias>(Alias);
}

AnswerFn AnswerAliasInfo(TQmfRef<CmiAliasData> DataP)
{
    // Only the reference is copied, so repeated answers send the same data object.
    return AnswerWith<CCmiRspTx_AliasInfo>(DataP);
}

TQmfRef<CmiAliasData> AliasInfoData(uint32_t Records)
{
    TQmfRef<CmiAliasData> DataP = new CmiAliasData(nullptr, Records, 0);
    DataP->SetAliasType(3);
    DataP->SetAddress(0x01020304);
    DataP->SetFlags(0x80000001);
    DataP->SetMsgDeviceCount(7);
    for (uint32_t i = 0; i < Records; ++i) {
        CmiAliasData::AliasData Rec{};
        // Values follow the index so that swapped records show: record 1 has address 101,
        // "first1", "last1" and flags 1.
        Rec.Address = 100 + i;
        CmiSetFieldText(Rec.FirstName, sizeof Rec.FirstName, ("first" + std::to_string(i)).c_str());
        CmiSetFieldText(Rec.LastName, sizeof Rec.LastName, ("last" + std::to_string(i)).c_str());
        Rec.Flags = i;
        DataP->SetAliasRec(i, Rec);
    }
    return DataP;
}

namespace {

// A long message made at tick Now, so due the row's lifetime later.
TQmfRef<CTriPdu> LongMsgAt(uint32_t Now, const std::string& Payload, CmiMessageKey Key)
{
    TQmfRef<CTriPdu> PduP = new CCmiPdu_LongMsg(Key, D, Now);
    PduP->Attach(CmiTest::Segment(Payload), false);
    return PduP;
}

} // namespace

TQmfRef<CTriPdu> LongMsgPdu(const std::string& Payload, CmiMessageKey Key)
{
    return LongMsgAt(Tri_CurrentTime(), Payload, Key);
}

TQmfRef<CTriPdu> LongMsgPduDueIn(const std::string& Payload, uint32_t Seconds)
{
    const uint32_t Lifetime = CmiPdus().ByID(CCmiPdu_LongMsg::ID)->Lifetime;
    // Moves the creation time so that the remaining time is Seconds: with a lifetime of 60 and
    // Seconds 5, the message is stamped 55 seconds ago. Reading the lifetime from the PDU table
    // keeps this right if the table changes.
    return LongMsgAt(Tri_CurrentTime() + Seconds - Lifetime, Payload, {5, 7});
}

TQmfRef<CTriPdu> DeliveredPdu(uint32_t Result, CmiMessageKey Key)
{
    return new CCmiPdu_MsgDelivered(Key, Result, D, Tri_CurrentTime());
}

TQmfRef<CTriPdu> DecodedMsgPdu(const std::string& Subject, const std::string& Contents)
{
    CQmfInterfaceMsg Msg(nullptr);
    EXPECT_EQ(Msg.SetSubject(Subject.c_str()), 0u);
    EXPECT_EQ(Msg.SetContents(Contents.data(), uint32_t(Contents.size())), 0u);
    TQmfRef<CTriPdu> PduP = new CCmiPdu_DecodedLongMsg(CmiMessageKey{5, 7}, D, Tri_CurrentTime());
    const uint8_t* DataP = Msg.GetOda()->DataP();
    // Only the used bytes are taken, and they are copied into Bytes while Msg, which owns the
    // buffer, still exists.
    PduP->Attach(CmiTest::Segment(QmTest::Bytes(DataP, DataP + Msg.GetOda()->Used())), false);
    return PduP;
}

} // namespace MsgIFacadeTest
