// MsgIRspTx_General: the answer to one request of the messaging server, which a subscriber of
// the request's event gives through the event's arguments.
#pragma once

#include "Qmf/TQmfRef.h"

#include <cstdint>
#include <mutex>

class CCmiRspTx_General;

namespace Tavrin::QuillmorDotNet {

// Answered once, from any thread, now or later. A responder released without an answer
// (destroyed neither answered nor disposed) answers TransactionNotSupported; Dispose() lets the
// request go unanswered, so that it runs into its time-out at the server.
class MsgIRspTx_General
{
public:
    // Over the native responder of a request; over none (null) for a request that came without
    // one, which is disposed from the start.
    explicit MsgIRspTx_General(CCmiRspTx_General* RspP);
    ~MsgIRspTx_General();
    MsgIRspTx_General(const MsgIRspTx_General&) = delete;
    MsgIRspTx_General& operator=(const MsgIRspTx_General&) = delete;

    // Answers with the low 32 bits of code (0: success) and disposes the responder; does
    // nothing once it is disposed.
    void Respond(int64_t code);
    // Whether it was answered or disposed.
    bool IsDisposed() const;
    // Releases the responder without answering; idempotent.
    void Dispose();

private:
    mutable std::mutex m_Lock;
    // Null once answered or disposed.
    TQmfRef<CCmiRspTx_General> m_RspP;
};

} // namespace Tavrin::QuillmorDotNet
