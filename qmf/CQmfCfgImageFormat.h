// The fixed parts of the configuration image: magic, section markers, header offsets, and the
// bounded reader through which every image byte is read.
#pragma once

#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfExp.h"
#include "Qmf/QmfResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t QmfCfgImageMagic = 0xDABB5602;
constexpr uint32_t QmfCfgNameMarker = 0x1123;
constexpr uint32_t QmfCfgNodeMarker = 0xFF322;
constexpr uint32_t QmfCfgValueMarker = 55;
constexpr uint32_t QmfCfgEndMarker = 0xDABB5603;
constexpr uint32_t QmfCfgImageHeadSize = 40;
constexpr uint32_t QmfCfgNoNameIndex = 0xFFFFFFFF;

// Header word offsets.
enum : uint32_t
{
    QmfCfgOffVersion = 4,
    QmfCfgOffDataVersion = 8,
    QmfCfgOffLicense = 12,
    QmfCfgOffMinReadGroup = 16,
    QmfCfgOffMinWriteGroup = 20,
    QmfCfgOffNameCount = 24,
    QmfCfgOffNodeCount = 28,
    QmfCfgOffValueCount = 32,
    QmfCfgOffNameIndex = 36,
};

inline uint32_t QmfCfgReadWord(const uint8_t* SrcP)
{
    return uint32_t{SrcP[0]} << 24 | uint32_t{SrcP[1]} << 16 | uint32_t{SrcP[2]} << 8 | SrcP[3];
}

inline void QmfCfgWriteWord(uint8_t* DstP, uint32_t Val)
{
    DstP[0] = static_cast<uint8_t>(Val >> 24);
    DstP[1] = static_cast<uint8_t>(Val >> 16);
    DstP[2] = static_cast<uint8_t>(Val >> 8);
    DstP[3] = static_cast<uint8_t>(Val);
}

// Reads forward through [BeginP, EndP); running out of bytes throws the error given for that
// read, with no line.
class CQmfCfgImageReader
{
public:
    CQmfCfgImageReader(const uint8_t* BeginP, size_t Len)
        : m_BeginP(BeginP), m_CurP(BeginP), m_EndP(BeginP + Len)
    {
    }

    size_t Remaining() const { return static_cast<size_t>(m_EndP - m_CurP); }
    size_t Offset() const { return static_cast<size_t>(m_CurP - m_BeginP); }
    const uint8_t* CurP() const { return m_CurP; }

    uint32_t Exp(uint32_t Result, const char* WhyP)
    {
        if (Remaining() >= sizeof(uint64_t)) return WideExp();
        uint32_t Val = 0;
        const uint32_t Len = QmfFromExp(m_CurP, Remaining(), &Val);
        if (!Len) throw CQmfParseException(Result, WhyP);
        m_CurP += Len;
        return Val;
    }
    void Expect(uint32_t Marker, uint32_t Result, const char* WhyP)
    {
        if (Exp(Result, WhyP) != Marker) throw CQmfParseException(Result, WhyP);
    }
    const uint8_t* Take(size_t Len, uint32_t Result, const char* WhyP)
    {
        if (Len > Remaining()) throw CQmfParseException(Result, WhyP);
        const uint8_t* DataP = m_CurP;
        m_CurP += Len;
        return DataP;
    }
    // The length of the NUL-terminated text at the cursor, which moves past its NUL.
    uint32_t Text(uint32_t Result, const char* WhyP)
    {
        const void* NulP = std::memchr(m_CurP, 0, Remaining());
        if (!NulP) throw CQmfParseException(Result, WhyP);
        const auto Len = static_cast<uint32_t>(static_cast<const uint8_t*>(NulP) - m_CurP);
        m_CurP += Len + 1;
        return Len;
    }

private:
    // The number at the cursor read from one 8-byte load without a branch on its length: four
    // bytes of 7 bits, each but the last with the top bit set, then a fifth of which the low 4
    // bits count.
    uint32_t WideExp()
    {
        uint64_t Word;
        std::memcpy(&Word, m_CurP, sizeof Word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        Word = __builtin_bswap64(Word);
#endif
        const uint64_t Ends = ~Word & 0x80808080u;
        const uint32_t Len = Ends ? static_cast<uint32_t>(__builtin_ctzll(Ends)) / 8 + 1 : 5;
        const auto Val = static_cast<uint32_t>((Word & 0x7F) | (Word >> 1 & 0x3F80) |
                                               (Word >> 2 & 0x1FC000) | (Word >> 3 & 0xFE00000) |
                                               (Word >> 4 & 0xF0000000));
        m_CurP += Len;
        return Len < 5 ? Val & ((uint32_t{1} << (7 * Len)) - 1) : Val;
    }

    const uint8_t* m_BeginP;
    const uint8_t* m_CurP;
    const uint8_t* m_EndP;
};
