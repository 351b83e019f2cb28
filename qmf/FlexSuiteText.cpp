// Expandable integers and packed 7-bit text.
#include "Qmf/FlexSuiteText.h"

std::optional<uint32_t> ExpandableInteger(const uint8_t* DataP, size_t Len, size_t& Index)
{
    uint32_t Value = 0;
    for (size_t i = Index; i < Len; ++i) {
        Value = (Value << 7) | (DataP[i] & 0x7Fu);
        if (DataP[i] < 0x80) {
            Index = i + 1;
            return Value;
        }
    }
    return std::nullopt;
}

size_t Pack7_DecodeLen(const uint8_t* BufP, size_t Len)
{
    if (!BufP || Len == 0) return 0;
    return (8 * Len - 1) / 7 - (BufP[0] >> 7);
}

size_t Pack7_Decode(const uint8_t* BufP, size_t Len, char* OutP)
{
    const size_t Count = Pack7_DecodeLen(BufP, Len);
    // Bits holds the unread low bits of Acc; bytes are read only when a character needs them,
    // which Count keeps within Len.
    uint32_t Acc = Count ? BufP[0] & 0x7Fu : 0;
    unsigned Bits = 7;
    size_t Next = 1;
    for (size_t i = 0; i < Count; ++i) {
        if (Bits < 7) {
            Acc = (Acc << 8) | BufP[Next++];
            Bits += 8;
        }
        Bits -= 7;
        OutP[i] = static_cast<char>((Acc >> Bits) & 0x7F);
        Acc &= (1u << Bits) - 1;
    }
    OutP[Count] = '\0';
    return Count;
}
