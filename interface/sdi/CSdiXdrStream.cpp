// Bounded reads over received bytes.
#include "Interface/CSdiXdrStream.h"

#include "Qmf/QmfXdr.h"

#include <cstring>

// The copy allows an unaligned position, and the position moves only on success.
bool CSdiXdrStream::Get(uint16_t* ValP)
{
    if (!CheckRoom(sizeof *ValP)) return false;
    uint16_t Val;
    std::memcpy(&Val, CurP(), sizeof Val);
    *ValP = QmfFromXdr(Val);
    m_Pos += sizeof Val;
    return true;
}

bool CSdiXdrStream::Get(uint32_t* ValP)
{
    // Uses the read by offset at the current position, then steps over it.
    if (!Get(m_Pos, ValP)) return false;
    m_Pos += sizeof *ValP;
    return true;
}

bool CSdiXdrStream::Get(uint32_t Offset, uint32_t* ValP) const
{
    if (!Inside(Offset, sizeof *ValP)) return false;
    QmfFromXdr(m_BaseP + Offset, ValP);
    return true;
}

bool CSdiXdrStream::Get(uint32_t Offset, int32_t* ValP) const
{
    uint32_t Val;
    if (!Get(Offset, &Val)) return false;
    *ValP = static_cast<int32_t>(Val);
    return true;
}

bool CSdiXdrStream::Get(uint32_t Offset, double* ValP) const
{
    if (!Inside(Offset, sizeof *ValP)) return false;
    // The bytes are taken without conversion, just as CSdiUpdateListSrc stores them.
    std::memcpy(ValP, m_BaseP + Offset, sizeof *ValP);
    return true;
}

bool CSdiXdrStream::GetZString(uint32_t Offset, const char** StringPP) const
{
    // The offset test comes first so that m_Length - Offset cannot wrap. The search then requires
    // the zero inside the data: offset 10 of 10 bytes fails, as does a text cut off before its
    // zero.
    if (Offset >= m_Length || !std::memchr(m_BaseP + Offset, 0, m_Length - Offset)) return false;
    *StringPP = reinterpret_cast<const char*>(m_BaseP + Offset);
    return true;
}

// Gives a pointer into the data, valid only as long as the data.
bool CSdiXdrStream::GetU8Array(uint32_t Offset, uint32_t Length, const uint8_t** ArrayPP) const
{
    if (!Inside(Offset, Length)) return false;
    *ArrayPP = m_BaseP + Offset;
    return true;
}

// A step past the end is refused and the position stays.
bool CSdiXdrStream::Advance(uint32_t Count)
{
    if (!CheckRoom(Count)) return false;
    m_Pos += Count;
    return true;
}
