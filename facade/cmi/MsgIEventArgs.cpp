// The messaging event arguments that check or dispose what they hold.
#include "Tavrin/MsgIEventArgs.h"

#include "facade/FacadeText.h"

namespace Tavrin::QuillmorDotNet {

// Checks that event arguments really hold a responder, and a payload where there is one, and
// passes Dispose on to them.
MsgIRspTxEventArgs::MsgIRspTxEventArgs(std::unique_ptr<MsgIRspTx_General> responder)
    : m_Responder(std::move(responder))
{
    // The member is checked, not the parameter, which the move has already emptied.
    RequireArg(m_Responder.get(), "responder");
}

void MsgIRspTxEventArgs::Dispose()
{
    m_Responder->Dispose();
}

MsgIDecodedLongEventArgs::MsgIDecodedLongEventArgs(
    std::unique_ptr<MsgIRspTx_General> responder, MsgIMessageKey messageKey,
    std::unique_ptr<MsgIDecodedPayload> decodedPayload)
    : MsgIKeyEventArgs(std::move(responder), messageKey),
      m_DecodedPayload(std::move(decodedPayload))
{
    RequireArg(m_DecodedPayload.get(), "decodedPayload");
}

void MsgIDecodedLongEventArgs::Dispose()
{
    // The base disposes the responder; the payload follows.
    MsgIKeyEventArgs::Dispose();
    m_DecodedPayload->Dispose();
}

} // namespace Tavrin::QuillmorDotNet
