// MsgIPayload: a FLEX suite payload decoded into values, its decode buffer read within its
// bounds.
#include "Tavrin/MsgIPayload.h"

#include "Qmf/FlexSuiteCodec.h"
#include "Tavrin/GeneralException.h"
#include "facade/FacadeText.h"

#include <cstring>
#include <memory>
#include <new>

namespace Tavrin::QuillmorDotNet {

namespace {

// Decodes a payload once, in the constructor, and keeps only copied values. The decoder fills a
// temporary buffer, DecodedView follows the pointers in it while checking them against the
// buffer's ends, and the contents and both address lists are copied into members before the buffer
// goes. A failed decode raises with a text from the status, so no object exists. Afterwards the
// getters and Dispose share m_Lock and the disposed flag.
const char* DecodeFailure(FlexSuiteStatus Status)
{
    // Switching on the number lets a bare literal stand beside the named statuses, and unlisted
    // values reach the default.
    switch (uint32_t{Status}) {
    case FlexSuite_UnknownEncoding:
        return "Decoding of payload has failed.  Unknown encoding type.";
    case 2:
        return "Decoding of payload has failed. Error decoding.";
    case FlexSuite_BufferTooSmall:
        return "Decoding of payload has failed.  Internal buffer is too small.";
    case FlexSuite_ParseError:
        return "Decoding of payload has failed.  Parsing error.";
    default:
        return "Decoding of payload has failed. Unknown decoding error.";
    }
}

// The decoder's output: a header and what it points to, all inside the buffer, which is checked
// before anything is read.
class DecodedView
{
public:
    // Stores pointers only, so the buffer must outlive the view.
    DecodedView(const uint8_t* BufP, size_t Size) : m_BeginP(BufP), m_EndP(BufP + Size) {}

    const _FlxSuiteDecodedMsg_& Head() const
    {
        return *reinterpret_cast<const _FlxSuiteDecodedMsg_*>(m_BeginP);
    }
    // Null when Len bytes at P are not all inside the buffer.
    const uint8_t* Bytes(const void* P, size_t Len) const
    {
        const auto* BytesP = static_cast<const uint8_t*>(P);
        // Len is compared with the room left, as adding it to the pointer could overflow. In a
        // 100-byte buffer, 10 bytes at offset 90 pass and 11 give null; the end itself passes with
        // a Len of 0.
        if (BytesP < m_BeginP || BytesP > m_EndP || Len > size_t(m_EndP - BytesP)) return nullptr;
        return BytesP;
    }
    // The addresses of a list, up to the first node or text outside the buffer.
    std::vector<MsgIAddress> Addresses(const _AddressType_* NodeP) const
    {
        std::vector<MsgIAddress> List;
        // No more nodes than this fit in the buffer, so a list whose links form a loop still ends.
        const size_t MaxNodes = size_t(m_EndP - m_BeginP) / sizeof(_AddressType_);
        // The whole node must lie inside the buffer before its type, text or link is read.
        while (NodeP && List.size() < MaxNodes && Bytes(NodeP, sizeof *NodeP)) {
            List.emplace_back(AddressType(NodeP->AddrType), Text(NodeP->TextP));
            NodeP = NodeP->NextP;
        }
        return List;
    }

private:
    std::string Text(const char* TextP) const
    {
        // A length of 0 tests only where the text starts. A null or outside pointer gives empty
        // text, and the address is still listed.
        const auto* BytesP = Bytes(TextP, 0);
        if (!BytesP) return std::string();
        const size_t Room = size_t(m_EndP - BytesP);
        // Text without a terminator stops at the buffer's end.
        return std::string(TextP, ::strnlen(TextP, Room));
    }
    // The codecs number address types from 0 (email, pager, WCTP, IM, fax, phone, then any
    // other); the interface numbers the same types from 1, and has no "other".
    static MsgIAddressType AddressType(uint32_t Type)
    {
        // Type 0 becomes 1 and so on; FlxSuiteAddrTypeOther and anything above it become Unknown.
        return Type < FlxSuiteAddrTypeOther ? static_cast<MsgIAddressType>(Type + 1)
                                            : MsgIAddressType::Unknown;
    }

    const uint8_t* m_BeginP;
    // One past the last byte, so the difference to m_BeginP is the buffer's size.
    const uint8_t* m_EndP;
};

} // namespace

MsgIPayload::MsgIPayload(const std::vector<uint8_t>* Payload)
{
    const std::vector<uint8_t>& In = RequireArg(Payload, "Payload");
    // The allocation, the decoder and the view must all use this Size. The element count is
    // rounded up: with 16-byte elements, 100 bytes take 7 elements, and a Size of 0 still gets
    // one.
    const size_t Size = GetRequiredBufSize(In.data(), In.size());
    // Aligned for the decoder's header and nodes.
    std::unique_ptr<std::max_align_t[]> BufP(
        new (std::nothrow) std::max_align_t[Size / sizeof(std::max_align_t) + 1]);
    // The nothrow form returns null instead of throwing, which lets the failure be raised as a
    // facade exception.
    if (!BufP) throw GeneralException("Internal buffer could not be created.");
    const FlexSuiteStatus Status = DecodeFlexSuiteMsg(In.data(), In.size(), BufP.get(), Size);
    // Has to come before the header is read, since only a successful decode is taken to have
    // filled it.
    if (Status != FlexSuite_Success) throw GeneralException(DecodeFailure(Status));
    const DecodedView View(reinterpret_cast<const uint8_t*>(BufP.get()), Size);
    const _FlxSuiteDecodedMsg_& Head = View.Head();
    // Contents that do not lie fully inside the buffer are left out without an error, and m_Data
    // stays empty.
    if (const uint8_t* ContentP = View.Bytes(Head.ContentP, Head.ContentLen))
        m_Data.assign(ContentP, ContentP + Head.ContentLen);
    m_Format = static_cast<MsgIEncodingType>(Head.ContentType);
    // The lists own their strings, so nothing points into BufP when it is freed at the end.
    m_To = View.Addresses(Head.ToAddrP);
    m_From = View.Addresses(Head.FromAddrP);
}

void MsgIPayload::Dispose()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    // Only marks the object; the values stay in memory until it is destroyed. Repeated calls
    // change nothing.
    m_Disposed = true;
}

// Callers must hold m_Lock, because the flag is read here without taking it.
void MsgIPayload::ThrowIfDisposed() const
{
    if (m_Disposed) throw ObjectDisposedException("Tavrin.QuillmorDotNet.MsgIPayload");
}

std::vector<uint8_t> MsgIPayload::Data()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    ThrowIfDisposed();
    // The copy is made before Guard releases the lock.
    return m_Data;
}

std::string MsgIPayload::GetDataAsText()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    ThrowIfDisposed();
    // Only contents marked PlainTxt are given as text. The bytes are copied one for one, embedded
    // zeros included.
    if (m_Format != MsgIEncodingType::PlainTxt) throw GeneralException("Data is not plain text.");
    return std::string(m_Data.begin(), m_Data.end());
}

MsgIEncodingType MsgIPayload::Format()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    ThrowIfDisposed();
    return m_Format;
}

int64_t MsgIPayload::ToAddressCount()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    ThrowIfDisposed();
    return int64_t(m_To.size());
}

int64_t MsgIPayload::FromAddressCount()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    ThrowIfDisposed();
    return int64_t(m_From.size());
}

MsgIAddress MsgIPayload::ToAddress(int64_t index)
{
    // Passes the list by reference and leaves locking to Address; std::mutex is not recursive, so
    // it must not be taken here too.
    return Address(m_To, index, "There are no To Addresses present.");
}

MsgIAddress MsgIPayload::FromAddress(int64_t index)
{
    return Address(m_From, index, "There are no From Addresses present.");
}

MsgIAddress MsgIPayload::Address(const std::vector<MsgIAddress>& List, int64_t index,
                                 const char* NoneMessageP)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    ThrowIfDisposed();
    // Tested before the range, so an empty list gets its own message and Count - 1 below cannot be
    // -1.
    if (List.empty()) throw GeneralException(NoneMessageP);
    const auto Count = int64_t(List.size());
    // With one entry, index 1 raises "index can only be 0."; with three, index 3 raises "index
    // must be between 0 and 2".
    if (index < 0 || index >= Count)
        throw ArgumentOutOfRangeException("index", Count == 1 ? std::string("index can only be 0.")
                                                              : "index must be between 0 and " +
                                                                    std::to_string(Count - 1));
    return List[size_t(index)];
}

} // namespace Tavrin::QuillmorDotNet
