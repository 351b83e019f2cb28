// Encoding record sets.
#include "Interface/CBdiRecordSetSrc.h"

#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfXdr.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// The text lengths and the MCR count are stored in 16-bit fields of the record head, so a larger
// value would be cut when Encode narrows it.
constexpr size_t MaxLength = 0xFFFF;

// Copies the text without a terminator and returns the position behind it; an empty text leaves
// the position where it was.
uint8_t* Put(uint8_t* OutP, const std::string& Text)
{
    std::memcpy(OutP, Text.data(), Text.size());
    return OutP + Text.size();
}

} // namespace

// Encode advances by this size from record to record, so it has to cover everything written for
// one.
uint32_t BdiRecordSrc::SizeOf() const
{
    const size_t Texts = Dst.size() + Src.size() + Msg.size() + Sub.size() + Event.size();
    return BdiRecordSize(uint32_t(Texts), uint32_t(Mcr.size()));
}

// Stores a copy of the record. A full set or an oversized field gives false and leaves the set
// unchanged.
bool CBdiRecordSetSrc::Add(const BdiRecordSrc& Record)
{
    if (m_Records.size() >= BdiMaxRecords) return false;
    for (const std::string* TextP :
         {&Record.Dst, &Record.Src, &Record.Msg, &Record.Sub, &Record.Event})
        if (TextP->size() > MaxLength) return false;
    if (Record.Mcr.size() > MaxLength) return false;
    m_Records.push_back(Record);
    return true;
}

uint32_t CBdiRecordSetSrc::SizeOf() const
{
    uint32_t Size = BdiSetHeadSize;
    for (const BdiRecordSrc& R : m_Records)
        Size += R.SizeOf();
    return Size;
}

bool CBdiRecordSetSrc::Encode(bool Overflow, uint32_t Remaining, CQmfPool* PoolP,
                              TQmfRef<CTriOda>* DataP) const
{
    const uint32_t Size = SizeOf();
    try {
        *DataP = QmfPoolNew<CQmfSegOda>(PoolP, Size, PoolP);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* OutP = (*DataP)->DataP();
    std::memset(OutP, 0, Size);
    QmfToXdr(OutP, (Overflow ? BdiOverflowBit : 0) | uint32_t(m_Records.size()));
    QmfToXdr(OutP + 4, Remaining);
    uint8_t* RecP = OutP + BdiSetHeadSize;
    for (const BdiRecordSrc& R : m_Records) {
        // Works on a copy and takes the lengths from the texts themselves, whatever lengths the
        // caller left in R.Head.
        BdiRecord Head = R.Head;
        Head.DstLen = uint16_t(R.Dst.size());
        Head.SrcLen = uint16_t(R.Src.size());
        Head.MsgLen = uint16_t(R.Msg.size());
        Head.SubLen = uint16_t(R.Sub.size());
        Head.EventLen = uint16_t(R.Event.size());
        Head.McrCnt = uint16_t(R.Mcr.size());
        // Has to follow the length assignments, because it converts the head to wire order.
        Head.Encode();
        std::memcpy(RecP, &Head, sizeof Head);
        uint8_t* TextP = RecP + BdiRecord::HeadSize;
        for (const std::string* T : {&R.Dst, &R.Src, &R.Msg, &R.Sub, &R.Event})
            TextP = Put(TextP, *T);
        for (const std::string& Entry : R.Mcr) {
            // A longer entry is cut to McrSize; behind a shorter one the zeros from the memset
            // remain.
            std::memcpy(TextP, Entry.data(), std::min<size_t>(Entry.size(), BdiRecord::McrSize));
            TextP += BdiRecord::McrSize;
        }
        // Steps by SizeOf rather than from TextP, so the next record starts where the size
        // calculation puts it.
        RecP += R.SizeOf();
    }
    return true;
}
