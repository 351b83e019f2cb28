// SdiLogMsg: one log message of a subscribed log file.
#pragma once

#include "Tavrin/DisposableRef.h"

#include <cstdint>
#include <string>

class CSdiLogMsg;

namespace Tavrin::QuillmorDotNet {

// A copy of the native message with its record and text, so it stays valid after the event that
// brought it. Every accessor raises ObjectDisposedException after Dispose().
class SdiLogMsg
{
public:
    // Copies the message (for the library); OutOfMemoryException "Internal log message object
    // could not be created." when the copy cannot be made.
    explicit SdiLogMsg(const CSdiLogMsg& logMsg);
    ~SdiLogMsg();
    SdiLogMsg(const SdiLogMsg&) = delete;
    SdiLogMsg& operator=(const SdiLogMsg&) = delete;

    int64_t Timestamp() const;
    int64_t SeqN() const;
    int64_t FileNum() const;
    // i from 0 to 3; others raise ArgumentOutOfRangeException for "i", "Valid index values are
    // 0, 1, 2, and 3.".
    int64_t Subject(int64_t i) const;
    int8_t Level() const;
    int8_t Timebase() const;
    std::string Message() const;
    void Dispose();

private:
    struct Copy;
    const CSdiLogMsg& Live() const;

    DisposableBox<Copy> m_LogMsg;
};

} // namespace Tavrin::QuillmorDotNet
