// MsgIPayload: a FLEX suite payload (UAR or BMO) decoded: its content, the content's format and
// the payload's "to" and "from" addresses.
#pragma once

#include "Tavrin/MsgIEnumerations.h"
#include "Tavrin/MsgIValues.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Tavrin::QuillmorDotNet {

// Decoded when made; every operation takes the object's lock and raises ObjectDisposedException
// after Dispose(). An address type that MsgIAddressType does not define reads as Unknown.
class MsgIPayload
{
public:
    // A null array raises ArgumentNullException for "Payload"; a payload that does not decode
    // raises GeneralException: "Decoding of payload has failed.  Unknown encoding type." (not a
    // UAR or BMO payload), "... Error decoding.", "...  Internal buffer is too small.",
    // "...  Parsing error." (it runs past its end), "... Unknown decoding error." (any other
    // failure, among them an encrypted payload).
    explicit MsgIPayload(const std::vector<uint8_t>* Payload);
    MsgIPayload(const MsgIPayload&) = delete;
    MsgIPayload& operator=(const MsgIPayload&) = delete;

    std::vector<uint8_t> Data();
    // GeneralException "Data is not plain text." for another format.
    std::string GetDataAsText();
    MsgIEncodingType Format();

    // With no addresses GeneralException "There are no To Addresses present." (or "From");
    // otherwise an index out of range raises ArgumentOutOfRangeException for "index".
    int64_t ToAddressCount();
    MsgIAddress ToAddress(int64_t index);
    int64_t FromAddressCount();
    MsgIAddress FromAddress(int64_t index);

    void Dispose();

private:
    // Raises ObjectDisposedException once disposed; the lock is held.
    void ThrowIfDisposed() const;
    MsgIAddress Address(const std::vector<MsgIAddress>& List, int64_t index,
                        const char* NoneMessageP);

    std::mutex m_Lock;
    bool m_Disposed = false;
    std::vector<uint8_t> m_Data;
    MsgIEncodingType m_Format = MsgIEncodingType::Unknown;
    std::vector<MsgIAddress> m_To;
    std::vector<MsgIAddress> m_From;
};

} // namespace Tavrin::QuillmorDotNet
