// Listeners of served ports: opening, registration for accept events, one accept per event
// handed to the sink, and closing.
#include "ZerER/CTriAcceptor.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriLogBase.h"
#include "ZerER/CTriSockMem.h"
#include "ZerER/CTriSockSsl.h"
#include "ZerER/CTriSockTcp.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "zerer2/TriSockOpts.h"

#include <ace/INET_Addr.h>
#include <ace/MEM_Addr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/socket.h>

// Opens a listener, registers it with the Tri task for accept events and turns each event into at
// most one connection for the sink. The base class keeps the order of steps and the open state,
// while the derived classes supply Listen, AcceptOne and CloseListener for TCP, TLS and shared
// memory. Start runs from a derived constructor and Close from a derived destructor, since virtual
// calls reach those overrides only while the derived part exists. Close must have run by the time
// this destructor is entered.
CTriAcceptor::~CTriAcceptor()
{
    // The most derived destructor closes, while its listener still exists.
    QMF_ASSERT(!m_Open);
}

void CTriAcceptor::Start(uint16_t Port, const char* BindHostP, uint32_t* ResultP)
{
    CTriTask* TaskP = Tri_TaskP();
    // Only the task's own thread may start a listener. Nothing is open yet, so there is nothing to
    // undo.
    if (TaskP == nullptr || !TaskP->InMyThread()) {
        *ResultP = TriRc::Stopped;
        return;
    }
    m_Port = Listen(Port, BindHostP);
    // Zero stands for every failure in Listen, some of which come after the socket or directory
    // was made, hence the CloseListener.
    if (m_Port == 0) {
        CloseListener();
        *ResultP = TriRc::PortBusy;
        return;
    }
    if (!TaskP->RegisterHandler(this, ACE_Event_Handler::ACCEPT_MASK)) {
        CloseListener();
        *ResultP = TriRc::Stopped;
        return;
    }
    m_TaskP = TaskP;
    m_Open = true;
    *ResultP = 0;
}

void CTriAcceptor::Close()
{
    // Makes a second call harmless, and also the destructor's call after a failed Start, which has
    // already closed the listener.
    if (!m_Open) return;
    m_Open = false;
    // The handler is removed only if the task it was registered with is still the current one; the
    // stored pointer is compared before it is used.
    if (m_TaskP == Tri_TaskP()) m_TaskP->RemoveHandler(this, ACE_Event_Handler::ACCEPT_MASK);
    m_TaskP = nullptr;
    CloseListener();
}

int CTriAcceptor::handle_input(ACE_HANDLE)
{
    if (!m_Open) return 0;
    // Cleared so that a failed accept is not judged by an error left from an earlier call.
    errno = 0;
    CTriSock* SockP = AcceptOne();
    CTriLogBase* LogP = m_SinkP->AcceptLogP();
    if (SockP == nullptr) {
        const int Err = errno;
        // These codes mean no connection was ready or the call was interrupted, which is ordinary
        // for a non-blocking listener and not worth a log line.
        if (Err != EWOULDBLOCK && Err != EAGAIN && Err != EINTR && LogP)
            LogP->LogEvent('w', "%s accept failed: %s", KindP(), std::strerror(Err));
        // A failed accept still returns 0, because -1 would make the ACE reactor drop the handler
        // and end accepting.
        return 0;
    }
    if (LogP) {
        if (SockP->ConType() == TriTransport_Mem) {
            LogP->LogEvent('i', "MEM connection accepted");
        } else {
            char Peer[64];
            SockP->GetPeerName(Peer, sizeof Peer);
            LogP->LogEvent('i', "%s connection accepted from '%s'", KindP(), Peer);
        }
    }
    // The log lines above read SockP first; after this call it is not touched here again.
    m_SinkP->_Accepted(SockP);
    return 0;
}

CTriAcceptorInet::CTriAcceptorInet(uint16_t Port, CTriAcceptSink* SinkP, uint32_t* ResultP,
                                   const char* BindHostP)
    : CTriAcceptor(SinkP)
{
    Start(Port, BindHostP, ResultP);
}

CTriAcceptorInet::~CTriAcceptorInet()
{
    Close();
}

uint16_t CTriAcceptorInet::Listen(uint16_t Port, const char* BindHostP)
{
    ACE_INET_Addr Local(Port);
    // Without a bind host, Local keeps the wildcard address and the port is served on every local
    // interface.
    if (BindHostP && Local.set(Port, BindHostP) != 0) return 0;
    if (m_Acceptor.open(Local, 1, PF_INET, SOMAXCONN) != 0) return 0;
    ACE_INET_Addr Bound;
    if (m_Acceptor.get_local_addr(Bound) != 0 || !TriSetNonBlocking(m_Acceptor.get_handle(), true))
        return 0;
    // Read back from the socket, so a Port of 0 yields the port the system picked.
    return Bound.get_port_number();
}

void CTriAcceptorInet::CloseListener()
{
    m_Acceptor.close();
}

CTriSock* CTriAcceptorTcp::AcceptOne()
{
    std::unique_ptr<CTriSockTcp> SockP(new CTriSockTcp);
    if (m_Acceptor.accept(SockP->Stream()) != 0) return nullptr;
    SockP->Opened();
    return SockP.release();
}

CTriSock* CTriAcceptorSsl::AcceptOne()
{
    std::unique_ptr<CTriSockSsl> SockP(new CTriSockSsl);
    if (m_Acceptor.accept(SockP->Peer()) != 0) return nullptr;
    SockP->Opened(CTriSockSsl::RoleServer);
    return SockP.release();
}

CTriAcceptorMem::CTriAcceptorMem(uint16_t Port, CTriAcceptSink* SinkP, uint32_t* ResultP)
    : CTriAcceptor(SinkP)
{
    Start(Port, nullptr, ResultP);
}

CTriAcceptorMem::~CTriAcceptorMem()
{
    Close();
}

uint16_t CTriAcceptorMem::Listen(uint16_t Port, const char*)
{
    // The shared-memory files are created readable by others; the directory keeps them out
    // of reach.
    const char* BaseP = std::getenv("TMPDIR");
    std::string Template = std::string(BaseP && *BaseP ? BaseP : "/tmp") + "/quillmor-mem-XXXXXX";
    // mkdtemp replaces the X's in place and creates the directory with access for its owner only.
    // With TMPDIR unset or empty the template starts with /tmp.
    if (!::mkdtemp(Template.data())) return 0;
    // Stored only once the directory exists, so CloseListener never removes one that was not
    // created here.
    m_Dir = Template;
    m_Acceptor.mmap_prefix((m_Dir + "/s").c_str());
    if (m_Acceptor.open(ACE_MEM_Addr(Port), 0, SOMAXCONN) != 0) return 0;
    ACE_MEM_Addr Bound;
    if (m_Acceptor.get_local_addr(Bound) != 0 || !TriSetNonBlocking(m_Acceptor.get_handle(), true))
        return 0;
    return Bound.get_port_number();
}

CTriSock* CTriAcceptorMem::AcceptOne()
{
    std::unique_ptr<CTriSockMem> SockP(new CTriSockMem);
    ACE_Time_Value Wait(1);
    if (m_Acceptor.accept(SockP->Stream(), nullptr, &Wait) != 0) return nullptr;
    return SockP.release();
}

void CTriAcceptorMem::CloseListener()
{
    m_Acceptor.close();
    if (!m_Dir.empty()) {
        std::error_code Ignored;
        // The error_code form reports a failed removal without throwing a filesystem error, which
        // matters because this also runs from the destructor.
        std::filesystem::remove_all(m_Dir, Ignored);
        m_Dir.clear();
    }
}
