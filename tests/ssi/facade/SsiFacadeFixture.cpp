// The system status facade fixture: the kit speaking the system status protocol, its scripted
// answers and recorded requests, and the record of the client's events.
#include "SsiFacadeFixture.h"

#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/CQmfProcBuf.h"
#include "ZerER/TriStart.h"
#include "support/Loopback.h"

#include <cstdio>

using namespace Tavrin::QuillmorDotNet;

namespace SsiFacadeTest {

namespace {

constexpr uint16_t SystemTcpPort = 50204;

std::string Hex(uint32_t V)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%X", V);
    return Text;
}

template <typename ResponderT, typename... Args>
void Respond(CQmfPool* PoolP, CTriRspTx* RspP, const Args&... Fields)
{
    TQmfRef<ResponderT> ResponderP = new ResponderT(TQmfRef<CQmfPool>(PoolP), RspP);
    EXPECT_TRUE(ResponderP->Respond(Fields...));
}

} // namespace

std::string RequestFields(CTriPdu& Request)
{
    char Id[8];
    std::snprintf(Id, sizeof Id, "%02X ", Request.PduID() & 0xFF);
    std::string Text = Id;
    if (auto* P = dynamic_cast<CQmfPdu_String*>(&Request))
        Text += std::string(P->StringP()) + " f" + std::to_string(P->Flag());
    else if (auto* P2 = dynamic_cast<CQmfPdu_2String*>(&Request))
        Text +=
            std::string(P2->String1P()) + "/" + P2->String2P() + " f" + std::to_string(P2->Flag());
    else if (auto* V = dynamic_cast<CQmfPdu_1Value*>(&Request))
        Text += "v" + Hex(V->Value());
    else if (auto* V2 = dynamic_cast<CQmfPdu_2Value*>(&Request))
        Text += "v" + Hex(V2->Value1()) + " v" + Hex(V2->Value2());
    else if (auto* L = dynamic_cast<CQmfPdu_LongStringAndValue*>(&Request))
        Text +=
            std::string(L->StringP()) + " f" + std::to_string(L->Flag()) + " v" + Hex(L->Value());
    else if (auto* K = dynamic_cast<CSsiPdu_Req_AlmClr*>(&Request)) {
        SsiAlarmKey Key{};
        K->Value(&Key);
        Text += "key " + Hex(Key.Code) + "/" + Hex(Key.Module) + "/" + Hex(Key.Location);
    } else
        Text += "?";
    if (Request.OdaP()) Text += " oda[" + std::to_string(Request.OdaP()->Used()) + "]";
    return Text;
}

void ReplyGeneral(CQmfPool* PoolP, CTriRspTx* RspP, uint32_t Result)
{
    Respond<CSsiRspTx_General>(PoolP, RspP, Result);
}

AnswerFn AnswerGeneral(uint32_t Result)
{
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
    return [Text](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        Respond<CSsiRspTx_Message>(PoolP, RspP, 0u, Text.c_str());
    };
}

AnswerFn AnswerFile(TQmfRef<CQmfCfgFile> FileP)
{
    return [FileP](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        TQmfRef<CQmfProcBuf> ImageP;
        FileP->Encode(&ImageP);
        Respond<CSsiRspTx_GetFile>(PoolP, RspP, 0u, ImageP);
    };
}

AnswerFn AnswerAlarms(const std::vector<SsiAlarm>& Alarms)
{
    return [Alarms](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        TQmfRef<CSsiAlarmSummary> SummaryP = new CSsiAlarmSummary(uint32_t(Alarms.size()), PoolP);
        for (size_t i = 0; i < Alarms.size(); ++i)
            *SummaryP->AlarmP(uint32_t(i)) = Alarms[i];
        SummaryP->Image()->AlarmCount = uint16_t(Alarms.size());
        Respond<CSsiRspTx_GetAlarm>(PoolP, RspP, 0u, SummaryP);
    };
}

void SsiFacade::SetUp()
{
    ASSERT_EQ(QuillmorFramework::StartFramework(), 0);
    m_PoolP = QmfCreateMallocPool(0, false, "Ssi Kit");
    auto FactoryP = std::make_shared<CSsiPduFactory>(m_PoolP);
    CKitProtocol Protocol{&TriConfigs::Ssi,
                          [FactoryP](CQmfPool*, uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) {
                              return FactoryP->NewPdu(PduID, PduLen, OdaLen, nullptr);
                          }};
    m_Kit = std::make_unique<CKitServer>(Protocol);
    m_Kit->OnRequest([this](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
        if (!RspP) return;
        AnswerFn Fn;
        {
            std::lock_guard<std::mutex> Guard(m_Lock);
            m_Requests.push_back({PduP->PduID(), RequestFields(*PduP), PduP->OdaP()});
            Fn = m_Answer;
            if (!Fn) m_Held.push_back(RspP);
            m_Cv.notify_all();
        }
        if (Fn) Fn(m_PoolP, *PduP, RspP);
    });
    m_Address = QmTest::ServeOnOwnLoopback([&](const std::string& A) {
        return m_Kit->Serve(SystemTcpPort, TriServer_Tcp, nullptr, A.c_str()) == 0;
    });
    ASSERT_FALSE(m_Address.empty());
    m_ClientP = std::make_unique<SsiClient>(m_Address, "ops", "secret", ModuleType::System,
                                            TransportType::Tcp);
    m_RaisedP = std::make_unique<QmTest::CRaised>(*m_ClientP);
    m_ClientP->Connect();
    ASSERT_TRUE(m_RaisedP->WaitFor("ConnectEvent"));
}

void SsiFacade::TearDown()
{
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Held.clear();
    }
    m_ClientP.reset();
    m_RaisedP.reset();
    m_Kit.reset();
    EXPECT_EQ(QuillmorFramework::StopFramework(), 0);
}

void SsiFacade::Answer(AnswerFn Fn)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Answer = std::move(Fn);
}

std::vector<SeenRequest> SsiFacade::Requests() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Requests;
}

bool SsiFacade::WaitRequests(size_t Count)
{
    std::unique_lock<std::mutex> Guard(m_Lock);
    return m_Cv.wait_for(Guard, std::chrono::seconds(10),
                         [&] { return m_Requests.size() >= Count; });
}

std::vector<TQmfRef<CTriRspTx>> SsiFacade::Held() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Held;
}

void SsiFacade::SendEvent(TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CKitSession> SessionP = m_Kit->LastSession();
    ASSERT_TRUE(SessionP);
    EXPECT_EQ(SessionP->PostReq(PduP, nullptr), 0u);
}

TQmfRef<CTriPdu> SsiFacade::AlarmEventPdu(const std::vector<SsiAlarm>& Alarms)
{
    TQmfRef<CSsiAlarmSummary> SummaryP =
        new CSsiAlarmSummary(uint32_t(Alarms.size()), m_PoolP.Get());
    for (size_t i = 0; i < Alarms.size(); ++i)
        *SummaryP->AlarmP(uint32_t(i)) = Alarms[i];
    SummaryP->Image()->AlarmCount = uint16_t(Alarms.size());
    SummaryP->Encode();
    return new CSsiPdu_Evt_NewAlm(0u, TQmfRef<CTriOda>(SummaryP.Get()), DummyArg{},
                                  Tri_CurrentTime());
}

} // namespace SsiFacadeTest
