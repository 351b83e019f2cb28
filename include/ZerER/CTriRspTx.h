// The responder of one request the peer sent: answered exactly once, from any thread.
#pragma once

#include "Qmf/CQmfCommand.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <atomic>
#include <cstdint>

class CTriEndpoint;

// Notify_Req hands over a responder that the transport holds only for the duration of the call:
// to answer later, keep a TQmfRef to it. Respond sends the response with the request's serial
// number: at once on the transport thread, from any other thread by posting the responder to
// the transport task. A responder released without an
// answer frees its serial number, so the peer's request ends by its own time-out.
class CTriRspTx : public CQmfCommand
{
public:
    CTriRspTx(CTriEndpoint* EndpointP, uint32_t SerN);
    ~CTriRspTx() override;

    // False (and nothing sent) when the responder was answered before or PduP is null.
    bool Respond(TQmfRef<CTriPdu> PduP);

    uint32_t SerN() const { return m_SerN; }
    CTriEndpoint* EndpointP() const { return m_EndpointP; }
    bool Answered() const { return m_Answered.load(std::memory_order_acquire); }

    void Execute() override;
    void Discard(uint32_t Rc) override;

private:
    TQmfRef<CTriEndpoint> m_EndpointP;
    uint32_t m_SerN;
    TQmfRef<CTriPdu> m_PduP;
    std::atomic<bool> m_Answered{false};
    bool m_Sent = false;
};
