// How the messaging values read as text and as JSON (see docs/cli-json.md): message keys, payloads
// (as text or hexadecimal, FLEX suite payloads decoded), messages the server decoded, and flag
// sets.
#pragma once

#include "Qmf/QmfEnumTable.h"
#include "Tavrin/MsgIDecodedPayload.h"
#include "Tavrin/MsgIValues.h"
#include "qmcli/ValueForms.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A JSON string as it may be shown (see COutput::Printable).
std::string MsgPrintable(const nlohmann::json& Text);

// {"device": 1001, "msn": 7}; "1001.7".
nlohmann::json MsgKeyJson(const Tavrin::QuillmorDotNet::MsgIMessageKey& Key);
std::string MsgKeyText(const Tavrin::QuillmorDotNet::MsgIMessageKey& Key);

// Bytes as {"length": N, "text": ...} when they are UTF-8 text, else {"length": N,
// "hexData": ...}.
nlohmann::json MsgBytesJson(const std::vector<uint8_t>& Bytes);
// "\"text\"" (control characters escaped) or "N bytes 0a0b...".
std::string MsgBytesText(const nlohmann::json& Bytes);

// A FLEX suite payload decoded: {"format": enum, "to": [addresses], "from": [addresses],
// "content": bytes}, each address {"addressType": enum, "address": text}. Raises what
// MsgIPayload raises when it does not decode.
nlohmann::json MsgFlexJson(const std::vector<uint8_t>& Payload);
std::string MsgFlexText(const nlohmann::json& Flex);

// A payload of a long message or response: its bytes, and "flex" decoded when it is a FLEX suite
// payload (or "flexError" with the reason it does not decode; "encrypted" for SPL).
nlohmann::json MsgPayloadJson(const std::vector<uint8_t>& Payload);
std::string MsgPayloadText(const nlohmann::json& Payload);

// A message as the server decoded it: sender, subject, receivers, choices, flags, priority,
// deliver-before time and contents.
nlohmann::json MsgDecodedJson(Tavrin::QuillmorDotNet::MsgIDecodedPayload& Msg);
std::string MsgDecodedText(const nlohmann::json& Decoded);

// {"mask": 10, "names": ["NotifyUponRead", "MultipleChoice"]}: the named bits that are set.
template <typename E, size_t N>
nlohmann::json MsgFlagsJson(const TQmfEnumName<E> (&Names)[N], E Value)
{
    nlohmann::json Set = nlohmann::json::array();
    for (const TQmfEnumName<E>& Name : Names)
        if (uint32_t(Name.Value) != 0 &&
            (uint32_t(Value) & uint32_t(Name.Value)) == uint32_t(Name.Value))
            Set.push_back(Name.NameP);
    return {{"mask", uint32_t(Value)}, {"names", Set}};
}

// A flag set from the command line: a number (0x… for hexadecimal), or names of Names separated
// by commas; empty for anything else.
template <typename E, size_t N>
std::optional<E> MsgParseFlags(const TQmfEnumName<E> (&Names)[N], const std::string& Text)
{
    if (const std::optional<uint64_t> Number = QmcliParseNumber(Text))
        return *Number <= UINT32_MAX ? std::optional<E>(E(uint32_t(*Number))) : std::nullopt;
    uint32_t Mask = 0;
    size_t Start = 0;
    while (Start <= Text.size()) {
        const size_t End = std::min(Text.find(',', Start), Text.size());
        const std::optional<E> Flag = QmfEnumFromName(Names, Text.substr(Start, End - Start));
        if (!Flag) return std::nullopt;
        Mask |= uint32_t(*Flag);
        Start = End + 1;
    }
    return E(Mask);
}
