// BdiRec: the fields of one native record, widened, and its texts.
#include "Interface/CBdiRecordSet.h"
#include "Qmf/QmfAssert.h"
#include "Tavrin/BdiRecordSet.h"
#include "facade/FacadeText.h"

#include <cstring>

namespace Tavrin::QuillmorDotNet {

namespace {

// Gives read access to a single record inside a native record set, without copying the record.
// Numbers are read straight from the native fields on each call, while texts are copied into
// strings of the caller's own. The variable texts carry an explicit length and go through this
// helper; the MCR entries are fixed-size slots and are measured one by one.
std::optional<std::string> Text(const char* TextP, uint32_t Len)
{
    // A zero length gives no value instead of an empty string, so callers cannot tell an absent
    // text from an empty one.
    if (Len == 0) return std::nullopt;
    // Built from the length, so the native text needs no terminator and embedded zero bytes are
    // kept.
    return std::string(TextP, Len);
}

} // namespace

// A copy refers to the same native record; the record's contents are not duplicated.
BdiRec::BdiRec(const BdiRec& other) = default;
BdiRec& BdiRec::operator=(const BdiRec& other) = default;
BdiRec::~BdiRec() = default;

// The index must name an existing record. BdiRecordSet::Rec() tests this first and returns null
// otherwise, so the assertion below is not reached with a bad index from there.
BdiRec::BdiRec(CBdiRecordSet* set, uint32_t index) : m_SetP(set), m_RecP(set->RecordP(index))
{
    QMF_ASSERT(m_RecP);
}

uint64_t BdiRec::SequenceNum() const
{
    return m_RecP->SequenceNum;
}

int64_t BdiRec::Esn() const
{
    return m_RecP->Esn;
}

int16_t BdiRec::Module() const
{
    return m_RecP->Module;
}

int16_t BdiRec::Msn() const
{
    return m_RecP->Msn;
}

int32_t BdiRec::MsgBitCnt() const
{
    return m_RecP->MsgBitCnt;
}

int64_t BdiRec::Timestamp() const
{
    return m_RecP->Timestamp;
}

int64_t BdiRec::PAddr() const
{
    return m_RecP->PAddr;
}

int64_t BdiRec::GAddr() const
{
    return m_RecP->GAddr;
}

int64_t BdiRec::RegionID() const
{
    return m_RecP->RegionID;
}

int64_t BdiRec::ServicePlanID() const
{
    return m_RecP->ServicePlanID;
}

BdiActivityType BdiRec::Activity() const
{
    // The cast is unchecked: a number without a matching enumerator comes through unchanged, so a
    // switch over the result needs a default case.
    return static_cast<BdiActivityType>(m_RecP->Activity);
}

BdiFlags BdiRec::Flags() const
{
    return static_cast<BdiFlags>(m_RecP->Flags);
}

int32_t BdiRec::Code() const
{
    return m_RecP->Code;
}

int32_t BdiRec::DstLen() const
{
    return m_RecP->DstLen;
}

int32_t BdiRec::SrcLen() const
{
    return m_RecP->SrcLen;
}

int32_t BdiRec::MsgLen() const
{
    return m_RecP->MsgLen;
}

int32_t BdiRec::SubLen() const
{
    return m_RecP->SubLen;
}

int32_t BdiRec::EventLen() const
{
    return m_RecP->EventLen;
}

int32_t BdiRec::McrCnt() const
{
    return m_RecP->McrCnt;
}

std::optional<std::string> BdiRec::DstStr() const
{
    return Text(m_RecP->DstP(), m_RecP->DstLen);
}

std::optional<std::string> BdiRec::SrcStr() const
{
    return Text(m_RecP->SrcP(), m_RecP->SrcLen);
}

std::optional<std::string> BdiRec::MsgStr() const
{
    return Text(m_RecP->MsgP(), m_RecP->MsgLen);
}

std::optional<std::string> BdiRec::SubStr() const
{
    return Text(m_RecP->SubP(), m_RecP->SubLen);
}

std::optional<std::string> BdiRec::EventStr() const
{
    return Text(m_RecP->EventP(), m_RecP->EventLen);
}

std::optional<std::string> BdiRec::McrStr(int64_t index) const
{
    const std::optional<uint32_t> Index = Unsigned32(index);
    // With McrCnt 3, indexes 0 to 2 give an entry, while 3 and -1 give no value.
    if (!Index || *Index >= m_RecP->McrCnt) return std::nullopt;
    const char* EntryP = m_RecP->McrP(*Index);
    // The length is bounded by the slot size, so an entry that fills its slot without a terminator
    // is read whole and no further. An empty slot gives an empty string here, not a missing value.
    return std::string(EntryP, strnlen(EntryP, BdiRecord::McrSize));
}

} // namespace Tavrin::QuillmorDotNet
