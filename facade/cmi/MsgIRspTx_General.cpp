// The answer to one request of the messaging server.
#include "Tavrin/MsgIRspTx_General.h"

#include "Interface/CCmiRspTx.h"
#include "Interface/CmiResultCodes.h"

namespace Tavrin::QuillmorDotNet {

// Gives the native transaction at most one answer: Respond and Dispose both clear the pointer
// under the lock, so whichever comes second does nothing. Destroying an unanswered object sends
// TransactionNotSupported, unless Dispose came first.
MsgIRspTx_General::MsgIRspTx_General(CCmiRspTx_General* RspP) : m_RspP(RspP) {}

MsgIRspTx_General::~MsgIRspTx_General()
{
    Respond(CmiRc::TransactionNotSupported);
}

void MsgIRspTx_General::Respond(int64_t code)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    if (!m_RspP) return;
    // Only the low 32 bits are sent: -1 goes out as 4294967295.
    m_RspP->Respond(static_cast<uint32_t>(code));
    m_RspP = nullptr;
}

bool MsgIRspTx_General::IsDisposed() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return !m_RspP;
}

void MsgIRspTx_General::Dispose()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_RspP = nullptr;
}

} // namespace Tavrin::QuillmorDotNet
