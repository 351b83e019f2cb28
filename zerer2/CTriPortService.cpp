// Port services: the listener and its connections, the protocols served, casting, revocation,
// the task's map of served ports and Tri_ServePort.
#include "ZerER/CTriPortService.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriProtocolService.h"
#include "ZerER/CTriSock.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriFraming.h"
#include "ZerER/TriMulticast.h"
#include "ZerER/TriStart.h"
#include "zerer2/CTriServiceCmds.h"
#include "zerer2/TriScratch.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The task's served ports (transport thread only).
std::map<uint16_t, TQmfRef<CTriPortService>>& PortMap()
{
    // The references in the map keep a service alive until it is revoked, even when the caller of
    // Tri_ServePort keeps none.
    static std::map<uint16_t, TQmfRef<CTriPortService>> Ports;
    return Ports;
}

} // namespace

// A constructor cannot return a code, so failure to listen is told through ResultP. The object
// then exists without a listener, and the caller must test the result and drop it, as
// CServePortCmd does.
CTriPortService::CTriPortService(uint16_t Port, TriServerType Type, const char* McAddressP,
                                 TQmfRef<CQmfLogSink> TopicLoggerP,
                                 TQmfRef<CQmfLogSink> MainLoggerP, uint32_t* ResultP,
                                 const char* BindHostP)
    : m_TopicLoggerP(TopicLoggerP), m_MainLoggerP(MainLoggerP), m_Port(Port), m_Type(Type)
{
    *ResultP = 0;
    // Counted before anything can fail, because the destructor counts down in every case, also for
    // a service that never listened.
    if (CTriTask* TaskP = Tri_TaskP()) TaskP->ServerInc();
    switch (Type) {
    case TriServer_Tcp:
        m_AcceptorP = new CTriAcceptorTcp(Port, this, ResultP, BindHostP);
        break;
    case TriServer_Ssl:
        m_AcceptorP = new CTriAcceptorSsl(Port, this, ResultP, BindHostP);
        break;
    case TriServer_Mem:
        m_AcceptorP = new CTriAcceptorMem(Port, this, ResultP);
        break;
    default:
        break;
    }
    if (*ResultP != 0) {
        delete m_AcceptorP;
        m_AcceptorP = nullptr;
        return;
    }
    // For port 0 the acceptor tells which port it really got. The log prefix, the multicast target
    // and the port map all use that number, so this must come before them.
    if (m_AcceptorP) m_Port = m_AcceptorP->Port();
    switch (Type) {
    case TriServer_Tcp:
        std::snprintf(m_Prefix, sizeof m_Prefix, "Tcp/Ip Port %d ", int(m_Port));
        break;
    case TriServer_Ssl:
        std::snprintf(m_Prefix, sizeof m_Prefix, "SSL Port %d ", int(m_Port));
        break;
    case TriServer_Mem:
        std::snprintf(m_Prefix, sizeof m_Prefix, "ShMem Port %d ", int(m_Port));
        break;
    default:
        std::snprintf(m_Prefix, sizeof m_Prefix, "port %d ", int(m_Port));
        break;
    }
    LogEvent('i', "Begin port service");
    // A bad multicast address is logged but does not fail the service: it goes on serving
    // connections with casting switched off.
    if (McAddressP && McAddressP[0] != '\0') {
        ACE_INET_Addr Target;
        if (Target.set(m_Port, McAddressP) != 0 || !TriIsMulticast(Target)) {
            LogEvent('e', "Failed to set multicast address");
        } else {
            m_CastAddr = Target;
            m_CastEnabled = true;
        }
    }
}

// Forgetting the repeats releases the log sinks held for this object. Deleting the protocols
// detaches their remaining sessions, so none keeps a pointer to a service that is gone.
CTriPortService::~CTriPortService()
{
    ForgetRepeats();
    CloseListener();
    for (auto& Entry : m_Protocols)
        delete Entry.second;
    m_Protocols.clear();
    m_CastSock.close();
    if (CTriTask* TaskP = Tri_TaskP()) TaskP->ServerDec();
}

void CTriService::Release() const
{
    // fetch_sub gives the count before the subtraction, so 1 marks the last reference. The
    // acquire-release order makes the writes of other threads visible before the object is
    // deleted.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    TriDeleteReleased(const_cast<CTriService*>(this));
}

uint32_t CTriService::BufPoolSize()
{
    return std::max({uint32_t(sizeof(CCastCmd)), uint32_t(44)});
}

void CTriPortService::CloseListener()
{
    CTriAcceptor* AcceptorP = m_AcceptorP;
    // The member is cleared first, so a second call, even one made during Close, finds nothing to
    // close.
    m_AcceptorP = nullptr;
    if (AcceptorP) {
        AcceptorP->Close();
        delete AcceptorP;
    }
}

void CTriPortService::LogEventV(char Level, const char* FmtP, va_list Args)
{
    WriteLine(m_TopicLoggerP, m_MainLoggerP, m_Prefix, Level, FmtP, Args);
}

// The peer's name is added after the key ends, so the same event from many peers counts as one
// repeated line.
void CTriPortService::LogPeerEvent(char Level, const char* TextP, const char* PeerP)
{
    char Line[LineSize];
    const int Written = std::snprintf(Line, sizeof Line, "%s%s", m_Prefix, TextP);
    if (Written < 0) return;
    // snprintf returns the length the text would need, which can exceed the buffer. The limit
    // keeps Key at the terminating zero at most, where the second call still has one byte to
    // write.
    const size_t Key = std::min(size_t(Written), sizeof Line - 1);
    std::snprintf(Line + Key, sizeof Line - Key, " (%s)", PeerP);
    PutLine(m_TopicLoggerP, m_MainLoggerP, Level, Line, Key);
}

void CTriPortService::_Accepted(CTriSock* StreamP)
{
    auto* HandlerP = new CTriHandler(this, StreamP, m_LoginTimeoutMs.load());
    // The queue limit is set before Accepted starts the connection.
    HandlerP->TxQueueLimit(m_TxQueueLimit.load());
    HandlerP->Accepted();
}

CTriProtocolService* CTriPortService::ProtocolP(uint16_t TagKey) const
{
    auto It = m_Protocols.find(TagKey);
    return It == m_Protocols.end() ? nullptr : It->second;
}

uint32_t CTriPortService::MakeServer(CTriHandler* HandlerP, uint16_t TagKey, const char* AcctIdP,
                                     const char* AcctPwP, TriTransportType Type, uint32_t Version)
{
    CTriProtocolService* ProtoP = ProtocolP(TagKey);
    if (!ProtoP) return TriRc::ProtocolNotAvailable;
    return ProtoP->MakeServer(HandlerP, AcctIdP, AcctPwP, Type, Version);
}

uint32_t CTriPortService::BindServer(uint16_t TagKey, uint32_t SessionID, CTriHandler* HandlerP,
                                     const char* AcctIdP, const char* AcctPwP,
                                     TriTransportType Type, uint32_t RspSerN)
{
    CTriProtocolService* ProtoP = ProtocolP(TagKey);
    if (!ProtoP) return TriRc::ProtocolNotAvailable;
    return ProtoP->BindServer(SessionID, HandlerP, AcctIdP, AcctPwP, Type, RspSerN);
}

uint32_t CTriPortService::_ServeProtocol(CTriServerFactory* FactoryP, const TriConfig* ConfigP)
{
    const uint16_t Key = TagKey(ConfigP->Tag);
    // A revoked service has closed its listener and does not open it again, so a new protocol
    // could not be reached.
    if (m_Revoked) return TriRc::ProtocolNotAvailable;
    if (ProtocolP(Key)) {
        LogEvent('e', "Protocol Service %02x.%02x (%s) attempted on busy protocol", ConfigP->Tag[0],
                 ConfigP->Tag[1], ConfigP->NameP);
        return TriRc::ProtocolBusy;
    }
    m_Protocols[Key] = new CTriProtocolService(this, FactoryP, ConfigP);
    LogEvent('i', "Begin Protocol Service %02x.%02x (%s)", ConfigP->Tag[0], ConfigP->Tag[1],
             ConfigP->NameP);
    return 0;
}

// The entry leaves the map before the sessions are told, so logins arriving from then on find no
// such protocol. With Stop the sessions are asked to stop first, and the delete then detaches
// those still in the table. The key holds the first tag byte on top: 0x0102 is logged as 01.02.
uint32_t CTriPortService::_Revoke(uint16_t Key, bool Stop)
{
    auto It = m_Protocols.find(Key);
    if (It == m_Protocols.end()) return TriRc::ProtocolNotFound;
    CTriProtocolService* ProtoP = It->second;
    m_Protocols.erase(It);
    LogEvent('i', "Cease protocol service %02x.%02x", Key >> 8, Key & 0xFF);
    ProtoP->Revoke(Stop);
    delete ProtoP;
    return 0;
}

uint32_t CTriPortService::_Revoke(bool Stop)
{
    // Erasing the map entry below may drop the last other reference, so this one keeps the object
    // alive to the end of the call.
    TQmfRef<CTriPortService> KeepP(this);
    // The keys are copied because each _Revoke erases from m_Protocols, which would break a loop
    // over the map itself.
    std::vector<uint16_t> Keys;
    for (auto& Entry : m_Protocols)
        Keys.push_back(Entry.first);
    for (uint16_t Key : Keys)
        _Revoke(Key, Stop);
    // The listener is closed only once; a repeated call passes over this block.
    if (!m_Revoked) {
        m_Revoked = true;
        LogEvent('i', "Cease port service");
        CloseListener();
        auto It = PortMap().find(m_Port);
        // The entry is compared with this object, so that another service listed under the same
        // port number is left alone.
        if (It != PortMap().end() && It->second == this) PortMap().erase(It);
    }
    return 0;
}

uint32_t CTriPortService::_SetCastAddr(const ACE_INET_Addr& Address)
{
    m_CastAddr = Address;
    m_CastEnabled = true;
    return 0;
}

uint32_t CTriPortService::_CastEvt(const uint8_t* Tag, TQmfRef<CTriPdu> PduP)
{
    // Without a cast address the event is dropped and the call still counts as a success.
    if (!m_CastEnabled || !PduP) return 0;
    // The sending socket is opened at the first cast and kept for later ones, so a service that
    // never casts needs none.
    if (m_CastSock.get_handle() == ACE_INVALID_HANDLE) {
        if (m_CastSock.open(ACE_Addr::sap_any) != 0) return TriRc::TransportFailure;
        TriPrepareMcSender(m_CastSock.get_handle());
    }
    const TriScratchPad Pad = TriScratch();
    // Encode must come before TriFrameMc, which is given only the PDU and the tag and frames the
    // form encoded here.
    if (!PduP->Encode(Pad.DataP, Pad.Size)) return TriRc::BadPdu;
    const uint8_t TagBytes[2] = {Tag[0], Tag[1]};
    const TriTxBlock Block = TriFrameMc(*PduP, TagBytes);
    if (m_CastSock.send(Block.DataP, Block.Len, m_CastAddr) != ssize_t(Block.Len))
        return TriRc::TransportFailure;
    return 0;
}

uint32_t CTriPortService::Revoke(bool Stop)
{
    // The work changes the protocols and the port map, which belong to the transport thread, so it
    // is run there and its result handed back.
    return Tri_RunOnTask(new CRevokeProtocolCmd(this, true, 0, Stop));
}

uint32_t CTriPortService::Revoke(const uint8_t* Tag, bool Stop)
{
    return Tri_RunOnTask(new CRevokeProtocolCmd(this, false, TagKey(Tag), Stop));
}

uint32_t CTriPortService::ServeProtocol(CTriServerFactory* FactoryP, const TriConfig* ConfigP)
{
    return Tri_RunOnTask(new CServeProtocolCmd(this, FactoryP, ConfigP));
}

uint32_t CTriPortService::CastEvt(const uint8_t* Tag, TQmfRef<CTriPdu> PduP)
{
    return Tri_Qi(new CCastCmd(this, Tag, PduP));
}

uint32_t CTriPortService::SetCastAddr(const char* AddressP)
{
    // The address is checked before the task is involved: null, unreadable text and an address
    // outside the multicast range all give BadParam. The group takes the port number of the
    // service.
    ACE_INET_Addr Target;
    if (!AddressP || Target.set(m_Port, AddressP) != 0 || !TriIsMulticast(Target)) {
        LogEvent('e', "Failed to set multicast address");
        return QmfRc::BadParam;
    }
    return SetCastAddr(Target);
}

uint32_t CTriPortService::SetCastAddr(const ACE_INET_Addr& Address)
{
    return Tri_RunOnTask(new CSetCastCmd(this, Address));
}

uint32_t CServePortCmd::Run()
{
    // Port 0 asks for a free port and so cannot be busy. If the acceptor gets 49152, say, the
    // service is entered under 49152, not under 0.
    if (m_Port != 0 && PortMap().count(m_Port)) return TriRc::PortBusy;
    uint32_t Result = 0;
    TQmfRef<CTriPortService> ServiceP(
        new CTriPortService(m_Port, m_Type, m_McAddress.c_str(), m_TopicLoggerP, m_MainLoggerP,
                            &Result, m_BindHost.empty() ? nullptr : m_BindHost.c_str()));
    // On failure the local reference is the only one, so returning destroys the half-made service.
    if (Result != 0) return Result;
    PortMap()[ServiceP->Port()] = ServiceP;
    m_ServiceP = ServiceP.Get();
    return 0;
}

uint32_t Tri_ServePort(uint16_t Port, TriServerType Type, TQmfRef<CTriService>* ServicePP,
                       const char* McAddressP, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP, const char* BindHostP)
{
    // The reference keeps the command alive after it has run, since the new service is read from
    // it below.
    TQmfRef<CServePortCmd> CmdP(
        new CServePortCmd(Port, Type, McAddressP, TopicLoggerP, MainLoggerP, BindHostP));
    const uint32_t Result = Tri_RunOnTask(CmdP);
    if (Result == 0 && ServicePP) *ServicePP = CmdP->m_ServiceP;
    return Result;
}

void TriRevokeAllPorts()
{
    // _Revoke erases entries from the port map, so the loop runs over copied references, which
    // also keep each service alive until its turn is over.
    std::vector<TQmfRef<CTriPortService>> Ports;
    for (auto& Entry : PortMap())
        Ports.push_back(Entry.second);
    for (auto& PortP : Ports)
        PortP->_Revoke(true);
    PortMap().clear();
}
