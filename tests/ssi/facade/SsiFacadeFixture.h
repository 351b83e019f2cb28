// The system status client against the server kit speaking the system status protocol (see
// FacadeKitFixture.h): the answers and events of the interface that tests script.
#pragma once

#include "Interface/CSsiAlarmSummary.h"
#include "Interface/CSsiRspTx.h"
#include "Interface/SsiPdu.h"
#include "Qmf/CQmfCfgFile.h"
#include "Tavrin/SsiClient.h"
#include "ssi/support/SsiRaised.h"
#include "support/CfgTestSupport.h"
#include "support/FacadeKitFixture.h"

#include <string>
#include <vector>

namespace SsiFacadeTest {

using QmTest::AnswerFn;
using QmTest::SeenRequest;

struct SsiFacadeTraits
{
    using Client = Tavrin::QuillmorDotNet::SsiClient;
    using Raised = QmTest::CRaised;
    static constexpr Tavrin::QuillmorDotNet::ModuleType Module =
        Tavrin::QuillmorDotNet::ModuleType::System;
    static const TriConfig& Config() { return TriConfigs::Ssi; }
    static const CIfPduSet& Pdus() { return SsiPdus(); }
    // The generic fields, and an alarm key as "key code/module/location".
    static std::string Fields(CTriPdu& Request);
};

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

class SsiFacade : public QmTest::TFacadeKitTest<SsiFacadeTraits>
{
protected:
    // An alarm summary event of these alarms.
    TQmfRef<CTriPdu> AlarmEventPdu(const std::vector<SsiAlarm>& Alarms);
};

} // namespace SsiFacadeTest
