// Interim client connector over TCP.
#include "zerer2/TriInterim.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriSockTcp.h"

#include <ace/INET_Addr.h>
#include <ace/Log_Msg.h>
#include <ace/SOCK_Connector.h>

#include <cerrno>

namespace {

// Opens TCP connections without blocking, both outgoing and incoming. TriOpenClient pairs a stream
// with a connector: Connect starts the attempt, and Complete polls it until the stream is up.
// TriOpenListener binds a port and registers the listener with the task, whose accept events then
// turn new connections into CTriSockTcp streams for the port service. Tri_TaskP must return the
// running task as long as a listener is open.
class CTcpConnector : public CTriConnector
{
public:
    CTcpConnector(CTriSockTcp* StreamP, const ACE_INET_Addr& Addr) : m_StreamP(StreamP), m_Addr(Addr)
    {
    }
    bool Connect() override
    {
        // The zero timeout makes connect return at once, with errno telling an attempt still under
        // way from a failed one.
        const int Rc = m_Connector.connect(m_StreamP->Stream(), m_Addr, &ACE_Time_Value::zero);
        if (Rc == 0) {
            m_Done = true;
            m_StreamP->Opened();
            return true;
        }
        // True here means only that the attempt has started; the stream is usable once Complete
        // returns true.
        return errno == EWOULDBLOCK || errno == EINPROGRESS;
    }
    bool Complete() override
    {
        // Once connected, further calls must neither complete the connect again nor run Opened
        // twice.
        if (m_Done) return true;
        ACE_Time_Value Zero = ACE_Time_Value::zero;
        if (m_Connector.complete(m_StreamP->Stream(), nullptr, &Zero) == 0) {
            m_Done = true;
            m_StreamP->Opened();
        }
        return m_Done;
    }

private:
    // Not deleted here: the stream must stay alive while the connector is in use.
    CTriSockTcp* m_StreamP;
    ACE_INET_Addr m_Addr;
    ACE_SOCK_Connector m_Connector;
    bool m_Done = false;
};

} // namespace

uint32_t TriOpenClient(const TriConnectUri& Uri, CTriSock** StreamPP, CTriConnector** ConnPP)
{
    // On this return neither output pointer is written.
    if (Uri.Transport != TriTransport_Tcp) return TriRc::UnknownTransport;
    ACE_INET_Addr Addr;
    if (Addr.set(Uri.Port, Uri.Host) != 0)
        ACE_ERROR((LM_ERROR, ACE_TEXT("%N:%l: Failure creating address %s:%d\n"), Uri.Host,
                   int(Uri.Port)));
    auto* StreamP = new CTriSockTcp;
    *StreamPP = StreamP;
    *ConnPP = new CTcpConnector(StreamP, Addr);
    return 0;
}

#include "Qmf/QmfAssert.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"

#include <ace/Event_Handler.h>
#include <ace/SOCK_Acceptor.h>

namespace {

// The port service is only borrowed and must outlive the listener. Deleting the listener also
// closes it.
class CTcpListener : public CTriListener, public ACE_Event_Handler
{
public:
    CTcpListener(CTriPortService* ServiceP) : m_ServiceP(ServiceP) {}
    ~CTcpListener() override { Close(); }
    bool Open(uint16_t Port)
    {
        ACE_INET_Addr Addr(Port);
        // The 1 asks for address reuse, so a restarted process can bind the port while old
        // connections linger.
        if (m_Acceptor.open(Addr, 1, PF_INET, ACE_DEFAULT_BACKLOG) != 0) return false;
        // With a non-blocking acceptor the accept loop in handle_input ends when no connection is
        // waiting, instead of stalling the task.
        m_Acceptor.enable(ACE_NONBLOCK);
        m_Open = Tri_TaskP()->RegisterHandler(this, ACE_Event_Handler::ACCEPT_MASK);
        return m_Open;
    }
    void Close() override
    {
        if (!m_Open) return;
        // Cleared first so that a nested or repeated Close returns at once. The handler is removed
        // before the socket closes, because removal still needs a valid get_handle.
        m_Open = false;
        Tri_TaskP()->RemoveHandler(this, ACE_Event_Handler::ACCEPT_MASK);
        m_Acceptor.close();
    }
    ACE_HANDLE get_handle() const override { return m_Acceptor.get_handle(); }
    uint16_t BoundPort()
    {
        ACE_INET_Addr Addr;
        m_Acceptor.get_local_addr(Addr);
        return Addr.get_port_number();
    }
    int handle_input(ACE_HANDLE) override
    {
        // The limit keeps a burst of connections from holding up the task's other work for long.
        for (int i = 0; i < 64; ++i) {
            ACE_SOCK_Stream Peer;
            if (m_Acceptor.accept(Peer, nullptr, nullptr, 0) != 0) break;
            // ACE_SOCK_Stream does not close its handle when destroyed, so the new stream takes it
            // over from Peer.
            m_ServiceP->Accept(new CTriSockTcp(Peer.get_handle()));
        }
        // Returning 0 keeps the handler registered; -1 would make the reactor remove it.
        return 0;
    }

private:
    CTriPortService* m_ServiceP;
    ACE_SOCK_Acceptor m_Acceptor;
    bool m_Open = false;
};

} // namespace

CTriListener* TriOpenListener(uint16_t Port, uint32_t Type, CTriPortService* ServiceP,
                              uint32_t* ResultP, uint16_t* BoundPortP)
{
    *ResultP = 0;
    // Null with *ResultP still 0 means the type is not served, as opposed to a port that could not
    // be opened.
    if (Type != 1) return nullptr;
    auto* ListenerP = new CTcpListener(ServiceP);
    if (!ListenerP->Open(Port)) {
        delete ListenerP;
        *ResultP = TriRc::PortBusy;
        return nullptr;
    }
    *BoundPortP = ListenerP->BoundPort();
    return ListenerP;
}
