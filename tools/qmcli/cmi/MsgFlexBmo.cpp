// BMO payloads for msg send --flex.
#include "qmcli/cmi/MsgFlexBmo.h"

#include "Qmf/FlexSuiteTables.h"

namespace {

// Checks addresses and content for a BMO payload and then builds its bytes. The builder checks
// nothing itself, so every address must first pass MsgBmoAddress and the content MsgBmoRefusal.
constexpr uint8_t BmoAddress = 0x1A;
constexpr uint8_t BmoSeparator = 0x1F;
constexpr uint8_t BmoPlainText = 0xC2;

// These bytes would end the address text early, and the rest of it would be read as something
// else.
bool EndsAddress(uint8_t B)
{
    return B == 0 || B == BmoSeparator || (B >= 0xC0 && B <= 0xC2);
}

} // namespace

std::optional<std::string> MsgBmoAddress(const std::string& Given)
{
    // Three characters are the least: a letter, the colon and one character of text, so "E:" is
    // refused.
    if (Given.size() < 3 || Given[1] != ':') return std::nullopt;
    if (BmoSchemeLetterToAddrType(uint8_t(Given[0])) == FlxSuiteAddrTypeOther) return std::nullopt;
    for (size_t i = 2; i < Given.size(); ++i)
        if (EndsAddress(uint8_t(Given[i]))) return std::nullopt;
    return Given;
}

std::string MsgBmoRefusal(size_t Addresses, const std::vector<uint8_t>& Content)
{
    if (Addresses > 0 && Content.size() > MsgBmoMaxContent)
        return "a FLEX suite payload with addresses carries at most " +
               std::to_string(MsgBmoMaxContent) + " bytes of content, not " +
               std::to_string(Content.size());
    // Untyped content that starts as an address would read as one.
    if (Addresses == 0 && !Content.empty() && Content[0] == BmoAddress)
        return "content that starts with the byte 0x1A needs an address (--flex-to)";
    return "";
}

std::vector<uint8_t> MsgBmoPayload(const std::vector<std::string>& Addresses,
                                   const std::vector<uint8_t>& Content)
{
    std::vector<uint8_t> Out = {FlexSuite_BMO};
    if (Addresses.empty()) {
        Out.insert(Out.end(), Content.begin(), Content.end());
        return Out;
    }
    // Address "E:a@b" with content "Hi" gives FD 1A 45 61 40 62 C2 02 48 69.
    for (size_t i = 0; i < Addresses.size(); ++i) {
        if (i > 0) Out.push_back(BmoSeparator);
        Out.push_back(BmoAddress);
        Out.push_back(uint8_t(Addresses[i][0]));
        // Skips the letter, already written as its own byte, and the colon, which is not part of
        // the payload.
        Out.insert(Out.end(), Addresses[i].begin() + 2, Addresses[i].end());
    }
    Out.push_back(BmoPlainText);
    // One byte holds the length, which is why MsgBmoRefusal limits addressed content to 255 bytes;
    // 256 would be written as 0.
    Out.push_back(uint8_t(Content.size()));
    Out.insert(Out.end(), Content.begin(), Content.end());
    return Out;
}
