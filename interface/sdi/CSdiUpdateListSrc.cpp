// Encoding update lists.
#include "Interface/CSdiUpdateListSrc.h"

#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfXdr.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t MaxOffset = 0xFFFF;
// The length shares a 16-bit word with the kind and has its low 12 bits.
constexpr uint32_t MaxBytes = 0xFFF;

// Holds the value in wire order already, so Encode can copy the bytes as they are.
std::string Word(uint32_t Value)
{
    uint8_t Wire[4];
    QmfToXdr(Wire, Value);
    return std::string(reinterpret_cast<const char*>(Wire), sizeof Wire);
}

// Writes 16 bits most significant byte first; returns the bytes written.
uint32_t PutU16(uint8_t* DstP, uint32_t Value)
{
    DstP[0] = uint8_t(Value >> 8);
    DstP[1] = uint8_t(Value);
    return 2;
}

} // namespace

// Copies the value, so the update's text or bytes need not live until Encode.
void CSdiUpdateListSrc::Add(const CSdiUpdate& Update)
{
    Field F{Update.FieldNum(), Update.TypeCode(), Update.Length(), {}};
    double Double;
    uint32_t Unsigned;
    int32_t Signed;
    const char* TextP;
    const uint8_t* DataP;
    uint32_t Length;
    // At most one getter matches the type. Booleans match none and keep an empty Value, their kind
    // saying it all. An empty text fails the *TextP test and gets kind 0 in the branch after it.
    if (Update.GetVal(&Double))
        F.Value.assign(reinterpret_cast<const char*>(&Double), sizeof Double);
    else if (Update.GetVal(&Unsigned))
        F.Value = Word(Unsigned);
    else if (Update.GetVal(&Signed))
        F.Value = Word(uint32_t(Signed));
    else if (Update.GetVal(&TextP) && *TextP)
        F.Value.assign(TextP, std::strlen(TextP) + 1);
    else if (Update.GetVal(&TextP))
        F.Kind = 0;
    else if (Update.GetVal(&DataP, &Length))
        F.Value.assign(reinterpret_cast<const char*>(DataP), Length);
    // Only the last page is compared, so a page number that returns after another opens a second
    // entry.
    if (m_Pages.empty() || m_Pages.back().PageNum != Update.PageNum())
        m_Pages.push_back({Update.PageNum(), {}});
    m_Pages.back().Fields.push_back(std::move(F));
}

size_t CSdiUpdateListSrc::FieldCount() const
{
    size_t Count = 0;
    for (const Page& P : m_Pages)
        Count += P.Fields.size();
    return Count;
}

bool CSdiUpdateListSrc::Encode(CQmfPool* PoolP, TQmfRef<CTriOda>* DataP) const
{
    uint64_t HeadSize = 4;
    uint64_t ValueSize = 0;
    for (const Page& P : m_Pages) {
        // Each page takes 8 bytes and each field 8 more: one page with two fields has a head of 4
        // + 8 + 16 = 28, so the first value lies at offset 28.
        HeadSize += 8 + 8 * uint64_t(P.Fields.size());
        for (const Field& F : P.Fields) {
            // A longer length would spill into the kind bits when the two are combined below.
            if (F.Length > MaxBytes) return false;
            ValueSize += F.Value.size();
        }
    }
    // Summed in 64 bits, so an excess is seen before the casts to 32 bits.
    if (HeadSize + ValueSize > UINT32_MAX) return false;
    try {
        *DataP = QmfPoolNew<CQmfSegOda>(PoolP, uint32_t(HeadSize + ValueSize), PoolP);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* OutP = (*DataP)->DataP();
    uint32_t At = QmfToXdr(OutP, uint32_t(m_Pages.size()));
    uint32_t ValueAt = uint32_t(HeadSize);
    for (const Page& P : m_Pages) {
        At += QmfToXdr(OutP + At, P.PageNum);
        At += QmfToXdr(OutP + At, uint32_t(P.Fields.size()));
        for (const Field& F : P.Fields) {
            // A field without value bytes gets offset 0, and so cannot fail the limit even when
            // the values before it have passed 0xFFFF.
            const uint32_t Offset = F.Value.empty() ? 0 : ValueAt;
            // Only the start of a value is limited; its bytes may run past 0xFFFF.
            if (Offset > MaxOffset) {
                *DataP = nullptr;
                return false;
            }
            At += QmfToXdr(OutP + At, F.FieldNum);
            // Kind 2 with length 5 is written as 0x2005, which ReadValue splits again.
            At += PutU16(OutP + At, F.Kind << 12 | F.Length);
            At += PutU16(OutP + At, Offset);
            // Two positions advance together: At through the head, ValueAt through the values
            // behind it.
            std::memcpy(OutP + ValueAt, F.Value.data(), F.Value.size());
            ValueAt += uint32_t(F.Value.size());
        }
    }
    return true;
}
