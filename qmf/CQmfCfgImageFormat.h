// The fixed parts of the configuration image: magic, section markers, header offsets, and the
// bounded reader through which every image byte is read.
#pragma once

#include "Qmf/CQmfParseException.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfCfgFileHead.h"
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

// The header words before the name index, from QmfCfgOffNameIndex bytes at WordsP; the name is
// left as it is. InvalidImage unless the magic leads.
inline void QmfCfgReadHeadWords(const uint8_t* WordsP, QmfCfgFileHead* HeadP)
{
    if (QmfCfgReadWord(WordsP) != QmfCfgImageMagic)
        throw CQmfParseException(QmfRc::InvalidImage, "Invalid image");
    HeadP->Version = QmfCfgReadWord(WordsP + QmfCfgOffVersion);
    HeadP->DataVersion = QmfCfgReadWord(WordsP + QmfCfgOffDataVersion);
    HeadP->License = QmfCfgReadWord(WordsP + QmfCfgOffLicense);
    HeadP->MinReadGroup = QmfCfgReadWord(WordsP + QmfCfgOffMinReadGroup);
    HeadP->MinWriteGroup = QmfCfgReadWord(WordsP + QmfCfgOffMinWriteGroup);
    HeadP->NameCount = QmfCfgReadWord(WordsP + QmfCfgOffNameCount);
    HeadP->NodeCount = QmfCfgReadWord(WordsP + QmfCfgOffNodeCount);
    HeadP->ValueCount = QmfCfgReadWord(WordsP + QmfCfgOffValueCount);
}

// The image bytes a buffer holds: its used part, never more than its size; none without memory.
inline size_t QmfCfgImageLen(const CQmfProcBuf* BufP)
{
    if (!BufP || !BufP->HeadP()) return 0;
    return BufP->Used() < BufP->Size() ? BufP->Used() : BufP->Size();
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
        // Most numbers of an image (indexes, small counts, line numbers) take one byte.
        if (m_CurP != m_EndP && *m_CurP < 0x80) return *m_CurP++;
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
    const uint8_t* m_BeginP;
    const uint8_t* m_CurP;
    const uint8_t* m_EndP;
};
