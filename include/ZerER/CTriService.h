// The counted base of the serving side's services, and the kinds of stream a port can serve.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriConfig.h"

#include <atomic>
#include <cstdint>

class ACE_INET_Addr;
class CTriServerFactory;

enum TriServerType : uint32_t
{
    TriServer_Tcp = 1,
    TriServer_Ssl = 2,
    TriServer_Mem = 3,
};

// Operations may be called on any thread: each is carried to the transport task and waited for
// there (on the task thread it runs at once). The last Release hands the service to the task's
// deferred deletion.
class CTriService
{
public:
    CTriService() = default;
    CTriService(const CTriService&) = delete;
    CTriService& operator=(const CTriService&) = delete;
    virtual ~CTriService() = default;

    // Ceases every protocol service of the port (with Stop, their sessions are stopped) and
    // the port service itself.
    virtual uint32_t Revoke(bool Stop) = 0;
    // Ceases the protocol service of the tag; ProtocolNotFound when there is none.
    virtual uint32_t Revoke(const uint8_t* Tag, bool Stop) = 0;
    // Serves the protocol of ConfigP, whose sessions FactoryP makes (it must outlive the
    // protocol service); ProtocolBusy when the tag is served already.
    virtual uint32_t ServeProtocol(CTriServerFactory* FactoryP, const TriConfig* ConfigP) = 0;
    // Sends an event to every client of the port as one multicast datagram (nothing without a
    // cast target).
    virtual uint32_t CastEvt(const uint8_t* Tag, TQmfRef<CTriPdu> PduP) = 0;
    // Sets the multicast target (group address, the service's port) and enables casting.
    virtual uint32_t SetCastAddr(const char* AddressP) = 0;
    virtual uint32_t SetCastAddr(const ACE_INET_Addr& Address) = 0;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const;

    // The largest command a service posts.
    static uint32_t BufPoolSize();

private:
    mutable std::atomic<uint32_t> m_RefCount{0};
};
