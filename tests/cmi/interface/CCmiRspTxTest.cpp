// The responders' answers on the wire: each kind answers one request of the scripted server
// over the transport's responder of that request, and logs it.
#include "CmiClientFixture.h"
#include "CmiTestData.h"
#include "Interface/CmiResultCodes.h"

#include <functional>

namespace {

using namespace CmiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// One answer: how it is given, its exact bytes on the wire and its log text.
struct AnswerCase
{
    const char* Name;
    // Answers through a responder made over the transport's responder.
    std::function<bool(CQmfPool*, CTriRspTx*)> Respond;
    // The identifier of the answer, which depends on the call as well as on the responder. A
    // message key goes out as 0x4084, but a refusal by the same responder as the general 0x4080.
    uint16_t PduID;
    Bytes Body;
    Bytes Oda;
    const char* Logged; // after "-> Rsp(<serial>) Served "
};

// A responder of kind T, named "Served", over RspP.
template <typename T> TQmfRef<T> Served(CQmfPool* PoolP, CTriRspTx* RspP)
{
    // The responder is allocated from the pool it also receives as an argument, and the returned
    // reference owns it. In the table it lives only for the one Respond call.
    return new (PoolP) T(PoolP, RspP, "Served");
}

// The rows capture by value because they outlive this function. For the alias data that means a
// counted reference, which keeps the object alive until its row has run.
std::vector<AnswerCase> CmiRspTxCases()
{
    CmiAlias Alias{};
    Alias.Set("dave");
    // One record and no texts take 24 + 40 = 64 bytes. The device count starts out as the number
    // of records, which is why the expected data holds two words of 1 after address and flags.
    TQmfRef<CmiAliasData> DataP(new CmiAliasData(nullptr, 1, 0));
    DataP->SetAddress(0x01020304);
    // Halves have an exact binary form, so the doubles can be compared byte by byte.
    const CmiLocation Where{1.5, 2.5, 3.5, 4, 5};
    // clang-format off
    return {
        {"general", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_General>(P, R)->Respond(CmiRc::DeviceNotEnabled); }, 0x4080, CWire().U32(0x41700004), {}, "(result=41700004)"},
        {"general success", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_General>(P, R)->Respond(0u); }, 0x4080, CWire().U32(0), {}, "(success)"},
        {"message key", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_MsgKey>(P, R)->Respond(CmiMessageKey{5, 7}); }, 0x4084, CWire().U32(5).U32(7), {}, "(success)"},
        {"message key refused", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_MsgKey>(P, R)->Respond(CmiRc::NoSuchDevice); }, 0x4080, CWire().U32(0x41700002), {}, "(result=41700002)"},
        {"device alias", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_DevAlias>(P, R)->Respond(Alias); }, 0x4081, CWire().Text("dave", 64), {}, "(success)"},
        {"location", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_Location>(P, R)->Respond(Where); }, 0x4082, CWire().Raw(LeDouble(1.5)).Raw(LeDouble(2.5)).Raw(LeDouble(3.5)).U32(4).U32(5), {}, "(success)"},
        {"cookie", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_Cookie>(P, R)->Respond(0u, 0xCAFEu); }, 0x4083, CWire().U32(0).U32(0xCAFE), {}, "(success)"},
        {"cookie refused", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_Cookie>(P, R)->Respond(CmiRc::NoCookie, 0u); }, 0x4083, CWire().U32(0x41700008).U32(0), {}, "(result=41700008)"},
        {"alias info", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_AliasInfo>(P, R)->Respond(DataP); }, 0x4086, CWire().U32(0), CWire().U8(0).Zeros(3).U32(0x01020304).U32(0).U32(1).U32(1).Zeros(44), "(success)"},
        {"alias info refused", [=](CQmfPool* P, CTriRspTx* R) { return Served<CCmiRspTx_AliasInfo>(P, R)->Respond(CmiRc::NoSuchDevice); }, 0x4080, CWire().U32(0x41700002), {}, "(result=41700002)"},
    };
    // clang-format on
}

TEST_F(CmiClientTest, EveryResponderSendsTheAnswerOfItsKind)
{
    const std::vector<AnswerCase> All = CmiRspTxCases();
    for (uint32_t SerN = 0; SerN < All.size(); ++SerN) {
        const AnswerCase& C = All[SerN];
        SCOPED_TRACE(C.Name);
        // The alias change is only a vehicle: any request would do, as long as it leaves an
        // unanswered transport responder under this serial number.
        ASSERT_TRUE(Peer.Send(*Raw(0x0E, CWire().U32(SerN)), SerN));
        ASSERT_TRUE(WaitFor([&] { return ClientP->Responder(SerN) != nullptr; })) << Dump();
        // A second responder is put over the transport's responder that the client already holds.
        // The client's own one stays unused, so the answer and the name "Served" can come only
        // from the one under test.
        ASSERT_TRUE(C.Respond(ClientP->PoolP(), ClientP->Responder(SerN)->RspTxP()));
        const QmTest::ParsedFrame Answer = Next(C.PduID, CTriPdu::PduResponse);
        EXPECT_EQ(Answer.Head.SerN, SerN);
        EXPECT_TRUE(SameBytes(Answer.Body, C.Body));
        EXPECT_TRUE(SameBytes(Answer.Oda, C.Oda));
        // The character after the bracket selects the log level: "(success)" is information,
        // "(result=...)" a warning.
        EXPECT_TRUE(Logged(C.Logged[1] == 's' ? 'i' : 'w',
                           "-> Rsp(" + std::to_string(SerN) + ") Served " + C.Logged))
            << Dump();
    }
    // The first row has already answered serial 0. A newly made responder is refused all the same,
    // because the answered state belongs to the transport's responder beneath it.
    EXPECT_FALSE(
        Served<CCmiRspTx_General>(ClientP->PoolP(), ClientP->Responder(0)->RspTxP())->Respond(0))
        << "a request is answered once";
}

TEST_F(CmiClientTest, AliasDataThatDoesNotEncodeIsNotSent)
{
    ASSERT_TRUE(Peer.Send(*Raw(0x0E, CWire().U32(1)), 0));
    ASSERT_TRUE(WaitFor([&] { return ClientP->Responder(0) != nullptr; }));
    // 64 zero bytes are the smallest valid data: both counts are 0, so decoding succeeds and the
    // data is in host order, ready to be spoiled.
    TQmfRef<CmiAliasData> DataP(new CmiAliasData(nullptr, Segment(Bytes(64, 0))));
    ASSERT_TRUE(DataP->Decode());
    // Offset 16 holds the record count. Five records would need 24 + 5 * 40 = 224 bytes, so the
    // length check must fail when the responder encodes the data.
    DataP->GetOda()->DataP()[16] = 5; // five records in 64 bytes
    TQmfRef<CCmiRspTx_AliasInfo> ResponderP =
        Served<CCmiRspTx_AliasInfo>(ClientP->PoolP(), ClientP->Responder(0)->RspTxP());
    // The failure has to come before the transport's responder is used up. Otherwise the request
    // could no longer be answered with an error, and the server would wait for its deadline.
    EXPECT_FALSE(ResponderP->Respond(DataP));
    EXPECT_TRUE(ResponderP->Respond(CmiRc::DecodeError)) << "the request is still unanswered";
    ExpectAnswer(0, CmiRc::DecodeError);
}

} // namespace
