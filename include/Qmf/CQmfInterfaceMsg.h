// The interface message: a message as the servers decode it (flags, subject, program string,
// sender, receivers, multiple-choice responses and contents) in one out-of-line buffer, in host
// byte order, carried as an opaque payload.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>

// A receiver: its address type and NUL-terminated address.
struct _addr_str_
{
    uint32_t AddrType;
    char Addr[252];
};
static_assert(sizeof(_addr_str_) == 256);

// A multiple-choice response text, NUL-terminated.
struct _mcr_str_
{
    char Text[36];
};
static_assert(sizeof(_mcr_str_) == 36);

// The head of the buffer, up to and with receiver 0. Receivers 1 to R - 1 follow it, then the M
// response texts, then the C content bytes.
struct _msg_struct_
{
    uint32_t Flags; // MsgIMsgFlag bits
    uint32_t DeliverBefore;
    uint8_t Priority;
    uint8_t Reserved1;
    uint16_t SvcLevelAllowed;
    uint32_t DefaultReceiver; // QmfNoDefaultReceiver for none
    uint32_t ReceiverCnt;
    uint32_t McrCnt;
    uint32_t ContentType;
    uint32_t ContentLen;
    char Subject[128];
    uint8_t ProgramStr[32];
    uint8_t ProgramLen;
    uint8_t Reserved2[3];
    uint32_t SenderType;
    char Sender[252];
    _addr_str_ Receivers[1];
};
static_assert(sizeof(_msg_struct_) == 708 && offsetof(_msg_struct_, Receivers) == 452);

constexpr uint32_t QmfNoDefaultReceiver = 0xFFFFFFFF;

// Not locked: one thread at a time. The operations that return a result give 0 or
// QmfRc::UnexpectedError, and leave the message unchanged when they refuse: a text too long for
// its field, a position out of range, a change the layout does not allow, or a buffer that
// cannot grow. A message may have no buffer (after Cleanup, or over a received buffer that does
// not hold a whole message): it then reads as empty and refuses every change.
class CQmfInterfaceMsg : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    // An empty message in a zero-filled 1024-byte buffer from PoolP (the pool-less allocation
    // when null), with no default receiver. Throws std::bad_alloc when the pool refuses.
    explicit CQmfInterfaceMsg(CQmfPool* PoolP);
    // A message over a received buffer, taken as it is or copied into one from PoolP (see
    // SetOda and CopyOda); without a buffer when that is refused.
    CQmfInterfaceMsg(CQmfPool* PoolP, CQmfAdjSegOda* OdaP, bool Copy);
    ~CQmfInterfaceMsg() override = default;
    CQmfInterfaceMsg(const CQmfInterfaceMsg&) = delete;
    CQmfInterfaceMsg& operator=(const CQmfInterfaceMsg&) = delete;

    // Copies the contents (which must not lie in this message's buffer) behind the receivers
    // and response texts; the type is not changed.
    uint32_t SetContents(const void* DataP, uint32_t Len);
    // Null without contents.
    const uint8_t* GetContents() const;
    uint32_t GetContentLen() const { return Read(&_msg_struct_::ContentLen); }
    // No contents, of type 0.
    void ClearContents();
    void SetContentType(uint32_t Type) { Write(&_msg_struct_::ContentType, Type); }
    uint32_t GetContentType() const { return Read(&_msg_struct_::ContentType); }

    // Texts are copied up to their field size less one, stopping at a NUL, carriage return or
    // line feed; a text of the field size or longer, or a null one, is refused.
    uint32_t SetSubject(const char* TextP);
    const char* GetSubject() const;
    // Fewer than 32 bytes.
    uint32_t SetProgramStr(const void* BytesP, uint32_t Len);
    const uint8_t* GetProgramStr() const;
    uint32_t GetProgramLen() const;
    uint32_t SetSender(const char* TextP, uint32_t Type);
    const char* GetSenderStr() const;
    uint32_t GetSenderType() const { return Read(&_msg_struct_::SenderType); }

    // Appends receiver R; refused once contents are set, unless it is the first.
    uint32_t AddReceiver(const char* TextP, uint32_t Type);
    uint32_t UpdateReceiver(const char* TextP, uint32_t Type, uint32_t Pos);
    uint32_t GetReceiverCnt() const { return Read(&_msg_struct_::ReceiverCnt); }
    // QmfNoDefaultReceiver names the default receiver (receiver 0 when none is set); out of
    // range there is no text (null) and the type is Unknown (254).
    const char* GetReceiverStr(uint32_t Index) const;
    uint32_t GetReceiverType(uint32_t Index) const;
    // Ignored for a position that names no receiver.
    void SetDefaultReceiver(uint32_t Pos);
    uint32_t GetDefaultReceiver() const
    {
        return Read(&_msg_struct_::DefaultReceiver, QmfNoDefaultReceiver);
    }

    // Refused once contents are set.
    uint32_t AddMcr(const char* TextP);
    uint32_t UpdateMcr(const char* TextP, uint32_t Pos);
    // Count response slots (new ones empty). With contents set it is refused unless
    // EvenWithContents, when the contents move behind the new slots.
    uint32_t SetMcrCount(uint32_t Count, bool EvenWithContents);
    uint32_t GetMcrCnt() const { return Read(&_msg_struct_::McrCnt); }
    // Null out of range.
    const char* GetMcrStr(uint32_t Index) const;

    uint32_t GetFlags() const { return Read(&_msg_struct_::Flags); }
    void SetFlags(uint32_t Flags) { Write(&_msg_struct_::Flags, Flags); }
    uint32_t GetDeliverBefore() const { return Read(&_msg_struct_::DeliverBefore); }
    void SetDeliverBefore(uint32_t Time) { Write(&_msg_struct_::DeliverBefore, Time); }
    uint8_t GetPriority() const { return Read(&_msg_struct_::Priority); }
    void SetPriority(uint8_t Priority) { Write(&_msg_struct_::Priority, Priority); }
    uint16_t GetSvcLevelAllowed() const { return Read(&_msg_struct_::SvcLevelAllowed); }
    void SetSvcLevelAllowed(uint16_t Levels) { Write(&_msg_struct_::SvcLevelAllowed, Levels); }

    // The buffer, whose used length is always 708 + 256 * max(R - 1, 0) + 36 * M + C; null
    // without one.
    TQmfRef<CQmfAdjSegOda> GetOda() const { return m_OdaP; }
    // Takes a received buffer as it is, or copies one into a buffer from the pool; refused when
    // its used bytes do not hold what its counts announce (or the copy cannot be had). Its text
    // fields are terminated in place.
    uint32_t SetOda(CQmfAdjSegOda* OdaP);
    uint32_t CopyOda(const CTriOda* OdaP);
    // Moves the message into a buffer of Size bytes; refused below the used length.
    uint32_t ResizeOda(uint32_t Size);
    // Drops the buffer.
    void Cleanup() { m_OdaP = nullptr; }

private:
    _msg_struct_* HeadP() const
    {
        return m_OdaP ? reinterpret_cast<_msg_struct_*>(m_OdaP->DataP()) : nullptr;
    }
    // A plain field of the head; Empty without a buffer, which ignores writes.
    template <typename T> T Read(T _msg_struct_::*FieldP, T Empty = T{}) const
    {
        return m_OdaP ? HeadP()->*FieldP : Empty;
    }
    template <typename T> void Write(T _msg_struct_::*FieldP, T Value)
    {
        if (m_OdaP) HeadP()->*FieldP = Value;
    }
    _addr_str_* ReceiverP(uint32_t Index) const;
    // Receiver Index, QmfNoDefaultReceiver naming the default one; null out of range.
    const _addr_str_* FindReceiver(uint32_t Index) const;
    _mcr_str_* McrP(uint32_t Index) const;
    // Lays the message out for R receivers, M response slots and C content bytes, growing the
    // buffer when needed and moving the response texts (and the contents when KeepContents) to
    // their new places.
    uint32_t Reshape(uint32_t R, uint32_t M, uint32_t C, bool KeepContents);

    TQmfRef<CQmfPool> m_PoolP;
    TQmfRef<CQmfAdjSegOda> m_OdaP;
};
