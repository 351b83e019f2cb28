// The system status client against the server kit speaking the system status protocol on a
// loopback address of the test's own: the requests the kit received, answers the test scripts,
// events the kit sends, and a record of what the client raised.
#pragma once

#include "Interface/CSsiAlarmSummary.h"
#include "Interface/CSsiPduFactory.h"
#include "Interface/CSsiRspTx.h"
#include "Interface/SsiPdu.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfPool.h"
#include "Tavrin/QuillmorFramework.h"
#include "Tavrin/SsiClient.h"
#include "ZerER/TriConfig.h"
#include "serverkit/CKitServer.h"
#include "ssi/support/SsiRaised.h"
#include "support/CfgTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SsiFacadeTest {

// A request as the kit received it: its identifier and its fields as text, such as
// "05 system f0", "01 v1 oda[…]" or "15 old/new f0".
struct SeenRequest
{
    uint32_t PduID;
    std::string Fields;
    TQmfRef<CTriOda> OdaP;
};

// The text of a request's fields (see SeenRequest).
std::string RequestFields(CTriPdu& Request);

// Answers a request through the responder of the kit.
using AnswerFn = std::function<void(CQmfPool* PoolP, CTriPdu& Request, CTriRspTx* RspP)>;

AnswerFn AnswerGeneral(uint32_t Result);
// Answers a held request with a general answer.
void ReplyGeneral(CQmfPool* PoolP, CTriRspTx* RspP, uint32_t Result);
AnswerFn AnswerUid(uint32_t Uid);
AnswerFn AnswerCompIndex(uint32_t Index);
AnswerFn AnswerCompatibility(uint32_t Number);
AnswerFn AnswerUserGroup(uint32_t Level);
AnswerFn AnswerMessage(const std::string& Text);
// The file answer carrying the file's image.
AnswerFn AnswerFile(TQmfRef<CQmfCfgFile> FileP);
// A general answer carrying the summary of these alarms.
AnswerFn AnswerAlarms(const std::vector<SsiAlarm>& Alarms);

class SsiFacade : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The next requests are answered by Answer (until changed); none is answered while it is
    // empty: their responders are kept (see Held).
    void Answer(AnswerFn Fn);
    std::vector<SeenRequest> Requests() const;
    // Waits until Count requests have come.
    bool WaitRequests(size_t Count);
    // The responders of requests that were not answered, in arrival order.
    std::vector<TQmfRef<CTriRspTx>> Held() const;
    // Sends an event PDU from the kit's session.
    void SendEvent(TQmfRef<CTriPdu> PduP);
    // An alarm summary event of these alarms.
    TQmfRef<CTriPdu> AlarmEventPdu(const std::vector<SsiAlarm>& Alarms);

    TQmfRef<CQmfPool> m_PoolP;
    std::unique_ptr<CKitServer> m_Kit;
    std::string m_Address;
    std::unique_ptr<Tavrin::QuillmorDotNet::SsiClient> m_ClientP;
    std::unique_ptr<QmTest::CRaised> m_RaisedP;

private:
    mutable std::mutex m_Lock;
    AnswerFn m_Answer = AnswerGeneral(0);
    std::vector<SeenRequest> m_Requests;
    std::vector<TQmfRef<CTriRspTx>> m_Held;
    std::condition_variable m_Cv;
};

} // namespace SsiFacadeTest
