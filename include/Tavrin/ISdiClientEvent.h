// ISdiClientEvent: the native sink through which the status display client's own notifications
// reach its public class, on the transport thread.
#pragma once

#include <cstdint>

class CSdiLogMsg;
class CSdiUpdate;

namespace Tavrin::QuillmorDotNet {

class ISdiClientEvent
{
public:
    virtual ~ISdiClientEvent() = default;

    // One message or update of a list; it lives for the call only.
    virtual void Notify_Update(const CSdiLogMsg* logMsg) = 0;
    virtual void Notify_Update(const CSdiUpdate* update) = 0;
    virtual void Notify_PageClose(uint32_t pageNum) = 0;
    virtual void Notify_FileClose(uint32_t fileNum) = 0;
};

} // namespace Tavrin::QuillmorDotNet
