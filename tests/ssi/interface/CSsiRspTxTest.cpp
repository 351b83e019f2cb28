// The responders' answers on the wire: each kind of responder answers one request of the
// scripted server, over the transport's responder of that request.
#include "Interface/CSsiRspTx.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfSegOda.h"
#include "SsiClientFixture.h"
#include "SsiTestData.h"

#include <cstring>
#include <functional>

namespace {

using namespace SsiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// Takes the whole std::string, NULs included, which the "message" case relies on: its 14 bytes are
// the 13 characters of "Access denied" and the terminator.
Bytes Text(const std::string& S)
{
    return Bytes(S.begin(), S.end());
}

struct AnswerCase
{
    const char* Name;
    // Answers through a responder made over the transport's responder, with the pool given.
    std::function<bool(CQmfPool*, CTriRspTx*)> Respond;
    uint16_t PduID;
    Bytes Body;
    Bytes Oda;
};

// Builds the responder only when the case runs, because the transport's responder exists only once
// a request has arrived. The arguments are captured by value, so a buffer or summary passed as a
// TQmfRef stays held by the table after SsiRspTxCases returns.
template <typename T, typename... Args> auto With(Args... Values)
{
    return [=](CQmfPool* PoolP, CTriRspTx* RspP) {
        TQmfRef<T> ResponderP(new (PoolP) T(PoolP, RspP));
        return ResponderP->Respond(Values...);
    };
}

// With a non-zero result the file, message, crypt and user group responders send the general
// answer 0x4082, with the result as body and without what they were given. With 0, the uid, index,
// compatibility number and user group answers carry the value as body in place of the result.
std::vector<AnswerCase> SsiRspTxCases()
{
    TQmfRef<CQmfProcBuf> ImageP = CQmfProcBuf::Create(5);
    std::memcpy(ImageP->DataP(), "image", 5);
    // Room for two alarms with one filled, and the answer carries both slots: 4 bytes of count
    // header, 28 of the first alarm, then 28 zeros for the unused slot, 60 in all.
    TQmfRef<CSsiAlarmSummary> SummaryP(new CSsiAlarmSummary(2, nullptr));
    *SummaryP->AlarmP(0) = SsiAlarm{{0x80000001, 4, 9}, 5, {}, 3, 0x11223344, 0x55667788};
    SummaryP->Image()->AlarmCount = 1;
    const Bytes SummaryWire = CWire()
                                  .U16(1)
                                  .U16(0)
                                  .U32(0x80000001)
                                  .U32(4)
                                  .U32(9)
                                  .U8(5)
                                  .Zeros(3)
                                  .U32(3)
                                  .U32(0x11223344)
                                  .U32(0x55667788)
                                  .Zeros(28);
    auto Word = [](uint32_t V) { return Bytes(CWire().U32(V)); };
    // clang-format off
    return {
        {"general", With<CSsiRspTx_General>(Err), 0x4082, Word(Err), {}},
        {"file", With<CSsiRspTx_GetFile>(0u, ImageP), 0x4083, Word(0), Text("image")},
        {"file refused", With<CSsiRspTx_GetFile>(SsiRc::FileLocked, ImageP), 0x4082, Word(SsiRc::FileLocked), {}},
        {"alarms", With<CSsiRspTx_GetAlarm>(0u, SummaryP), 0x4082, Word(0), SummaryWire},
        {"message", With<CSsiRspTx_Message>(0u, "Access denied"), 0x4082, Word(0), Text(std::string("Access denied", 14))},
        {"message refused", With<CSsiRspTx_Message>(Err, "text"), 0x4082, Word(Err), {}},
        {"crypt", With<CSsiRspTx_Crypt>(0u, Segment("xyz")), 0x4082, Word(0), Text("xyz")},
        {"crypt refused", With<CSsiRspTx_Crypt>(Err, Segment("xyz")), 0x4082, Word(Err), {}},
        {"backup confirm", With<CSsiRspTx_BackupConfirm>(0u, Segment("backup")), 0x4082, Word(0), Text("backup")},
        {"uid", With<CSsiRspTx_Uid>(0u, 0x80000005u), 0x4084, Word(0x80000005), {}},
        {"index", With<CSsiRspTx_GetCompIndex>(0u, 7u), 0x4086, Word(7), {}},
        {"compatibility number", With<CSsiRspTx_GetCompatibilityNumber>(0u, 0x01020304u), 0x4087, Word(0x01020304), {}},
        {"user group", With<CSsiRspTx_VerifyUserGroup>(0u, 12u), 0x4089, Word(12), {}},
        {"user group refused", With<CSsiRspTx_VerifyUserGroup>(Err, 12u), 0x4082, Word(Err), {}},
    };
    // clang-format on
}

TEST_F(SsiClientTest, EveryResponderSendsTheAnswerOfItsKind)
{
    const std::vector<AnswerCase> All = SsiRspTxCases();
    for (uint32_t SerN = 0; SerN < All.size(); ++SerN) {
        const AnswerCase& C = All[SerN];
        SCOPED_TRACE(C.Name);
        // A request of the challenge kind, 0x000B, whose 4-byte body is the zero before 'c'; the
        // one data byte is padded to four. Its serial number is the case's index, so the answer
        // can be matched to it.
        const Bytes Request = CWire()
                                  .U8(0xF8)
                                  .U8(0)
                                  .U16(0x000B)
                                  .U16(4)
                                  .U16(0)
                                  .U32(0)
                                  .U32(SerN)
                                  .U32(1)
                                  .U32(0)
                                  .U32(0)
                                  .U32(0)
                                  .U8('c')
                                  .Zeros(3);
        ASSERT_TRUE(Peer.Send(Request));
        // The challenge is notified on another thread than the test's, hence the wait. Requests go
        // one at a time, so the responder kept at index SerN belongs to this request.
        ASSERT_TRUE(WaitFor([&] { return ClientP->Challenge(SerN) != nullptr; })) << Dump();
        ASSERT_TRUE(C.Respond(ClientP->PoolP(), ClientP->Challenge(SerN)->RspTxP()));
        const auto Answer = Peer.ReadFrame();
        ASSERT_TRUE(Answer);
        EXPECT_EQ(Answer->Head.PduID, C.PduID);
        // The top two bits of PduInfo hold the PDU type; 1 is a response, as in 0x4082 >> 14.
        EXPECT_EQ(Answer->Head.PduInfo >> 6, 1);
        EXPECT_EQ(Answer->Head.SerN, SerN);
        EXPECT_TRUE(SameBytes(Answer->Body, C.Body));
        EXPECT_TRUE(SameBytes(Answer->Oda, C.Oda));
    }
    // The first case has already answered over Challenge(0), so even a new responder made over it
    // must be turned down.
    EXPECT_FALSE(With<CSsiRspTx_General>(0u)(ClientP->PoolP(), ClientP->Challenge(0)->RspTxP()))
        << "a request is answered once";
}

} // namespace
