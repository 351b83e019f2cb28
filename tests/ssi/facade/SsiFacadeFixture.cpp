// The system status facade fixture: the fields of its requests, its scripted answers and its
// alarm events.
#include "SsiFacadeFixture.h"

#include "Qmf/CQmfProcBuf.h"
#include "ZerER/TriStart.h"

#include <cstdio>

namespace SsiFacadeTest {

namespace {

// Builds the scripted answers as closures that the kit runs when a request arrives. They send
// through one template, which wraps the pending response in the responder type that fits the
// request and records a test failure if sending does not succeed. The alarm list is built in one
// place for both the answer and the event, and requests are turned into the text that the tests
// compare.
template <typename ResponderT, typename... Args>
void Respond(CQmfPool* PoolP, CTriRspTx* RspP, const Args&... Fields)
{
    TQmfRef<ResponderT> ResponderP = new ResponderT(TQmfRef<CQmfPool>(PoolP), RspP);
    EXPECT_TRUE(ResponderP->Respond(Fields...));
}

TQmfRef<CSsiAlarmSummary> Summary(const std::vector<SsiAlarm>& Alarms, CQmfPool* PoolP)
{
    TQmfRef<CSsiAlarmSummary> SummaryP = new CSsiAlarmSummary(uint32_t(Alarms.size()), PoolP);
    for (size_t i = 0; i < Alarms.size(); ++i)
        *SummaryP->AlarmP(uint32_t(i)) = Alarms[i];
    // The count in the image is set separately from the capacity given to the constructor. It is
    // 16 bits wide, so a list must stay below 65536 alarms.
    SummaryP->Image()->AlarmCount = uint16_t(Alarms.size());
    return SummaryP;
}

} // namespace

std::string SsiFacadeTraits::Fields(CTriPdu& Request)
{
    // The shared formatter calls this for requests it does not format itself. The alarm key is
    // handled here, and another unknown type gives "?", which makes a comparison fail visibly.
    return QmTest::PduFields(Request, [](CTriPdu& Other) -> std::string {
        auto* K = dynamic_cast<CSsiPdu_Req_AlmClr*>(&Other);
        if (!K) return "?";
        SsiAlarmKey Key{};
        K->Value(&Key);
        // Three values of up to eight hex digits, "key ", two slashes and the terminator need 31
        // characters, so 40 is enough.
        char Text[40];
        std::snprintf(Text, sizeof Text, "key %X/%X/%X", Key.Code, Key.Module, Key.Location);
        return Text;
    });
}

void ReplyGeneral(CQmfPool* PoolP, CTriRspTx* RspP, uint32_t Result)
{
    Respond<CSsiRspTx_General>(PoolP, RspP, Result);
}

AnswerFn AnswerGeneral(uint32_t Result)
{
    // The result is captured by value because the closure runs after this function has returned.
    return [Result](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        Respond<CSsiRspTx_General>(PoolP, RspP, Result);
    };
}

AnswerFn AnswerUid(uint32_t Uid)
{
    return [Uid](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        Respond<CSsiRspTx_Uid>(PoolP, RspP, 0u, Uid);
    };
}

AnswerFn AnswerCompIndex(uint32_t Index)
{
    return [Index](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        Respond<CSsiRspTx_GetCompIndex>(PoolP, RspP, 0u, Index);
    };
}

AnswerFn AnswerCompatibility(uint32_t Number)
{
    return [Number](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        Respond<CSsiRspTx_GetCompatibilityNumber>(PoolP, RspP, 0u, Number);
    };
}

AnswerFn AnswerUserGroup(uint32_t Level)
{
    return [Level](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        Respond<CSsiRspTx_VerifyUserGroup>(PoolP, RspP, 0u, Level);
    };
}

AnswerFn AnswerMessage(const std::string& Text)
{
    // The closure keeps its own copy of the string, so the pointer from c_str() stays valid while
    // the response is built.
    return [Text](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        Respond<CSsiRspTx_Message>(PoolP, RspP, 0u, Text.c_str());
    };
}

AnswerFn AnswerFile(TQmfRef<CQmfCfgFile> FileP)
{
    return [FileP](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        TQmfRef<CQmfProcBuf> ImageP;
        // The file is encoded anew for each request, so one answer can serve several.
        FileP->Encode(&ImageP);
        Respond<CSsiRspTx_GetFile>(PoolP, RspP, 0u, ImageP);
    };
}

AnswerFn AnswerAlarms(const std::vector<SsiAlarm>& Alarms)
{
    return [Alarms](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        Respond<CSsiRspTx_GetAlarm>(PoolP, RspP, 0u, Summary(Alarms, PoolP));
    };
}

TQmfRef<CTriPdu> SsiFacade::AlarmEventPdu(const std::vector<SsiAlarm>& Alarms)
{
    TQmfRef<CSsiAlarmSummary> SummaryP = Summary(Alarms, m_PoolP.Get());
    // The event carries the summary as attached data, so it is encoded here first. The answer path
    // hands its summary to the responder without this step.
    SummaryP->Encode();
    return new CSsiPdu_Evt_NewAlm(0u, TQmfRef<CTriOda>(SummaryP.Get()), DummyArg{},
                                  Tri_CurrentTime());
}

} // namespace SsiFacadeTest
