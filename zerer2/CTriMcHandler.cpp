// The multicast receiver: joining groups and turning matching datagrams into events.
#include "ZerER/CTriMcHandler.h"

#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriEnvDecoder.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriMcEvent.h"
#include "ZerER/TriMulticast.h"
#include "ZerER/TriStart.h"

#include <ace/INET_Addr.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

CTriMcHandler::CTriMcHandler(TQmfRef<CTriEndpoint> ClientP, uint16_t Port)
    : m_ClientP(ClientP), m_Port(Port), m_TaskP(Tri_TaskP())
{
}

CTriMcHandler::~CTriMcHandler()
{
    m_Sock.close();
}

bool CTriMcHandler::Subscribe(const char* AddressP)
{
    if (m_Closed || !AddressP) return false;
    ACE_INET_Addr Group;
    if (Group.set(m_Port, AddressP) != 0 || !TriIsMulticast(Group)) return false;
    if (m_Sock.get_handle() == ACE_INVALID_HANDLE) {
        // Several clients of one machine listen on the same port.
        if (m_Sock.open(ACE_INET_Addr(m_Port), ACE_PROTOCOL_FAMILY_INET, 0, 1) != 0) return false;
        m_Sock.enable(ACE_NONBLOCK);
    }
    if (!TriJoinMcGroup(m_Sock.get_handle(), Group)) return false;
    if (!m_Registered) m_Registered = m_TaskP->RegisterHandler(this, ACE_Event_Handler::READ_MASK);
    return m_Registered;
}

void CTriMcHandler::Close()
{
    if (m_Closed) return;
    m_Closed = true;
    m_ClientP = static_cast<CTriEndpoint*>(nullptr);
    if (m_Registered) m_TaskP->RemoveHandler(this, ACE_Event_Handler::ALL_EVENTS_MASK);
    m_Registered = false;
    m_TaskP->DeleteLater(this);
}

// Multicast events carry no serial number and bypass the request wheel; they are decoded like
// stream PDUs before the client sees them.
int CTriMcHandler::handle_input(ACE_HANDLE)
{
    uint8_t* BufP = m_TaskP->WorkP();
    for (int i = 0; i < 64 && !m_Closed; ++i) {
        const ssize_t Got = ::recv(m_Sock.get_handle(), BufP, CTriTask::WorkSize(), 0);
        if (Got < 0) break;
        TriEnv_M Env;
        if (!TriPeekMc(BufP, uint32_t(Got), &Env)) continue;
        std::memcpy(m_Envelope, BufP, sizeof m_Envelope);
        TQmfRef<CTriPdu> PduP =
            TriMcEvent(*m_ClientP, Env, BufP, uint32_t(Got), BufP, CTriTask::WorkSize());
        if (!PduP) continue;
        ++m_Delivered;
        TQmfRef<CTriEndpoint> KeepP = m_ClientP;
        KeepP->Notify_Req(PduP, nullptr, false);
    }
    return 0;
}
