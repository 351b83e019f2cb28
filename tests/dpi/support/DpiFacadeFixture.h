// The provisioning client against the server kit speaking the provisioning protocol (see
// FacadeKitFixture.h): the answers the tests script, and a small store that keeps what adds
// send and gives it back to the reads of the same record.
#pragma once

#include "Interface/DpiPdu.h"
#include "Tavrin/DpiClient.h"
#include "support/CRaisedLines.h"
#include "support/FacadeKitFixture.h"
#include "support/WireBytes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace DpiFacadeTest {

using QmTest::AnswerFn;

struct DpiFacadeTraits
{
    using Client = Tavrin::QuillmorDotNet::DpiClient;
    using Raised = QmTest::CRaisedLines;
    static constexpr Tavrin::QuillmorDotNet::ModuleType Module =
        Tavrin::QuillmorDotNet::ModuleType::Core;
    static const TriConfig& Config() { return TriConfigs::Dpi; }
    static const CIfPduSet& Pdus() { return DpiPdus(); }
    static std::string Fields(CTriPdu& Request) { return QmTest::PduFields(Request); }
};

// The general answer with Result, and without data.
AnswerFn AnswerGeneral(uint32_t Result);
// The general answer 0 carrying these bytes (a collection's wire image).
AnswerFn AnswerRows(const QmTest::Bytes& Data);

// Adds and puts of accounts and devices are kept, the last of each, and GetAccount and
// GetDevice answer with them (RowNotFound before any); other requests are answered 0.
class CRowStore
{
public:
    AnswerFn Answer();

private:
    std::mutex m_Lock;
    std::map<uint32_t, QmTest::Bytes> m_Rows;
};

using DpiFacade = QmTest::TFacadeKitTest<DpiFacadeTraits>;

} // namespace DpiFacadeTest
