// A served protocol: new sessions from the factory, resumed sessions from the table.
#include "ZerER/CTriProtocolService.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/CTriServer.h"
#include "ZerER/CTriServerFactory.h"

CTriProtocolService::CTriProtocolService(CTriPortService* PortP, CTriServerFactory* FactoryP,
                                         const TriConfig* ConfigP)
    : m_PortP(PortP), m_ConfigP(ConfigP), m_FactoryP(FactoryP)
{
}

CTriProtocolService::~CTriProtocolService()
{
    Revoke(false);
}

uint32_t CTriProtocolService::MakeServer(CTriHandler* HandlerP, const char* AcctIdP,
                                         const char* AcctPwP, TriTransportType Type,
                                         uint32_t Version)
{
    uint32_t Result = 0;
    TQmfRef<CTriServer> ServerP = m_FactoryP->MakeServer(AcctIdP, AcctPwP, HandlerP->PeerNameP(),
                                                         Type, Version, m_ConfigP, &Result);
    // A factory that returns no server and no reason must not read as success, so 0 becomes
    // ServerNotReady.
    if (!ServerP) return Result != 0 ? Result : TriRc::ServerNotReady;
    // Tested before the handler is bound, so a repeated id leaves the running session and its
    // table entry untouched.
    if (m_Sessions.Find(ServerP->SessionID())) {
        m_PortP->LogEvent('e', "Session id %u given twice", ServerP->SessionID());
        return TriRc::InternalError;
    }
    ServerP->_SetService(this);
    ServerP->RequiredType(Type);
    HandlerP->Bind(ServerP.Get());
    m_Sessions.Add(ServerP);
    return 0;
}

// Resumes a broken session on a new connection. All checks come before _Rebind, so a refused
// attempt changes nothing here and the session stays open to another try.
uint32_t CTriProtocolService::BindServer(uint32_t SessionID, CTriHandler* HandlerP,
                                         const char* AcctIdP, const char* AcctPwP,
                                         TriTransportType Type, uint32_t RspSerN)
{
    TQmfRef<CTriServer> ServerP = m_Sessions.Find(SessionID);
    if (!ServerP) return TriRc::SessionGone;
    if (ServerP->ServerState() != TriServerState_Broken) return TriRc::SessionBusy;
    if (const uint32_t Result = ServerP->_Validate(AcctIdP, AcctPwP, Type)) return Result;
    if (!ServerP->_CanReplay(RspSerN)) return TriRc::TransactionLost;
    ServerP->_Rebind(HandlerP->PeerNameP());
    HandlerP->Bind(ServerP.Get());
    return 0;
}

void CTriProtocolService::RemoveServer(CTriServer* ServerP)
{
    // The pointer is compared as well as the id: a server turned away for a repeated id must not
    // remove the session that rightly holds it.
    if (m_Sessions.Find(ServerP->SessionID()) == ServerP) m_Sessions.Delete(ServerP->SessionID());
}

// Sessions left running lose their service: they end on their own and cannot be resumed.
void CTriProtocolService::Revoke(bool Stop)
{
    // The sessions are only told to stop; they keep their service and their table entries, so each
    // can still be removed as it ends.
    if (Stop) {
        m_Sessions.BroadcastStop();
        return;
    }
    // The sessions may outlive this object, so their pointer to it is cleared before the table
    // lets them go.
    m_Sessions.ForEach([](CTriServer* ServerP) { ServerP->_SetService(nullptr); });
    m_Sessions.Clear();
}
