// MsgIDecodedPayload: a message as the servers decode it (flags, deliver-before time, priority,
// service levels, subject, program string, sender, receivers, multiple-choice responses and
// contents), over one native interface message.
#pragma once

#include "Tavrin/DisposableRef.h"
#include "Tavrin/MsgIEnumerations.h"
#include "Tavrin/StringArg.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CQmfInterfaceMsg;

namespace Tavrin::QuillmorDotNet {

// Every operation takes the object's lock and raises ObjectDisposedException after Dispose().
// A message without a buffer (after Cleanup(), or over bytes that do not hold a whole message)
// reads as empty and refuses every change. A change the message refuses (a text too long for its
// field, a position that names nothing, receivers or responses added once there are contents, no
// memory) raises GeneralException with the native code (UnexpectedError). Null arguments raise
// ArgumentNullException before anything changes. Positions and indexes are 32-bit numbers: one
// outside 0 to 4294967295 names nothing; the index 4294967295 names the default receiver.
class MsgIDecodedPayload
{
public:
    // Both take their buffer from the messaging pool and raise OutOfMemoryException ("Internal
    // buffer could not be created.") when it cannot be had.
    // A new message with no receivers, responses or contents.
    MsgIDecodedPayload();
    // A message over a copy of bytes that hold one (as a decoded long message carries them). A
    // null array raises ArgumentNullException for "Payload".
    explicit MsgIDecodedPayload(const std::vector<uint8_t>* Payload);
    // Wraps a native message, holding a reference (used by the library).
    explicit MsgIDecodedPayload(CQmfInterfaceMsg* MsgP);
    ~MsgIDecodedPayload();
    MsgIDecodedPayload(const MsgIDecodedPayload&) = delete;
    MsgIDecodedPayload& operator=(const MsgIDecodedPayload&) = delete;

    std::vector<uint8_t> Contents();
    // The content type is not changed. Null raises ArgumentNullException for "Payload".
    void SetContents(const std::vector<uint8_t>* Payload);
    int64_t ContentLen();
    // No contents, of type PlainTxt.
    void ClearContents();
    MsgIEncodingType ContentType();
    void SetContentType(MsgIEncodingType value);

    std::string Subject();
    // Fewer than 128 bytes, cut at a carriage return or line feed.
    void SetSubject(StringArg Subject);
    // Up to ProgramLen() bytes.
    std::vector<uint8_t> ProgramStr();
    // Fewer than 32 bytes.
    void SetProgramStr(const std::vector<uint8_t>* Prog);
    int64_t ProgramLen();

    // Fewer than 252 bytes, cut at a carriage return or line feed.
    void Sender(StringArg Sender, MsgIAddressType type);
    std::string SenderStr();
    MsgIAddressType SenderType();

    // Receivers: fewer than 252 bytes each; one is added after contents are set only as the
    // first.
    void AddReceiver(StringArg Receiver, MsgIAddressType type);
    void UpdateReceiver(StringArg Receiver, MsgIAddressType type, int64_t pos);
    int64_t ReceiverCnt();
    // 4294967295 when none is set; setting a position that names no receiver is ignored.
    int64_t DefaultReceiver();
    void SetDefaultReceiver(int64_t pos);
    // Empty, and Unknown, for an index that names no receiver.
    std::optional<std::string> ReceiverStr(int64_t i);
    MsgIAddressType ReceiverType(int64_t i);

    // Multiple-choice responses: fewer than 36 bytes each; none is added once there are
    // contents.
    void AddMcr(StringArg Mcr);
    void UpdateMcr(StringArg Mcr, int64_t pos);
    int64_t McrCnt();
    // Empty for an index that names no response.
    std::optional<std::string> McrStr(int64_t i);

    MsgIMsgFlag Flags();
    void SetFlags(MsgIMsgFlag value);
    int64_t DeliverBefore();
    // 0 to 4294967295, else ArgumentOutOfRangeException for "Timestamp".
    void SetDeliverBefore(int64_t value);
    uint8_t Priority();
    void SetPriority(uint8_t value);
    // The low 16 bits are kept.
    MsgIServiceLevelFlag SvcLevelAllowed();
    void SetSvcLevelAllowed(MsgIServiceLevelFlag value);

    // Drops the message's buffer.
    void Cleanup();
    void Dispose();

private:
    DisposableRef<CQmfInterfaceMsg>::Use Live();

    DisposableRef<CQmfInterfaceMsg> m_MsgP;
};

} // namespace Tavrin::QuillmorDotNet
