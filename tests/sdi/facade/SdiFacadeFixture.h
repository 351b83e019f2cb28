// The status display client against the server kit speaking the status display protocol (see
// FacadeKitFixture.h): the answers and server traffic of the interface that tests script.
#pragma once

#include "Interface/CSdiLogMsgListSrc.h"
#include "Interface/CSdiUpdateListSrc.h"
#include "Interface/SdiPdu.h"
#include "Tavrin/SdiClient.h"
#include "sdi/support/SdiRaised.h"
#include "support/FacadeKitFixture.h"

#include <string>
#include <vector>

namespace SdiFacadeTest {

using QmTest::AnswerFn;

struct SdiFacadeTraits
{
    using Client = Tavrin::QuillmorDotNet::SdiClient;
    using Raised = SdiTest::CSdiRaised;
    static constexpr Tavrin::QuillmorDotNet::ModuleType Module =
        Tavrin::QuillmorDotNet::ModuleType::Monitor;
    static const TriConfig& Config() { return TriConfigs::Sdi; }
    static const CIfPduSet& Pdus() { return SdiPdus(); }
    static std::string Fields(CTriPdu& Request) { return QmTest::PduFields(Request); }
};

AnswerFn AnswerGeneral(uint32_t Result);
AnswerFn AnswerNumber(uint32_t Num);
// A general answer carrying these names.
AnswerFn AnswerNames(const std::vector<std::string>& Names);

class SdiFacade : public QmTest::TFacadeKitTest<SdiFacadeTraits>
{
protected:
    // The page update event carrying these updates.
    TQmfRef<CTriPdu> PageUpdate(const std::vector<CSdiUpdate>& Updates);
    // The file update event carrying a message of each file, with these texts.
    TQmfRef<CTriPdu> FileUpdate(const std::vector<std::pair<uint32_t, std::string>>& Messages);
    // The closing of a page or file, sent without waiting for an answer.
    TQmfRef<CTriPdu> PageClose(uint32_t PageNum);
    TQmfRef<CTriPdu> FileClose(uint32_t FileNum);
    // Subscribes to the page that the kit numbers Num.
    int64_t SubscribePage(uint32_t Num);
};

} // namespace SdiFacadeTest
