// The messaging client against the server kit speaking the messaging protocol (see
// FacadeKitFixture.h): the answers the tests script, the server's requests they send, and a
// record of the client's events.
#pragma once

#include "Interface/CCmiRspTx.h"
#include "Interface/CmiPdu.h"
#include "Tavrin/MsgIClient.h"
#include "support/CRaisedLines.h"
#include "support/FacadeKitFixture.h"

#include <string>
#include <vector>

namespace MsgIFacadeTest {

using QmTest::AnswerFn;

// Besides the connection events, a line per event with its values, such as
// "LongMsgEvent 5.7 hello" or "AddDataChngEvent 9 3" (see MsgIRaised.cpp). It answers nothing.
class MsgIRaised : public QmTest::CRaisedLines
{
public:
    explicit MsgIRaised(Tavrin::QuillmorDotNet::MsgIClient& Client);
};

struct MsgIFacadeTraits
{
    using Client = Tavrin::QuillmorDotNet::MsgIClient;
    using Raised = MsgIRaised;
    static constexpr Tavrin::QuillmorDotNet::ModuleType Module =
        Tavrin::QuillmorDotNet::ModuleType::Core;
    static const TriConfig& Config() { return TriConfigs::Cmi; }
    static const CIfPduSet& Pdus() { return CmiPdus(); }
    // The generic fields, a message head as "p<PAddr> <deliver>/<tag>/<type>/<priority>/<flags>/
    // <levels>" (hexadecimal) and an alias as "alias <text>".
    static std::string Fields(CTriPdu& Request);
};

AnswerFn AnswerGeneral(uint32_t Result);
AnswerFn AnswerMsgKey(CmiMessageKey Key);
AnswerFn AnswerLocation(CmiLocation Location);
AnswerFn AnswerCookie(uint32_t Result, uint32_t Cookie);
AnswerFn AnswerDevAlias(const char* TextP);
AnswerFn AnswerAliasInfo(TQmfRef<CmiAliasData> DataP);

// Alias data of type 3, address 0x01020304, flags 0x80000001, message-device count 7 and the
// records (address 100 + i, names "first<i>" and "last<i>", flags i), in host order.
TQmfRef<CmiAliasData> AliasInfoData(uint32_t Records);

// The server's requests: key 5.7 (or Key), with these values.
TQmfRef<CTriPdu> LongMsgPdu(const std::string& Payload, CmiMessageKey Key = {5, 7});
// Due in Seconds rather than in the PDU's lifetime.
TQmfRef<CTriPdu> LongMsgPduDueIn(const std::string& Payload, uint32_t Seconds);
TQmfRef<CTriPdu> DeliveredPdu(uint32_t Result, CmiMessageKey Key = {5, 7});
// A decoded long message whose interface message has this subject and these contents.
TQmfRef<CTriPdu> DecodedMsgPdu(const std::string& Subject, const std::string& Contents);

using MsgIFacade = QmTest::TFacadeKitTest<MsgIFacadeTraits>;

} // namespace MsgIFacadeTest
