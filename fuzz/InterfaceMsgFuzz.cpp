// Fuzz target: an interface message over any received bytes, then changed by a script of
// operations. The first byte gives the script's length and whether the buffer is copied; after
// adoption and after every operation, the used length must follow the counts and every text
// must end inside its field.
#include "Qmf/CQmfInterfaceMsg.h"
#include "fuzz/FuzzRequire.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A null text fails, and so does a field with no NUL, for which strnlen returns FieldSize itself.
bool Ends(const char* TextP, size_t FieldSize)
{
    return TextP && ::strnlen(TextP, FieldSize) < FieldSize;
}

void CheckMessage(const CQmfInterfaceMsg& Msg)
{
    const TQmfRef<CQmfAdjSegOda> OdaP = Msg.GetOda();
    if (!OdaP) return;
    // Held in 64 bits so that the length sum below cannot wrap, whatever counts the message
    // reports.
    const uint64_t R = Msg.GetReceiverCnt(), M = Msg.GetMcrCnt(), C = Msg.GetContentLen();
    // The fixed 708 bytes already include room for one receiver, so none and one give the same
    // length. Three receivers, two responses and 10 content bytes need 708 + 512 + 72 + 10 = 1302.
    FuzzRequire(OdaP->Used() == 708 + 256 * (R ? R - 1 : 0) + 36 * M + C, "used length");
    FuzzRequire(OdaP->Used() <= OdaP->Capacity(), "capacity");
    FuzzRequire(Ends(Msg.GetSubject(), 128) && Ends(Msg.GetSenderStr(), 252), "head texts");
    FuzzRequire(Msg.GetProgramLen() <= 32, "program length");
    for (uint32_t i = 0; i < R; ++i)
        FuzzRequire(Ends(Msg.GetReceiverStr(i), 252), "receiver text");
    // Index R is one past the last receiver: it must give null and the type 254 rather than a
    // stale entry.
    FuzzRequire(!Msg.GetReceiverStr(uint32_t(R)) && Msg.GetReceiverType(uint32_t(R)) == 254,
                "receiver out of range");
    for (uint32_t i = 0; i < M; ++i)
        FuzzRequire(Ends(Msg.GetMcrStr(i), 36), "response text");
    FuzzRequire(!Msg.GetMcrStr(uint32_t(M)), "response out of range");
    const uint8_t* ContentP = Msg.GetContents();
    // Contents come last, so they must end exactly at the used length; with none, the pointer must
    // be null.
    FuzzRequire(C ? ContentP + C == OdaP->DataP() + OdaP->Used() : !ContentP, "contents");
}

void Apply(CQmfInterfaceMsg& Msg, uint8_t Op)
{
    // The high four bits are the operand and the low four the operation. 0x53 gives Arg 5, a text
    // of 85 times 'f', and UpdateMcr at index 5 % 3 = 2. Texts reach 255 characters, longer than
    // any field checked above.
    const uint32_t Arg = Op >> 4;
    const std::string Text(Arg * 17, char('a' + Arg));
    switch (Op & 0x0F) {
    case 0:
        Msg.AddReceiver(Text.c_str(), Arg);
        break;
    case 1:
        Msg.UpdateReceiver(Text.c_str(), Arg, Arg % 3);
        break;
    case 2:
        Msg.AddMcr(Text.c_str());
        break;
    case 3:
        Msg.UpdateMcr(Text.c_str(), Arg % 3);
        break;
    case 4:
        Msg.SetMcrCount(Arg, Arg & 1);
        break;
    case 5:
        Msg.SetContents(Text.data(), uint32_t(Text.size()));
        break;
    case 6:
        Msg.ClearContents();
        break;
    case 7:
        Msg.SetSubject(Text.c_str());
        break;
    case 8:
        Msg.SetSender(Text.c_str(), Arg);
        break;
    case 9:
        // Lengths run to 45, past the 32 that CheckMessage allows, yet stay inside Text, which has
        // 17 characters per Arg.
        Msg.SetProgramStr(Text.data(), Arg * 3);
        break;
    case 10:
        Msg.SetDefaultReceiver(Arg % 4);
        break;
    case 11:
        Msg.ResizeOda(Arg * 300);
        break;
    case 12:
        // Hands the message its own buffer, so source and destination are the same object.
        if (Msg.GetOda()) Msg.CopyOda(Msg.GetOda());
        break;
    default:
        Msg.SetFlags(Arg);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    if (Len == 0) return 0;
    // At most 63 operations, fewer if the input is short. A first byte of 0x45 with Len 10 gives
    // five operations, Copy set and a 4-byte buffer.
    const size_t OpCount = std::min<size_t>(DataP[0] & 0x3F, Len - 1);
    const bool Copy = DataP[0] & 0x40;
    const uint8_t* OpsP = DataP + 1;
    const size_t BufLen = Len - 1 - OpCount;
    if (BufLen == 0) return 0;
    TQmfRef<CQmfAdjSegOda> OdaP = new CQmfAdjSegOda(uint32_t(BufLen), nullptr);
    std::memcpy(OdaP->DataP(), OpsP + OpCount, BufLen);
    TQmfRef<CQmfInterfaceMsg> MsgP = new CQmfInterfaceMsg(nullptr, OdaP, Copy);
    CheckMessage(*MsgP);
    for (size_t i = 0; i < OpCount; ++i) {
        Apply(*MsgP, OpsP[i]);
        CheckMessage(*MsgP);
    }
    return 0;
}
