// The status display client's interface sink.
#include "facade/sdi/SdiClientEvent.h"

#include "Tavrin/SdiClient.h"
#include "facade/FacadeText.h"

namespace Tavrin::QuillmorDotNet {

// Turns each native notification into a call on the client, which decides whether to raise an
// event. Updates and messages are copied because the native object is only lent for the call;
// ownership of the copy passes to the client.
SdiClientEvent::SdiClientEvent(SdiClient* _SdiClient) : m_ClientP(_SdiClient)
{
    RequireArg(_SdiClient, "_SdiClient");
}

void SdiClientEvent::Notify_Update(const CSdiLogMsg* logMsg)
{
    m_ClientP->NotifyUpdate(std::make_unique<SdiLogMsg>(*logMsg));
}

void SdiClientEvent::Notify_Update(const CSdiUpdate* update)
{
    m_ClientP->NotifyUpdate(std::make_unique<SdiUpdate>(*update));
}

void SdiClientEvent::Notify_PageClose(uint32_t pageNum)
{
    m_ClientP->NotifyPageClose(int64_t{pageNum});
}

void SdiClientEvent::Notify_FileClose(uint32_t fileNum)
{
    m_ClientP->NotifyFileClose(int64_t{fileNum});
}

} // namespace Tavrin::QuillmorDotNet
