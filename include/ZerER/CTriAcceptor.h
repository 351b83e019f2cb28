// Listening endpoints of a served port for TCP, TLS and shared-memory streams, and the hook
// through which they hand on what they accept.
#pragma once

#include "Qmf/CQmfPoolObj.h"

#include <ace/Event_Handler.h>
#include <ace/MEM_Acceptor.h>
#include <ace/SOCK_Acceptor.h>

#include <cstdint>
#include <string>

class CTriLogBase;
class CTriSock;
class CTriTask;

// What an acceptor hands each accepted stream to. The port service implements it: for each
// stream it makes a server connection handler and registers it for input.
class CTriAcceptSink
{
public:
    // On the transport thread. StreamP holds a newly accepted connection (open; TCP and TLS
    // streams non-blocking with keepalive; a TLS stream in the server role with its handshake
    // still to run through Handshake()). The sink owns the stream from here on.
    virtual void _Accepted(CTriSock* StreamP) = 0;
    // Where the acceptor logs ("TCP connection accepted from '%s'" and the like, level 'i'; a
    // failed accept at 'w').
    virtual CTriLogBase* AcceptLogP() = 0;

protected:
    CTriAcceptSink() = default;
    CTriAcceptSink(const CTriAcceptSink&) = default;
    CTriAcceptSink& operator=(const CTriAcceptSink&) = default;
    ~CTriAcceptSink() = default;
};

// Constructed, used and destroyed on the transport thread. Construction listens on Port (0:
// an ephemeral one, see Port()) of any interface, or of BindHostP when given, with the
// largest backlog the platform allows; on success the acceptor is registered with the task for
// accept events and *ResultP is 0. A listener that cannot be opened (port in use, not
// permitted, bind address unknown) gives TriRc::PortBusy and registers nothing; without a
// running task (or off its thread) the result is TriRc::Stopped.
class CTriAcceptor : public ACE_Event_Handler, public CQmfPoolObj
{
public:
    ~CTriAcceptor() override;
    CTriAcceptor(const CTriAcceptor&) = delete;
    CTriAcceptor& operator=(const CTriAcceptor&) = delete;

    // If open: leaves the reactor (without the close callback) and closes the listener. A
    // second call does nothing.
    void Close();
    bool IsOpen() const { return m_Open; }
    // The port listened on.
    uint16_t Port() const { return m_Port; }

    // One accept per call: the accepted stream goes to the sink. A failed accept is logged and
    // hands nothing on. Always 0.
    int handle_input(ACE_HANDLE Handle) override;
    ACE_HANDLE get_handle() const override { return ListenHandle(); }

protected:
    explicit CTriAcceptor(CTriAcceptSink* SinkP) : m_SinkP(SinkP) {}
    // For the constructor that completes the listener: listens and registers.
    void Start(uint16_t Port, const char* BindHostP, uint32_t* ResultP);

    // Opens the listener; the bound port, or 0 on failure.
    virtual uint16_t Listen(uint16_t Port, const char* BindHostP) = 0;
    // A new stream holding the pending connection, or null (with errno) when the accept failed.
    virtual CTriSock* AcceptOne() = 0;
    virtual void CloseListener() = 0;
    virtual ACE_HANDLE ListenHandle() const = 0;
    // "TCP", "SSL" or "MEM" for the log lines.
    virtual const char* KindP() const = 0;

private:
    CTriAcceptSink* m_SinkP;
    CTriTask* m_TaskP = nullptr;
    uint16_t m_Port = 0;
    bool m_Open = false;
};

// Shared by the TCP and TLS acceptors: a TCP listener with address reuse, non-blocking, so an
// accept without a pending connection does not wait. Listens and registers on construction
// (a reactor event can reach the acceptor only once the transport thread is back in its loop).
class CTriAcceptorInet : public CTriAcceptor
{
public:
    ~CTriAcceptorInet() override;

protected:
    CTriAcceptorInet(uint16_t Port, CTriAcceptSink* SinkP, uint32_t* ResultP,
                     const char* BindHostP);
    uint16_t Listen(uint16_t Port, const char* BindHostP) override;
    void CloseListener() override;
    ACE_HANDLE ListenHandle() const override { return m_Acceptor.get_handle(); }

    ACE_SOCK_Acceptor m_Acceptor;
};

class CTriAcceptorTcp : public CTriAcceptorInet
{
public:
    CTriAcceptorTcp(uint16_t Port, CTriAcceptSink* SinkP, uint32_t* ResultP,
                    const char* BindHostP = nullptr)
        : CTriAcceptorInet(Port, SinkP, ResultP, BindHostP)
    {
    }

protected:
    CTriSock* AcceptOne() override;
    const char* KindP() const override { return "TCP"; }
};

// Accepts the TCP connection only: the TLS handshake runs on the stream, step by step.
class CTriAcceptorSsl : public CTriAcceptorInet
{
public:
    CTriAcceptorSsl(uint16_t Port, CTriAcceptSink* SinkP, uint32_t* ResultP,
                    const char* BindHostP = nullptr)
        : CTriAcceptorInet(Port, SinkP, ResultP, BindHostP)
    {
    }

protected:
    CTriSock* AcceptOne() override;
    const char* KindP() const override { return "SSL"; }
};

// Listens on the loopback address. The shared-memory files of its streams live in a directory
// of its own, readable by this user only, removed by Close(). An accept waits at most one
// second for the peer's part of the set-up.
class CTriAcceptorMem : public CTriAcceptor
{
public:
    CTriAcceptorMem(uint16_t Port, CTriAcceptSink* SinkP, uint32_t* ResultP);
    ~CTriAcceptorMem() override;

protected:
    uint16_t Listen(uint16_t Port, const char* BindHostP) override;
    CTriSock* AcceptOne() override;
    void CloseListener() override;
    ACE_HANDLE ListenHandle() const override { return m_Acceptor.get_handle(); }
    const char* KindP() const override { return "MEM"; }

private:
    ACE_MEM_Acceptor m_Acceptor;
    std::string m_Dir;
};
