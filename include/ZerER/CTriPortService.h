// A serving port: the listener of its transport, the protocols served on it, login time-out of
// its connections, and the multicast casting of events to its clients.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriAcceptor.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriLogBase.h"
#include "ZerER/CTriService.h"
#include "ZerER/TriConnectUri.h"

#include <ace/INET_Addr.h>
#include <ace/SOCK_Dgram.h>

#include <cstdarg>
#include <cstdint>
#include <map>

class CTriProtocolService;
class CTriSock;
class CTriTask;

// Made by Tri_ServePort and kept in the task's port map until revoked. Everything but the
// CTriService operations runs on the transport thread.
class CTriPortService : public CTriService,
                        public CTriLogBase,
                        public CTriAcceptSink,
                        public CQmfPoolObj
{
public:
    static constexpr uint32_t PrefixSize = 64;
    // A connection that has not logged in by then is closed.
    static constexpr uint32_t DefaultLoginTimeoutMs = 10000;

    // Transport thread. *ResultP is PortBusy when the listener cannot be opened, else 0. A TCP
    // or TLS listener takes BindHostP (null: every interface) as its address.
    CTriPortService(uint16_t Port, TriServerType Type, const char* McAddressP,
                    TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP,
                    uint32_t* ResultP, const char* BindHostP = nullptr);
    ~CTriPortService() override;

    uint32_t Revoke(bool Stop) override;
    uint32_t Revoke(const uint8_t* Tag, bool Stop) override;
    uint32_t ServeProtocol(CTriServerFactory* FactoryP, const TriConfig* ConfigP) override;
    uint32_t CastEvt(const uint8_t* Tag, TQmfRef<CTriPdu> PduP) override;
    uint32_t SetCastAddr(const char* AddressP) override;
    uint32_t SetCastAddr(const ACE_INET_Addr& Address) override;
    // Any thread; applies to connections accepted afterwards (0: no limit).
    void LoginTimeoutMs(uint32_t Ms) { m_LoginTimeoutMs = Ms; }
    // Any thread; applies to connections accepted afterwards: bytes that may wait to be written
    // to a peer before its connection ends with RemoteCongestion (0: no limit).
    void TxQueueLimit(uint32_t Bytes) { m_TxQueueLimit = Bytes; }

    // The listener hands every accepted stream over here (the port service takes it).
    void _Accepted(CTriSock* StreamP) override;
    CTriLogBase* AcceptLogP() override { return this; }

    // From the connection handler, by protocol tag (first tag byte in bits 15-8);
    // ProtocolNotAvailable for a tag not served here.
    uint32_t MakeServer(CTriHandler* HandlerP, uint16_t TagKey, const char* AcctIdP,
                        const char* AcctPwP, TriTransportType Type, uint32_t Version);
    uint32_t BindServer(uint16_t TagKey, uint32_t SessionID, CTriHandler* HandlerP,
                        const char* AcctIdP, const char* AcctPwP, TriTransportType Type,
                        uint32_t RspSerN);

    uint32_t _Revoke(bool Stop);
    uint32_t _Revoke(uint16_t TagKey, bool Stop);
    uint32_t _ServeProtocol(CTriServerFactory* FactoryP, const TriConfig* ConfigP);
    uint32_t _CastEvt(const uint8_t* Tag, TQmfRef<CTriPdu> PduP);
    uint32_t _SetCastAddr(const ACE_INET_Addr& Address);

    uint16_t Port() const { return m_Port; }
    TriServerType Type() const { return m_Type; }
    bool Casting() const { return m_CastEnabled; }
    const ACE_INET_Addr& CastAddr() const { return m_CastAddr; }
    const char* PrefixP() const { return m_Prefix; }
    size_t ProtocolCount() const { return m_Protocols.size(); }
    CTriProtocolService* ProtocolP(uint16_t TagKey) const;

    void LogEventV(char Level, const char* FmtP, va_list Args) override
        __attribute__((format(printf, 3, 0)));
    // "<TextP> (<PeerP>)": a line of one of the port's connections. Repeats are recognised by
    // the text alone, whichever peer they come from.
    void LogPeerEvent(char Level, const char* TextP, const char* PeerP);

    static uint16_t TagKey(const uint8_t* Tag) { return uint16_t((Tag[0] << 8) | Tag[1]); }

private:
    void CloseListener();

    char m_Prefix[PrefixSize] = {};
    TQmfRef<CQmfLogSink> m_TopicLoggerP;
    TQmfRef<CQmfLogSink> m_MainLoggerP;
    std::map<uint16_t, CTriProtocolService*> m_Protocols;
    CTriAcceptor* m_AcceptorP = nullptr;
    uint16_t m_Port;
    TriServerType m_Type;
    ACE_INET_Addr m_CastAddr;
    bool m_CastEnabled = false;
    ACE_SOCK_Dgram m_CastSock;
    bool m_Revoked = false;
    std::atomic<uint32_t> m_LoginTimeoutMs{DefaultLoginTimeoutMs};
    std::atomic<uint32_t> m_TxQueueLimit{CTriHandler::DefaultTxQueueLimit};
};

// Serves Port with a listener of Type on the transport task and waits for the result: PortBusy
// for a port served already or one that cannot be opened, Stopped without a running task, else
// 0 with the service in *ServicePP. McAddressP (may be null or empty) sets the cast target.
// BindHostP (null: every interface) is the address a TCP or TLS listener binds, such as one
// loopback address of 127.0.0.0/8, so that processes serving the same port number on different
// addresses can run side by side; one process serves a port number once.
uint32_t Tri_ServePort(uint16_t Port, TriServerType Type, TQmfRef<CTriService>* ServicePP,
                       const char* McAddressP, TQmfRef<CQmfLogSink> TopicLoggerP,
                       TQmfRef<CQmfLogSink> MainLoggerP, const char* BindHostP = nullptr);
