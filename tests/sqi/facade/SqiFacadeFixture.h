// The queue statistics client against the server kit speaking the queue statistics protocol
// (see FacadeKitFixture.h): the answers of the interface that tests script.
#pragma once

#include "Interface/SqiPdu.h"
#include "Tavrin/SqiClient.h"
#include "support/CRaisedLines.h"
#include "support/FacadeKitFixture.h"
#include "support/WireBytes.h"

#include <string>
#include <vector>

namespace SqiFacadeTest {

using QmTest::AnswerFn;

struct SqiFacadeTraits
{
    using Client = Tavrin::QuillmorDotNet::SqiClient;
    using Raised = QmTest::CRaisedLines;
    static constexpr Tavrin::QuillmorDotNet::ModuleType Module =
        Tavrin::QuillmorDotNet::ModuleType::Core;
    static const TriConfig& Config() { return TriConfigs::Sqi; }
    static const CIfPduSet& Pdus() { return SqiPdus(); }
    static std::string Fields(CTriPdu& Request) { return QmTest::PduFields(Request); }
};

AnswerFn AnswerGeneral(uint32_t Result);
AnswerFn AnswerKey(uint32_t Key);
// A general answer carrying these bytes.
AnswerFn AnswerData(const QmTest::Bytes& Data);

using SqiFacade = QmTest::TFacadeKitTest<SqiFacadeTraits>;

} // namespace SqiFacadeTest
