// BMO payloads for msg send --flex.
#include "qmcli/cmi/MsgFlexBmo.h"

#include "Qmf/FlexSuiteTables.h"

namespace {

constexpr uint8_t BmoAddress = 0x1A;
constexpr uint8_t BmoSeparator = 0x1F;
constexpr uint8_t BmoPlainText = 0xC2;

bool EndsAddress(uint8_t B)
{
    return B == 0 || B == BmoSeparator || (B >= 0xC0 && B <= 0xC2);
}

} // namespace

std::optional<std::string> MsgBmoAddress(const std::string& Given)
{
    if (Given.size() < 3 || Given[1] != ':') return std::nullopt;
    if (BmoSchemeLetterToAddrType(uint8_t(Given[0])) == FlxSuiteAddrTypeOther) return std::nullopt;
    for (size_t i = 2; i < Given.size(); ++i)
        if (EndsAddress(uint8_t(Given[i]))) return std::nullopt;
    return Given;
}

std::vector<uint8_t> MsgBmoPayload(const std::vector<std::string>& Addresses,
                                   const std::vector<uint8_t>& Content)
{
    std::vector<uint8_t> Out = {FlexSuite_BMO};
    for (size_t i = 0; i < Addresses.size(); ++i) {
        if (i > 0) Out.push_back(BmoSeparator);
        Out.push_back(BmoAddress);
        Out.push_back(uint8_t(Addresses[i][0]));
        Out.insert(Out.end(), Addresses[i].begin() + 2, Addresses[i].end());
    }
    Out.push_back(BmoPlainText);
    Out.push_back(uint8_t(Content.size()));
    Out.insert(Out.end(), Content.begin(), Content.end());
    return Out;
}
