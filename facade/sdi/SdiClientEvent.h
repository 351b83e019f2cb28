// SdiClientEvent (not installed): the status display client's interface sink, which turns the
// proxy's notifications into the public events of its SdiClient.
#pragma once

#include "Tavrin/ISdiClientEvent.h"
#include "facade/QuillmorClientEvent.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

class SdiClient;

// Owned by its client, which outlives it (like QuillmorClientEvent). Each update and message is
// copied into a public object; numbers are widened without sign.
class SdiClientEvent final : public QuillmorInterfaceEvent, public ISdiClientEvent
{
public:
    // A null client raises ArgumentNullException for "_SdiClient".
    explicit SdiClientEvent(SdiClient* _SdiClient);

    void Notify_Update(const CSdiLogMsg* logMsg) override;
    void Notify_Update(const CSdiUpdate* update) override;
    void Notify_PageClose(uint32_t pageNum) override;
    void Notify_FileClose(uint32_t fileNum) override;

private:
    SdiClient* m_ClientP;
};

} // namespace Tavrin::QuillmorDotNet
