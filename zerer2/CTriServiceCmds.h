// The commands that carry the serving side's operations to the transport task and back (not
// installed).
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfSyncCmd.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriPortService.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <string>

// Packs calls on the serving side into commands that run elsewhere, each holding its arguments
// until then. The synchronous ones return the result of Run to the caller, while CCastCmd is
// posted without waiting. The commands on an existing port hold a reference to it, so the port
// outlives the queued command. Opening a port copies its strings and leaves the new service in a
// public member.
class CServePortCmd : public CQmfSyncCmd
{
public:
    CServePortCmd(uint16_t Port, TriServerType Type, const char* McAddressP,
                  TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP,
                  const char* BindHostP = nullptr)
        : m_Port(Port), m_Type(Type), m_McAddress(McAddressP ? McAddressP : ""),
          m_TopicLoggerP(TopicLoggerP), m_MainLoggerP(MainLoggerP),
          m_BindHost(BindHostP ? BindHostP : "")
    {
    }
    // The new service is handed back here, apart from the result code; the caller reads it once
    // the command has completed.
    TQmfRef<CTriService> m_ServiceP;

protected:
    uint32_t Run() override;

private:
    uint16_t m_Port;
    TriServerType m_Type;
    std::string m_McAddress;
    TQmfRef<CQmfLogSink> m_TopicLoggerP;
    TQmfRef<CQmfLogSink> m_MainLoggerP;
    std::string m_BindHost;
};

// The port is held by reference, but the factory and the configuration are plain pointers, so the
// caller must keep both valid until Run has finished.
class CServeProtocolCmd : public CQmfSyncCmd
{
public:
    CServeProtocolCmd(CTriPortService* PortP, CTriServerFactory* FactoryP, const TriConfig* ConfigP)
        : m_PortP(PortP), m_FactoryP(FactoryP), m_ConfigP(ConfigP)
    {
    }

protected:
    uint32_t Run() override { return m_PortP->_ServeProtocol(m_FactoryP, m_ConfigP); }

private:
    TQmfRef<CTriPortService> m_PortP;
    CTriServerFactory* m_FactoryP;
    const TriConfig* m_ConfigP;
};

// Revokes one protocol (by tag), or every protocol and the port itself (All).
class CRevokeProtocolCmd : public CQmfSyncCmd
{
public:
    CRevokeProtocolCmd(CTriPortService* PortP, bool All, uint16_t TagKey, bool Stop)
        : m_PortP(PortP), m_All(All), m_TagKey(TagKey), m_Stop(Stop)
    {
    }

protected:
    uint32_t Run() override
    {
        // With All set the tag is ignored and the whole port is revoked; otherwise only the
        // protocol under m_TagKey goes. Stop is passed on in both cases.
        return m_All ? m_PortP->_Revoke(m_Stop) : m_PortP->_Revoke(m_TagKey, m_Stop);
    }

private:
    TQmfRef<CTriPortService> m_PortP;
    bool m_All;
    uint16_t m_TagKey;
    bool m_Stop;
};

class CSetCastCmd : public CQmfSyncCmd
{
public:
    CSetCastCmd(CTriPortService* PortP, const ACE_INET_Addr& Address)
        : m_PortP(PortP), m_Address(Address)
    {
    }

protected:
    uint32_t Run() override { return m_PortP->_SetCastAddr(m_Address); }

private:
    TQmfRef<CTriPortService> m_PortP;
    // The address is held by value, so the caller's own object is not needed when Run executes.
    ACE_INET_Addr m_Address;
};

// Casting does not wait for the datagram to leave.
class CCastCmd : public CQmfCommand
{
public:
    CCastCmd(CTriPortService* PortP, const uint8_t* Tag, TQmfRef<CTriPdu> PduP)
        : m_PortP(PortP), m_PduP(PduP)
    {
        // The caller does not wait, so its tag buffer may be gone when Execute runs. Both bytes
        // are copied, and Tag must point to at least two.
        m_Tag[0] = Tag[0];
        m_Tag[1] = Tag[1];
    }
    void Execute() override { m_PortP->_CastEvt(m_Tag, m_PduP); }

private:
    TQmfRef<CTriPortService> m_PortP;
    uint8_t m_Tag[2];
    TQmfRef<CTriPdu> m_PduP;
};
