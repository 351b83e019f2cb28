// The transport tests' protocol.
#include "support/TestProtocol.h"

#include "Qmf/CQmfSegOda.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace QmTest {

namespace {

// A two-value PDU whose excess body bytes are dropped.
class CTruncPdu : public CQmfPdu_2Value
{
public:
    // Truncation is switched on in the constructor, so TestNewPdu's TestTruncEvt case has nothing
    // further to set.
    CTruncPdu(uint32_t PduID, uint32_t Size) : CQmfPdu_2Value(PduID, Size) { PduTrunc(true); }
};

TQmfRef<CTriOda> NewOda(CQmfPool* PoolP, uint32_t Len)
{
    return TQmfRef<CTriOda>(new (PoolP) CQmfSegOda(Len, TQmfRef<CQmfPool>(PoolP), true));
}

} // namespace

// Each call adds a new entry, even for values used before, so two tests never share a
// configuration object.
const TriConfig* TestConfig(uint32_t ConnectMs, uint32_t LoginMs, uint32_t Reconnects,
                            uint32_t BreakHoldMs, uint32_t MaxPend)
{
    static std::mutex Mutex;
    // The returned pointers point into this container. A deque keeps its elements in place on
    // push_back, where a vector could move them and leave earlier pointers dangling.
    static std::deque<TriConfig> Configs;
    std::lock_guard<std::mutex> Lock(Mutex);
    // The fields are filled by position, and their order differs from the parameters: LoginMs is
    // the second parameter but the fourth field. Swapping two of the uint32_t values would still
    // compile.
    Configs.push_back(TriConfig{ConnectMs,
                                4,
                                Reconnects,
                                LoginMs,
                                BreakHoldMs,
                                2,
                                {TestTag0, TestTag1},
                                {0, 0},
                                3,
                                MaxPend,
                                "tst"});
    return &Configs.back();
}

TQmfRef<CTriPdu> TestNewPdu(CQmfPool* PoolP, uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    TQmfRef<CTriPdu> PduP;
    switch (PduID) {
    case TestReq:
    case TestRsp:
    case TestEvt:
        PduP = new (PoolP) CQmfPdu_2Value(PduID, PduLen);
        break;
    case TestTruncEvt:
        PduP = new (PoolP) CTruncPdu(PduID, PduLen);
        break;
    case TestOdaReq:
    case TestOdaRsp:
        PduP = new (PoolP) CQmfPdu_1Value(PduID, PduLen);
        // A length of 0 attaches nothing, and OdaBytes gives an empty vector for a PDU without
        // out-of-line data.
        if (OdaLen) PduP->Attach(NewOda(PoolP, OdaLen), false);
        break;
    case TestGenRsp:
        PduP = new (PoolP) CQmfPdu_1Value(PduID, PduLen);
        break;
    case TestStrReq:
        PduP = new (PoolP) CQmfPdu_String(PduID, PduLen);
        break;
    default:
        break;
    }
    return PduP;
}

CKitProtocol TestKitProtocol(const TriConfig* ConfigP)
{
    // CTestClient::NewPdu calls the same TestNewPdu, so client and server build their receive PDUs
    // by the same rules.
    return CKitProtocol{ConfigP, &TestNewPdu, nullptr, TestGenRsp};
}

void AnswerWithEcho(CKitServer& Kit)
{
    // TestReq(3, 4) is answered by TestRsp(3, 4). A request with another id, such as TestStrReq,
    // passes both tests and gets no response from this handler.
    Kit.OnRequest([](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
        if (!RspP) return;
        if (PduP->PduID() == TestReq)
            RspP->Respond(MakeRsp(Value1(PduP), Value2(PduP)));
        else if (PduP->PduID() == TestOdaReq)
            RspP->Respond(
                MakeOdaRsp(static_cast<CQmfPdu_1Value*>(PduP.Get())->Value(), OdaBytes(PduP)));
    });
}

TQmfRef<CTriPdu> MakeReq(uint32_t A, uint32_t B, uint32_t Deadline)
{
    // The PDU's constructor takes the deadline before the two values, while MakeReq takes it last
    // so that it can default to 0.
    return TQmfRef<CTriPdu>(new CQmfPdu_2Value(TestReq, Deadline, A, B));
}

TQmfRef<CTriPdu> MakeRsp(uint32_t A, uint32_t B)
{
    return TQmfRef<CTriPdu>(new CQmfPdu_2Value(TestRsp, 0, A, B));
}

TQmfRef<CTriPdu> MakeEvt(uint32_t A, uint32_t B)
{
    return TQmfRef<CTriPdu>(new CQmfPdu_2Value(TestEvt, 0, A, B));
}

namespace {

// The bytes are copied into the new segment, so the caller's vector need not outlive the call.
TQmfRef<CTriPdu> MakeOda(uint32_t PduID, uint32_t Value, const std::vector<uint8_t>& Oda)
{
    TQmfRef<CTriPdu> PduP(new CQmfPdu_1Value(PduID, 0, Value, DummyArg{}));
    TQmfRef<CTriOda> OdaP(new CQmfSegOda(uint32_t(Oda.size()), nullptr));
    // The data() of an empty vector may be null, and memcpy must not be given a null pointer even
    // for 0 bytes.
    if (!Oda.empty()) std::memcpy(OdaP->DataP(), Oda.data(), Oda.size());
    // An empty vector still attaches a segment, of size 0, unlike TestNewPdu, which attaches none
    // for length 0.
    PduP->Attach(OdaP, false);
    return PduP;
}

} // namespace

TQmfRef<CTriPdu> MakeOdaReq(uint32_t Value, const std::vector<uint8_t>& Oda)
{
    return MakeOda(TestOdaReq, Value, Oda);
}

TQmfRef<CTriPdu> MakeOdaRsp(uint32_t Value, const std::vector<uint8_t>& Oda)
{
    return MakeOda(TestOdaRsp, Value, Oda);
}

TQmfRef<CTriPdu> MakeStrReq(const char* TextP)
{
    return TQmfRef<CTriPdu>(new CQmfPdu_String(TestStrReq, 0, 0, TextP));
}

uint32_t Value1(CTriPdu* PduP)
{
    // The cast is unchecked: the PDU must really be a two-value one. AnswerWithEcho therefore
    // looks at PduID() first.
    return static_cast<CQmfPdu_2Value*>(PduP)->Value1();
}

uint32_t Value2(CTriPdu* PduP)
{
    return static_cast<CQmfPdu_2Value*>(PduP)->Value2();
}

std::vector<uint8_t> OdaBytes(CTriPdu* PduP)
{
    CTriOda* OdaP = PduP->OdaP();
    if (!OdaP) return {};
    // The result is a copy, so it stays valid after the PDU is released.
    return std::vector<uint8_t>(OdaP->DataP(), OdaP->DataP() + OdaP->Used());
}

} // namespace QmTest
