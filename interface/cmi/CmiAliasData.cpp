// Alias-info data: field access bounded by the data held, and the conversions between wire and
// host order, which take place only over data of exactly the layout's length.
#include "Interface/CmiAliasData.h"

#include "Interface/CmiRecords.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfXdr.h"

#include <cstring>
#include <new>

namespace {

// Offsets of the head's fields, and of a record's flags within it.
enum : uint32_t
{
    // Byte offsets from the start of the data. The type is a single byte; the other head fields
    // are 32-bit words. RecFlagsAt counts from the start of a record instead.
    TypeAt = 0,
    AddressAt = 4,
    FlagsAt = 8,
    MsgDeviceCountAt = 12,
    RecCountAt = 16,
    McrCountAt = 20,
    RecFlagsAt = 36,
};

TQmfRef<CTriOda> NewData(CQmfPool* PoolP, uint64_t Len)
{
    // The length is computed in 64 bits but the data object takes 32, so a larger layout is
    // refused before the cast could shorten it.
    if (Len > UINT32_MAX) throw std::bad_alloc();
    TQmfRef<CTriOda> OdaP(QmfPoolNew<CQmfSegOda>(PoolP, uint32_t(Len), PoolP));
    // Zeroed so that fields the caller never sets go out as zero instead of old memory contents.
    std::memset(OdaP->DataP(), 0, size_t(Len));
    return OdaP;
}

void Swap(uint8_t* P)
{
    uint32_t Value;
    // Copied through a local because P may not be aligned for a 32-bit access.
    std::memcpy(&Value, P, sizeof Value);
    Value = QmfByteSwap(Value);
    std::memcpy(P, &Value, sizeof Value);
}

} // namespace

std::string_view CmiAliasData::AliasData::FirstNameView() const
{
    return CmiFieldText(FirstName, NameSize);
}

std::string_view CmiAliasData::AliasData::LastNameView() const
{
    return CmiFieldText(LastName, NameSize);
}

// Without records the fixed part is MinSize, otherwise HeadSize plus the records; the MCR entries
// follow either way. The 64-bit arithmetic keeps large counts from wrapping.
uint64_t CmiAliasData::LayoutSize(uint64_t RecCount, uint64_t McrCount)
{
    return (RecCount == 0 ? MinSize : HeadSize + RecSize * RecCount) + McrSize * McrCount;
}

// Data handed in is taken to be in wire order and has to be decoded before its fields are read as
// host values.
CmiAliasData::CmiAliasData(TQmfRef<CQmfPool> PoolP, TQmfRef<CTriOda> OdaP)
    : m_PoolP(PoolP), m_OdaP(OdaP), m_Encoded(true)
{
}

// Starts in host order with both counts stored, since they fix the layout that later offsets and
// length checks are computed from. The device count begins equal to the record count and can be
// changed separately.
CmiAliasData::CmiAliasData(TQmfRef<CQmfPool> PoolP, uint32_t RecCount, uint32_t McrCount)
    : m_PoolP(PoolP), m_OdaP(NewData(PoolP, LayoutSize(RecCount, McrCount))), m_Encoded(false)
{
    SetWord(RecCountAt, RecCount);
    SetWord(McrCountAt, McrCount);
    SetWord(MsgDeviceCountAt, RecCount);
}

uint32_t CmiAliasData::Len() const
{
    return m_OdaP ? m_OdaP->Used() : 0;
}

uint32_t CmiAliasData::Word(uint32_t Offset) const
{
    uint32_t Value = 0;
    // Added in 64 bits: offset 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and pass the test. A
    // word not wholly inside the data reads as 0.
    if (uint64_t(Offset) + sizeof Value <= Len())
        std::memcpy(&Value, m_OdaP->DataP() + Offset, sizeof Value);
    return Value;
}

void CmiAliasData::SetWord(uint32_t Offset, uint32_t Value)
{
    // A field that does not fit in the data is left unwritten, without notice to the caller.
    if (uint64_t(Offset) + sizeof Value <= Len())
        std::memcpy(m_OdaP->DataP() + Offset, &Value, sizeof Value);
}

uint8_t CmiAliasData::GetAliasType() const
{
    return Len() > TypeAt ? m_OdaP->DataP()[TypeAt] : 0;
}

void CmiAliasData::SetAliasType(uint8_t Type)
{
    if (Len() > TypeAt) m_OdaP->DataP()[TypeAt] = Type;
}

uint32_t CmiAliasData::GetAddress() const
{
    return Word(AddressAt);
}

void CmiAliasData::SetAddress(uint32_t Address)
{
    SetWord(AddressAt, Address);
}

uint32_t CmiAliasData::GetFlags() const
{
    return Word(FlagsAt);
}

void CmiAliasData::SetFlags(uint32_t Flags)
{
    SetWord(FlagsAt, Flags);
}

uint32_t CmiAliasData::GetMsgDeviceCount() const
{
    return Word(MsgDeviceCountAt);
}

void CmiAliasData::SetMsgDeviceCount(uint32_t Count)
{
    SetWord(MsgDeviceCountAt, Count);
}

// Returns the word as stored, so while the data is encoded this is the wire form; Reorder swaps it
// itself.
uint32_t CmiAliasData::GetAliasRecCount() const
{
    return Word(RecCountAt);
}

uint32_t CmiAliasData::GetCustomMCRCount() const
{
    return Word(McrCountAt);
}

// The index must be below the stored count and the record must lie wholly within the data held.
// Offset 0 can mean failure because records start after the head.
uint64_t CmiAliasData::RecOffset(uint32_t i) const
{
    const uint64_t Offset = HeadSize + uint64_t(RecSize) * i;
    return i < GetAliasRecCount() && Offset + RecSize <= Len() ? Offset : 0;
}

uint64_t CmiAliasData::McrOffset(uint32_t i) const
{
    // The layout size with no MCR entries is exactly where the first of them starts.
    const uint64_t Offset = LayoutSize(GetAliasRecCount(), 0) + uint64_t(McrSize) * i;
    return i < GetCustomMCRCount() && Offset + McrSize <= Len() ? Offset : 0;
}

bool CmiAliasData::GetAliasRec(uint32_t i, AliasData* RecP) const
{
    const uint64_t Offset = RecOffset(i);
    if (Offset == 0) return false;
    std::memcpy(RecP, m_OdaP->DataP() + Offset, RecSize);
    return true;
}

bool CmiAliasData::SetAliasRec(uint32_t i, const AliasData& Rec)
{
    const uint64_t Offset = RecOffset(i);
    if (Offset == 0) return false;
    std::memcpy(m_OdaP->DataP() + Offset, &Rec, RecSize);
    return true;
}

// The view points into the held data and is empty for an index out of range.
std::string_view CmiAliasData::GetCustomMCR(uint32_t i) const
{
    const uint64_t Offset = McrOffset(i);
    if (Offset == 0) return {};
    return CmiFieldText(reinterpret_cast<const char*>(m_OdaP->DataP() + Offset), McrSize);
}

bool CmiAliasData::SetCustomMCR(uint32_t i, const char* TextP)
{
    const uint64_t Offset = McrOffset(i);
    if (Offset == 0) return false;
    CmiSetFieldText(reinterpret_cast<char*>(m_OdaP->DataP() + Offset), McrSize, TextP);
    return true;
}

void CmiAliasData::SetOda(TQmfRef<CTriOda> OdaP)
{
    // Replacement data counts as wire order again, whatever state the previous data was in.
    m_OdaP = OdaP;
    m_Encoded = true;
}

// Does no bounds checks: the caller must pass the count in host order and have matched the layout
// to the length. Swapping is its own inverse, so the same code serves both directions.
void CmiAliasData::Convert(uint32_t RecCount)
{
    uint8_t* DataP = m_OdaP->DataP();
    for (uint32_t i = 0; i < RecCount; ++i) {
        uint8_t* RecP = DataP + HeadSize + uint64_t(RecSize) * i;
        // Only a record's first word and its flags are swapped; its other bytes stay as they are.
        Swap(RecP);
        Swap(RecP + RecFlagsAt);
    }
    for (uint32_t Offset : {AddressAt, FlagsAt, MsgDeviceCountAt, RecCountAt})
        Swap(DataP + Offset);
}

bool CmiAliasData::Reorder(bool ToWire)
{
    // Data already in the wanted order is left alone, since a second swap would undo the first.
    if (m_Encoded == ToWire) return true;
    const uint32_t Stored = GetAliasRecCount();
    // The count is needed in host order before anything is converted: an encoded 2 that reads as
    // 0x02000000 is swapped back to 2.
    const uint32_t RecCount = m_Encoded ? QmfByteSwap(Stored) : Stored;
    // The MCR count is used as stored, because Convert leaves that word alone in both directions.
    // A mismatch returns before any byte or the order flag has changed.
    if (LayoutSize(RecCount, GetCustomMCRCount()) != Len()) return false;
    Convert(RecCount);
    m_Encoded = ToWire;
    return true;
}
