// The facade fixture's text of a request's fields.
#include "support/FacadeKitFixture.h"

#include "Qmf/CQmfGenericPdu.h"

#include <cstdio>

namespace QmTest {

namespace {

// Turns requests into short text that tests can compare, and extracts the code from simple
// answers. PduFields chooses the layout by the request's class and writes values through ValueHex.
// GeneralAnswer waits for the receiver before it looks at the response.
std::string ValueHex(uint32_t V)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%X", V);
    return Text;
}

} // namespace

std::optional<uint32_t> GeneralAnswer(const CTestRsp& Rsp, std::chrono::milliseconds Deadline)
{
    if (!Rsp.Wait(Deadline)) return std::nullopt;
    // The cast gives null both for a response of another class and for no response.
    auto* AnswerP = dynamic_cast<CQmfPdu_1Value*>(Rsp.Response().Get());
    if (!AnswerP) return std::nullopt;
    return AnswerP->Value();
}

std::string PduFields(CTriPdu& Request, const std::function<std::string(CTriPdu&)>& Other)
{
    char Id[8];
    // Identifiers that differ only above the low byte look alike here: 0x4105 gives "05 ".
    std::snprintf(Id, sizeof Id, "%02X ", Request.PduID() & 0xFF);
    std::string Text = Id;
    if (auto* P = dynamic_cast<CQmfPdu_String*>(&Request))
        Text += std::string(P->StringP()) + " f" + std::to_string(P->Flag());
    else if (auto* P2 = dynamic_cast<CQmfPdu_2String*>(&Request))
        Text +=
            std::string(P2->String1P()) + "/" + P2->String2P() + " f" + std::to_string(P2->Flag());
    else if (auto* V = dynamic_cast<CQmfPdu_1Value*>(&Request))
        Text += "v" + ValueHex(V->Value());
    else if (auto* V2 = dynamic_cast<CQmfPdu_2Value*>(&Request))
        Text += "v" + ValueHex(V2->Value1()) + " v" + ValueHex(V2->Value2());
    else if (auto* L = dynamic_cast<CQmfPdu_LongStringAndValue*>(&Request))
        Text += std::string(L->StringP()) + " f" + std::to_string(L->Flag()) + " v" +
                ValueHex(L->Value());
    else
        Text += Other ? Other(Request) : "?";
    // The size is decimal although values are hexadecimal: value 26 with 26 bytes of data ends in
    // "v1A oda[26]".
    if (Request.OdaP()) Text += " oda[" + std::to_string(Request.OdaP()->Used()) + "]";
    return Text;
}

} // namespace QmTest
