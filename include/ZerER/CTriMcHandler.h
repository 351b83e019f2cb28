// A client's receiver of the event datagrams its server port casts to a multicast group.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/TQmfRef.h"

#include <ace/Event_Handler.h>
#include <ace/SOCK_Dgram.h>

#include <cstdint>

class CTriEndpoint;
class CTriTask;

// Transport thread only. Made on every successful login for the connected port; a datagram for
// another protocol, for a PDU id the client does not know, of the wrong length or failing to
// decode is dropped without a log line.
class CTriMcHandler : public ACE_Event_Handler, public CQmfPoolObj
{
public:
    CTriMcHandler(TQmfRef<CTriEndpoint> ClientP, uint16_t Port);
    ~CTriMcHandler() override;
    CTriMcHandler(const CTriMcHandler&) = delete;
    CTriMcHandler& operator=(const CTriMcHandler&) = delete;

    // Joins the group (a dotted address) on the port; the first join registers for input.
    bool Subscribe(const char* AddressP);
    // Drops the client and leaves for deferred deletion.
    void Close();

    int handle_input(ACE_HANDLE Handle) override;
    ACE_HANDLE get_handle() const override { return m_Sock.get_handle(); }

    uint16_t Port() const { return m_Port; }
    bool Registered() const { return m_Registered; }
    uint32_t Delivered() const { return m_Delivered; }

private:
    TQmfRef<CTriEndpoint> m_ClientP;
    ACE_SOCK_Dgram m_Sock;
    uint16_t m_Port;
    uint8_t m_Envelope[8] = {};
    bool m_Registered = false;
    bool m_Closed = false;
    uint32_t m_Delivered = 0;
    CTriTask* m_TaskP;
};
