// Messaging values as text and JSON for the qmcli msg, flex and demo commands.
#include "qmcli/cmi/MsgValueForms.h"

#include "Qmf/FlexSuiteTables.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/MsgIEnumerations.h"
#include "Tavrin/MsgIPayload.h"
#include "qmcli/Output.h"

#include <cstdio>

using namespace Tavrin::QuillmorDotNet;

namespace {

// The length of the UTF-8 sequence at Bytes[i], 0 when none starts there (RFC 3629: no
// overlong forms, surrogates or code points beyond U+10FFFF).
size_t Utf8Length(const std::vector<uint8_t>& Bytes, size_t i)
{
    // The lead byte gives the length. 0xC0 and 0xC1 could only start overlong forms and 0xF5
    // upwards only values beyond U+10FFFF, so both fall to 0, as do stray continuation bytes. C3
    // A9 gives 2.
    const uint8_t B = Bytes[i];
    const size_t Length = B >= 0xC2 && B <= 0xDF   ? 2
                          : B >= 0xE0 && B <= 0xEF ? 3
                          : B >= 0xF0 && B <= 0xF4 ? 4
                                                   : 0;
    // Also guards the reads below: a sequence cut off by the end of the data returns 0 before
    // Bytes[i + 1] is touched. The subtraction needs i to be within Bytes.
    if (Length == 0 || Bytes.size() - i < Length) return 0;
    const uint8_t Second = Bytes[i + 1];
    // Four lead bytes narrow the range of the second byte: E0 and F0 raise its lower bound against
    // overlong forms, ED lowers the upper one against surrogates, F4 against values beyond
    // U+10FFFF. So ED A0 80, which would be U+D800, is refused because A0 exceeds 9F.
    const uint8_t Low = B == 0xE0 ? 0xA0 : B == 0xF0 ? 0x90 : 0x80;
    const uint8_t High = B == 0xED ? 0x9F : B == 0xF4 ? 0x8F : 0xBF;
    if (Second < Low || Second > High) return 0;
    // Starts at 2 because the second byte has passed its stricter test already.
    for (size_t k = 2; k < Length; ++k)
        if ((Bytes[i + k] & 0xC0) != 0x80) return 0;
    return Length;
}

// UTF-8 without control characters other than tabs and line ends, so that the JSON form keeps
// every byte.
bool ReadsAsText(const std::vector<uint8_t>& Bytes)
{
    // The loop has no step of its own: a multibyte sequence advances by its length, a plain byte
    // by one. Empty input returns true and so counts as text.
    for (size_t i = 0; i < Bytes.size();) {
        const uint8_t B = Bytes[i];
        if (B >= 0x80) {
            const size_t Length = Utf8Length(Bytes, i);
            if (Length == 0) return false;
            i += Length;
            continue;
        }
        if ((B < 0x20 && B != '\t' && B != '\n' && B != '\r') || B == 0x7F) return false;
        ++i;
    }
    return true;
}

std::string Hex(const std::vector<uint8_t>& Bytes)
{
    std::string Out;
    // Two digits and the terminating zero that snprintf writes; the byte 10 gives "0a".
    char Digits[3];
    for (const uint8_t B : Bytes) {
        std::snprintf(Digits, sizeof Digits, "%02x", B);
        Out += Digits;
    }
    return Out;
}

nlohmann::json AddressJson(const MsgIAddress& A)
{
    return {{"addressType", QmcliEnumJson(MsgIAddressTypeNames, A.AddressType())},
            {"address", A.Address()}};
}

std::string AddressList(const nlohmann::json& List)
{
    std::string Out;
    // Entries are joined by a comma and a blank, each as the address and its type in parentheses.
    // This works for any list of the shape AddressJson makes, which the receivers in
    // MsgDecodedJson share.
    for (const nlohmann::json& A : List)
        Out += (Out.empty() ? "" : ", ") + MsgPrintable(A["address"]) + " (" +
               QmcliEnumText(A["addressType"]) + ")";
    return Out;
}

} // namespace

std::string MsgPrintable(const nlohmann::json& Text)
{
    return COutput::Printable(Text.get<std::string>());
}

nlohmann::json MsgKeyJson(const MsgIMessageKey& Key)
{
    return {{"device", QmcliUnsigned32(Key.DeviceId())}, {"msn", QmcliUnsigned32(Key.Msn())}};
}

std::string MsgKeyText(const MsgIMessageKey& Key)
{
    return std::to_string(QmcliUnsigned32(Key.DeviceId())) + "." +
           std::to_string(QmcliUnsigned32(Key.Msn()));
}

nlohmann::json MsgBytesJson(const std::vector<uint8_t>& Bytes)
{
    // Besides the length, the document holds either "text" or "hexData", never both. The bytes 48
    // 69 give the text "Hi", a lone FF gives hexData "ff", and empty input gives length 0 with an
    // empty text.
    nlohmann::json Doc = {{"length", Bytes.size()}};
    if (ReadsAsText(Bytes))
        Doc["text"] = std::string(Bytes.begin(), Bytes.end());
    else
        Doc["hexData"] = Hex(Bytes);
    return Doc;
}

std::string MsgBytesText(const nlohmann::json& Bytes)
{
    // Depends on MsgBytesJson: where "text" is missing, "hexData" must be there.
    if (Bytes.contains("text")) return "\"" + MsgPrintable(Bytes["text"]) + "\"";
    return std::to_string(Bytes["length"].get<size_t>()) + " bytes " +
           Bytes["hexData"].get<std::string>();
}

nlohmann::json MsgFlexJson(const std::vector<uint8_t>& Payload)
{
    MsgIPayload Decoded(&Payload);
    nlohmann::json To = nlohmann::json::array();
    nlohmann::json From = nlohmann::json::array();
    // Without addresses the counts raise; an empty list says the same.
    try {
        // The count is read inside the try because it may itself raise. Addresses added before a
        // later raise stay in the list.
        for (int64_t i = 0; i < Decoded.ToAddressCount(); ++i)
            To.push_back(AddressJson(Decoded.ToAddress(i)));
    } catch (const GeneralException&) {
    }
    // A try of its own, so that missing receivers do not hide the senders.
    try {
        for (int64_t i = 0; i < Decoded.FromAddressCount(); ++i)
            From.push_back(AddressJson(Decoded.FromAddress(i)));
    } catch (const GeneralException&) {
    }
    // Format and content are read outside the two tries, so their exceptions reach the caller:
    // MsgPayloadJson records them as "flexError", while flex decode ends with an error.
    return {{"format", QmcliEnumJson(MsgIEncodingTypeNames, Decoded.Format())},
            {"to", To},
            {"from", From},
            {"content", MsgBytesJson(Decoded.Data())}};
}

std::string MsgFlexText(const nlohmann::json& Flex)
{
    std::string Out = QmcliEnumText(Flex["format"]) + " " + MsgBytesText(Flex["content"]);
    if (!Flex["to"].empty()) Out += " to " + AddressList(Flex["to"]);
    if (!Flex["from"].empty()) Out += " from " + AddressList(Flex["from"]);
    return Out;
}

nlohmann::json MsgPayloadJson(const std::vector<uint8_t>& Payload)
{
    nlohmann::json Doc = MsgBytesJson(Payload);
    // Must precede the look at Payload[0], which does not exist for an empty payload such as a
    // tone.
    if (Payload.empty()) return Doc;
    // The first byte alone decides. An SPL payload is only marked, since no key is at hand here;
    // its bytes stay in the document as they are.
    if (Payload[0] == FlexSuite_SPL) {
        Doc["encrypted"] = true;
    } else if (Payload[0] == FlexSuite_UAR || Payload[0] == FlexSuite_BMO) {
        try {
            Doc["flex"] = MsgFlexJson(Payload);
        } catch (const GeneralException& E) {
            // A payload that merely starts like a FLEX suite one is not lost: its bytes are in Doc
            // already, and the reason for the failed decoding is added beside them.
            Doc["flexError"] = E.what();
        }
    }
    return Doc;
}

std::string MsgPayloadText(const nlohmann::json& Payload)
{
    // The keys that MsgPayloadJson set decide the form. A decoded payload shows only its decoded
    // content; a failed one shows the plain bytes with the error in parentheses.
    if (Payload.contains("flex")) return "FLEX suite: " + MsgFlexText(Payload["flex"]);
    if (Payload.contains("encrypted")) return "SPL-encrypted, " + MsgBytesText(Payload);
    std::string Out = MsgBytesText(Payload);
    if (Payload.contains("flexError")) Out += " (" + Payload["flexError"].get<std::string>() + ")";
    return Out;
}

// Collects the receivers and choices by index first. An entry without a string becomes an empty
// one, so positions in the lists still match the message's own numbering.
nlohmann::json MsgDecodedJson(MsgIDecodedPayload& Msg)
{
    nlohmann::json Receivers = nlohmann::json::array();
    for (int64_t i = 0; i < Msg.ReceiverCnt(); ++i)
        Receivers.push_back(
            {{"addressType", QmcliEnumJson(MsgIAddressTypeNames, Msg.ReceiverType(i))},
             {"address", Msg.ReceiverStr(i).value_or("")}});
    nlohmann::json Choices = nlohmann::json::array();
    for (int64_t i = 0; i < Msg.McrCnt(); ++i)
        Choices.push_back(Msg.McrStr(i).value_or(""));
    return {{"sender",
             {{"addressType", QmcliEnumJson(MsgIAddressTypeNames, Msg.SenderType())},
              {"address", Msg.SenderStr()}}},
            {"subject", Msg.Subject()},
            {"receivers", Receivers},
            {"choices", Choices},
            {"flags", MsgFlagsJson(MsgIMsgFlagNames, Msg.Flags())},
            {"priority", Msg.Priority()},
            {"deliverBefore", QmcliTimeJson(Msg.DeliverBefore())},
            {"contentType", QmcliEnumJson(MsgIEncodingTypeNames, Msg.ContentType())},
            {"content", MsgBytesJson(Msg.Contents())}};
}

// Works from the JSON of MsgDecodedJson alone. Empty parts are left out, so a message without
// subject, receivers or choices reads just: from sender (type): format "content".
std::string MsgDecodedText(const nlohmann::json& Decoded)
{
    std::string Out = "from " + MsgPrintable(Decoded["sender"]["address"]) + " (" +
                      QmcliEnumText(Decoded["sender"]["addressType"]) + ")";
    if (!Decoded["subject"].get<std::string>().empty())
        Out += " subject \"" + MsgPrintable(Decoded["subject"]) + "\"";
    if (!Decoded["receivers"].empty()) Out += " to " + AddressList(Decoded["receivers"]);
    Out += ": " + QmcliEnumText(Decoded["contentType"]) + " " + MsgBytesText(Decoded["content"]);
    if (!Decoded["choices"].empty()) {
        std::string Choices;
        // Choices "Yes" and "No" end the line as [choices Yes, No].
        for (const nlohmann::json& C : Decoded["choices"])
            Choices += (Choices.empty() ? "" : ", ") + MsgPrintable(C);
        Out += " [choices " + Choices + "]";
    }
    return Out;
}
