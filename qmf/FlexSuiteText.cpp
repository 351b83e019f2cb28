// Expandable integers and packed 7-bit text.
#include "Qmf/FlexSuiteText.h"

#include <cstring>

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
    size_t i = 0;
    // Characters 8k to 8k + 7 lie in bits 1 to 56 of the eight bytes from byte 7k on.
    for (; i + 8 <= Count && i / 8 * 7 + 8 <= Len; i += 8) {
        uint64_t Word;
        std::memcpy(&Word, BufP + i / 8 * 7, sizeof Word);
        Word = __builtin_bswap64(Word);
#pragma GCC unroll 8
        for (unsigned j = 0; j < 8; ++j)
            OutP[i + j] = static_cast<char>((Word >> (56 - 7 * j)) & 0x7F);
    }
    // Character i starts at bit 1 + 7i and ends within the byte after the one it starts in,
    // which exists unless the character ends in its first byte.
    for (; i < Count; ++i) {
        const size_t Bit = 1 + 7 * i;
        const size_t Byte = Bit / 8;
        const uint32_t Pair = uint32_t{BufP[Byte]} << 8 | (Byte + 1 < Len ? BufP[Byte + 1] : 0);
        OutP[i] = static_cast<char>((Pair >> (9 - Bit % 8)) & 0x7F);
    }
    OutP[Count] = '\0';
    return Count;
}
