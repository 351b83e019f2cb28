// The interface message over its one buffer.
#include "Qmf/CQmfInterfaceMsg.h"

#include "Qmf/QmfAddressType.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Keeps a whole message in one contiguous buffer: a fixed head holding receiver 0, then further
// receivers, response texts and contents. Nothing stores the offsets; LayoutOf derives them from
// the three counts in the head, so counts and data must change together, which Reshape does.
// Adding a receiver or text reshapes first and then fills the new slot. Buffers from outside enter
// through SetOda, which checks the counts against the used length before anything relies on them.
// A message may have no buffer, and then setters return an error.
constexpr uint32_t kNewSize = 1024;
constexpr uint64_t kHeadSize = sizeof(_msg_struct_);
// Beyond this a pool block cannot be had.
constexpr uint64_t kMaxSize = 0xFFFFFFF8u;

// Offsets are 64-bit because the counts can come from a received head, and products of 32-bit
// counts and entry sizes could wrap in 32 bits.
struct Layout
{
    uint64_t McrOff;
    uint64_t ContentOff;
    uint64_t End;
};

// Receiver 0 lies in the head, so with no receivers the response texts start behind it too.
Layout LayoutOf(uint64_t R, uint64_t M, uint64_t C)
{
    // With 3 receivers, 2 texts and 10 content bytes, the texts start two _addr_str_ behind the
    // head, the contents two _mcr_str_ later, and End is 10 bytes beyond that.
    const uint64_t McrOff = kHeadSize + sizeof(_addr_str_) * (R > 0 ? R - 1 : 0);
    const uint64_t ContentOff = McrOff + sizeof(_mcr_str_) * M;
    return {McrOff, ContentOff, ContentOff + C};
}

Layout LayoutOf(const _msg_struct_& Head)
{
    return LayoutOf(Head.ReceiverCnt, Head.McrCnt, Head.ContentLen);
}

bool TextFits(const char* TextP, size_t FieldSize)
{
    // A NUL must lie within the field: for a field of 4, "abc" fits and "abcd" does not. The scan
    // does not go past FieldSize characters.
    return TextP && ::strnlen(TextP, FieldSize) < FieldSize;
}

// Up to FieldSize - 1 characters, stopping at a NUL, carriage return or line feed; the rest of
// the field is zeroed, so the text is terminated.
void FieldCopy(char* DstP, const char* SrcP, size_t FieldSize)
{
    size_t Len = 0;
    while (Len + 1 < FieldSize && SrcP[Len] && SrcP[Len] != '\r' && SrcP[Len] != '\n')
        ++Len;
    std::memcpy(DstP, SrcP, Len);
    std::memset(DstP + Len, 0, FieldSize - Len);
}

// A zero-filled buffer of Size bytes from PoolP beginning with the Len bytes at SrcP, which are
// its used ones; null when the pool refuses.
TQmfRef<CQmfAdjSegOda> NewBuffer(CQmfPool* PoolP, uint64_t Size, const uint8_t* SrcP, uint32_t Len)
{
    // Checked before the cast below, which would otherwise cut the size to 32 bits.
    if (Size > kMaxSize) return nullptr;
    TQmfRef<CQmfAdjSegOda> OdaP;
    try {
        OdaP = QmfPoolNew<CQmfAdjSegOda>(PoolP, static_cast<uint32_t>(Size), PoolP);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Clears the whole capacity, so space that the message later grows into starts as zero. Len
    // must not exceed Size; callers see to that.
    std::memset(OdaP->DataP(), 0, OdaP->Capacity());
    if (Len) std::memcpy(OdaP->DataP(), SrcP, Len);
    OdaP->Used(Len);
    return OdaP;
}

} // namespace

CQmfInterfaceMsg::CQmfInterfaceMsg(CQmfPool* PoolP) : m_PoolP(PoolP)
{
    m_OdaP = NewBuffer(PoolP, kNewSize, nullptr, 0);
    if (!m_OdaP) throw std::bad_alloc();
    HeadP()->DefaultReceiver = QmfNoDefaultReceiver;
    // The head counts as used from the start; zeroed counts make it a valid message with no
    // receivers, texts or contents.
    m_OdaP->Used(kHeadSize);
}

// The result of either call is not reported: a refused buffer leaves the message without one.
// Without Copy the given buffer itself is adopted and modified.
CQmfInterfaceMsg::CQmfInterfaceMsg(CQmfPool* PoolP, CQmfAdjSegOda* OdaP, bool Copy) : m_PoolP(PoolP)
{
    if (Copy)
        CopyOda(OdaP);
    else
        SetOda(OdaP);
}

_addr_str_* CQmfInterfaceMsg::ReceiverP(uint32_t Index) const
{
    return reinterpret_cast<_addr_str_*>(m_OdaP->DataP() + offsetof(_msg_struct_, Receivers) +
                                         sizeof(_addr_str_) * uint64_t{Index});
}

_mcr_str_* CQmfInterfaceMsg::McrP(uint32_t Index) const
{
    // The offset follows from the counts in the head, so a pointer obtained here is stale once the
    // receiver count changes or the buffer is replaced.
    return reinterpret_cast<_mcr_str_*>(m_OdaP->DataP() + LayoutOf(*HeadP()).McrOff +
                                        sizeof(_mcr_str_) * uint64_t{Index});
}

uint32_t CQmfInterfaceMsg::SetOda(CQmfAdjSegOda* OdaP)
{
    if (!OdaP || OdaP->Used() < kHeadSize) return QmfRc::UnexpectedError;
    auto* NewHeadP = reinterpret_cast<_msg_struct_*>(OdaP->DataP());
    const Layout L = LayoutOf(*NewHeadP);
    // Receiver and text slots may be touched only after this check has shown that they lie within
    // the used bytes. Until then the message keeps its previous buffer.
    if (L.End > OdaP->Used()) return QmfRc::UnexpectedError;
    // Set before the loops, since ReceiverP and McrP work on m_OdaP.
    m_OdaP = OdaP;
    // Received text may lack a terminator; forcing one into the last byte of each field lets the
    // getters return plain C strings.
    NewHeadP->Subject[sizeof NewHeadP->Subject - 1] = '\0';
    NewHeadP->Sender[sizeof NewHeadP->Sender - 1] = '\0';
    // Runs at least once, as receiver 0's slot exists in the head even with a count of 0.
    for (uint32_t i = 0; i < std::max(NewHeadP->ReceiverCnt, 1u); ++i)
        ReceiverP(i)->Addr[sizeof(_addr_str_::Addr) - 1] = '\0';
    for (uint32_t i = 0; i < NewHeadP->McrCnt; ++i)
        McrP(i)->Text[sizeof(_mcr_str_::Text) - 1] = '\0';
    // Bytes behind the contents are dropped from the used length.
    OdaP->Used(static_cast<uint32_t>(L.End));
    return 0;
}

uint32_t CQmfInterfaceMsg::CopyOda(const CTriOda* OdaP)
{
    if (!OdaP) return QmfRc::UnexpectedError;
    // Small messages get room to grow: 600 used bytes get a buffer of 1024, 3000 get 3000. The
    // source is only read.
    TQmfRef<CQmfAdjSegOda> CopyP =
        NewBuffer(m_PoolP, std::max(OdaP->Used(), kNewSize), OdaP->DataP(), OdaP->Used());
    return CopyP ? SetOda(CopyP) : QmfRc::UnexpectedError;
}

uint32_t CQmfInterfaceMsg::ResizeOda(uint32_t Size)
{
    // Changes the capacity only; a size below the used bytes would cut the message and is refused.
    if (!m_OdaP || Size < m_OdaP->Used()) return QmfRc::UnexpectedError;
    TQmfRef<CQmfAdjSegOda> NewP = NewBuffer(m_PoolP, Size, m_OdaP->DataP(), m_OdaP->Used());
    if (!NewP) return QmfRc::UnexpectedError;
    m_OdaP = NewP;
    return 0;
}

// Sets all three counts at once and moves the parts to match. Every failure returns before the
// message is altered. Without KeepContents the content bytes are undefined afterwards, and the
// caller fills them or sets the length to 0.
uint32_t CQmfInterfaceMsg::Reshape(uint32_t R, uint32_t M, uint32_t C, bool KeepContents)
{
    if (!m_OdaP) return QmfRc::UnexpectedError;
    const Layout Old = LayoutOf(*HeadP());
    const Layout New = LayoutOf(R, M, C);
    if (New.End > m_OdaP->Capacity()) {
        // At least doubling keeps repeated additions from copying each time: from a capacity of
        // 1024, an End of 1100 gives 2048 and an End of 5000 gives 5000.
        const uint64_t Size = std::max<uint64_t>(New.End, 2 * uint64_t{m_OdaP->Capacity()});
        TQmfRef<CQmfAdjSegOda> BigP =
            NewBuffer(m_PoolP, std::min(Size, kMaxSize), m_OdaP->DataP(), m_OdaP->Used());
        // The limit may have made the block smaller than New.End, so the capacity is tested again.
        if (!BigP || New.End > BigP->Capacity()) return QmfRc::UnexpectedError;
        m_OdaP = BigP;
    }
    // Fetched only now, because the buffer may just have been replaced; callers likewise read
    // HeadP() again after Reshape.
    _msg_struct_* Head = HeadP();
    uint8_t* DataP = m_OdaP->DataP();
    const uint64_t McrBytes = sizeof(_mcr_str_) * uint64_t{std::min(Head->McrCnt, M)};
    const uint64_t ContentBytes = KeepContents ? std::min(Head->ContentLen, C) : 0;
    // Receivers are added only while there are no contents (or into receiver 0's slot, which
    // moves nothing), so the response texts and the contents never both move.
    QMF_ASSERT(New.McrOff == Old.McrOff || ContentBytes == 0);
    // Both moves come before the clearing below, which would otherwise wipe data still at its old
    // place. Source and target can overlap, hence memmove.
    std::memmove(DataP + New.McrOff, DataP + Old.McrOff, McrBytes);
    std::memmove(DataP + New.ContentOff, DataP + Old.ContentOff, ContentBytes);
    // Going from 1 receiver to 2 shifts the texts by one _addr_str_; the gap becomes the new,
    // empty receiver.
    if (New.McrOff > Old.McrOff) std::memset(DataP + Old.McrOff, 0, New.McrOff - Old.McrOff);
    // Text slots beyond those kept become empty strings.
    std::memset(DataP + New.McrOff + McrBytes, 0, New.ContentOff - New.McrOff - McrBytes);
    Head->ReceiverCnt = R;
    Head->McrCnt = M;
    Head->ContentLen = C;
    m_OdaP->Used(static_cast<uint32_t>(New.End));
    return 0;
}

uint32_t CQmfInterfaceMsg::SetContents(const void* DataP, uint32_t Len)
{
    _msg_struct_* Head = HeadP();
    if (!Head || (!DataP && Len)) return QmfRc::UnexpectedError;
    // The old contents are about to be overwritten, so they need not be moved. A null DataP with
    // Len 0 empties the contents but leaves ContentType alone, unlike ClearContents.
    if (const uint32_t Rc = Reshape(Head->ReceiverCnt, Head->McrCnt, Len, false)) return Rc;
    if (Len) std::memcpy(m_OdaP->DataP() + LayoutOf(*HeadP()).ContentOff, DataP, Len);
    return 0;
}

const uint8_t* CQmfInterfaceMsg::GetContents() const
{
    const _msg_struct_* Head = HeadP();
    if (!Head || Head->ContentLen == 0) return nullptr;
    return m_OdaP->DataP() + LayoutOf(*Head).ContentOff;
}

void CQmfInterfaceMsg::ClearContents()
{
    _msg_struct_* Head = HeadP();
    if (!Head) return;
    Reshape(Head->ReceiverCnt, Head->McrCnt, 0, false);
    HeadP()->ContentType = 0;
}

uint32_t CQmfInterfaceMsg::SetSubject(const char* TextP)
{
    _msg_struct_* Head = HeadP();
    if (!Head || !TextFits(TextP, sizeof Head->Subject)) return QmfRc::UnexpectedError;
    // A subject with a line break is accepted but stored only up to the break.
    FieldCopy(Head->Subject, TextP, sizeof Head->Subject);
    return 0;
}

const char* CQmfInterfaceMsg::GetSubject() const
{
    return m_OdaP ? HeadP()->Subject : "";
}

uint32_t CQmfInterfaceMsg::SetProgramStr(const void* BytesP, uint32_t Len)
{
    _msg_struct_* Head = HeadP();
    if (!Head || Len >= sizeof Head->ProgramStr || (!BytesP && Len)) return QmfRc::UnexpectedError;
    // Clearing the whole field first leaves no tail of a longer earlier value.
    std::memset(Head->ProgramStr, 0, sizeof Head->ProgramStr);
    if (Len) std::memcpy(Head->ProgramStr, BytesP, Len);
    Head->ProgramLen = static_cast<uint8_t>(Len);
    return 0;
}

const uint8_t* CQmfInterfaceMsg::GetProgramStr() const
{
    return m_OdaP ? HeadP()->ProgramStr : nullptr;
}

// A received length may exceed the field; no more than the field is read.
uint32_t CQmfInterfaceMsg::GetProgramLen() const
{
    return m_OdaP ? std::min<uint32_t>(HeadP()->ProgramLen, sizeof HeadP()->ProgramStr) : 0;
}

uint32_t CQmfInterfaceMsg::SetSender(const char* TextP, uint32_t Type)
{
    _msg_struct_* Head = HeadP();
    if (!Head || !TextFits(TextP, sizeof Head->Sender)) return QmfRc::UnexpectedError;
    FieldCopy(Head->Sender, TextP, sizeof Head->Sender);
    Head->SenderType = Type;
    return 0;
}

const char* CQmfInterfaceMsg::GetSenderStr() const
{
    return m_OdaP ? HeadP()->Sender : "";
}

uint32_t CQmfInterfaceMsg::AddReceiver(const char* TextP, uint32_t Type)
{
    const _msg_struct_* Head = HeadP();
    // Once there are contents, only the first receiver can still be added, because it uses the
    // slot in the head and shifts nothing. The last test keeps Pos + 1 from wrapping to 0.
    if (!Head || !TextFits(TextP, sizeof(_addr_str_::Addr)) ||
        (Head->ContentLen && Head->ReceiverCnt) || Head->ReceiverCnt == UINT32_MAX)
        return QmfRc::UnexpectedError;
    const uint32_t Pos = Head->ReceiverCnt;
    // The count must be raised first, as UpdateReceiver refuses a Pos at or above it.
    if (const uint32_t Rc = Reshape(Pos + 1, Head->McrCnt, Head->ContentLen, true)) return Rc;
    return UpdateReceiver(TextP, Type, Pos);
}

uint32_t CQmfInterfaceMsg::UpdateReceiver(const char* TextP, uint32_t Type, uint32_t Pos)
{
    const _msg_struct_* Head = HeadP();
    if (!Head || Pos >= Head->ReceiverCnt || !TextFits(TextP, sizeof(_addr_str_::Addr)))
        return QmfRc::UnexpectedError;
    _addr_str_* AddrP = ReceiverP(Pos);
    AddrP->AddrType = Type;
    FieldCopy(AddrP->Addr, TextP, sizeof AddrP->Addr);
    return 0;
}

const char* CQmfInterfaceMsg::GetReceiverStr(uint32_t Index) const
{
    const _addr_str_* AddrP = FindReceiver(Index);
    return AddrP ? AddrP->Addr : nullptr;
}

uint32_t CQmfInterfaceMsg::GetReceiverType(uint32_t Index) const
{
    const _addr_str_* AddrP = FindReceiver(Index);
    return AddrP ? AddrP->AddrType : QmfAddr_Unknown;
}

const _addr_str_* CQmfInterfaceMsg::FindReceiver(uint32_t Index) const
{
    const _msg_struct_* Head = HeadP();
    if (!Head) return nullptr;
    // This index asks for the default receiver, or receiver 0 if none is set. The range test below
    // still applies, since the stored default may come from a received message.
    if (Index == QmfNoDefaultReceiver)
        Index = Head->DefaultReceiver == QmfNoDefaultReceiver ? 0 : Head->DefaultReceiver;
    return Index < Head->ReceiverCnt ? ReceiverP(Index) : nullptr;
}

void CQmfInterfaceMsg::SetDefaultReceiver(uint32_t Pos)
{
    // A position out of range is ignored and the previous default stays.
    if (Pos < GetReceiverCnt()) HeadP()->DefaultReceiver = Pos;
}

uint32_t CQmfInterfaceMsg::AddMcr(const char* TextP)
{
    const _msg_struct_* Head = HeadP();
    if (!Head || Head->ContentLen || !TextFits(TextP, sizeof(_mcr_str_::Text)) ||
        Head->McrCnt == UINT32_MAX)
        return QmfRc::UnexpectedError;
    const uint32_t Pos = Head->McrCnt;
    // Contents are known to be empty here, so a length of 0 loses nothing.
    if (const uint32_t Rc = Reshape(Head->ReceiverCnt, Pos + 1, 0, true)) return Rc;
    return UpdateMcr(TextP, Pos);
}

uint32_t CQmfInterfaceMsg::UpdateMcr(const char* TextP, uint32_t Pos)
{
    const _msg_struct_* Head = HeadP();
    if (!Head || Pos >= Head->McrCnt || !TextFits(TextP, sizeof(_mcr_str_::Text)))
        return QmfRc::UnexpectedError;
    FieldCopy(McrP(Pos)->Text, TextP, sizeof(_mcr_str_::Text));
    return 0;
}

uint32_t CQmfInterfaceMsg::SetMcrCount(uint32_t Count, bool EvenWithContents)
{
    const _msg_struct_* Head = HeadP();
    if (!Head || (Head->ContentLen && !EvenWithContents)) return QmfRc::UnexpectedError;
    // Receivers stay put, so only the contents move. Going from 1 text to 3 adds two empty ones
    // for UpdateMcr to fill; lowering the count drops texts from the end.
    return Reshape(Head->ReceiverCnt, Count, Head->ContentLen, true);
}

const char* CQmfInterfaceMsg::GetMcrStr(uint32_t Index) const
{
    return Index < GetMcrCnt() ? McrP(Index)->Text : nullptr;
}
