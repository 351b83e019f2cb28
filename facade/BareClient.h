// BareClient: a client that only connects, for any protocol configuration (not installed). The
// tools use it to show the connection events of a module before its interface client exists,
// and the tests use it to exercise the facade frame.
#pragma once

#include "Tavrin/QuillmorInterfaceClient.h"
#include "ZerER/CTriClient.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriConnectUri.h"

#include <cstdint>

// The native side: no PDUs of its own; a request from the server ends the connection (its id is
// unknown), an event likewise.
class CBareClient : public CTriClient
{
public:
    CBareClient(const TriConfig* ConfigP, TQmfRef<CQmfLogSink> TopicLoggerP,
                TQmfRef<CQmfLogSink> MainLoggerP);

    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) override;
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
};

namespace Tavrin::QuillmorDotNet {

class BareClient final : public QuillmorInterfaceClient
{
public:
    // ConfigP (kept for the client's life) gives the protocol spoken, the other arguments are
    // those of every interface client.
    BareClient(const TriConfig* ConfigP, StringArg hostName, StringArg userId, StringArg password,
               ModuleType module, TransportType transport);
    ~BareClient() override;

    // The address the client connects to (set by Connect()).
    TriConnectUri ConnectAddress() const;
    // The server port and its transport kind (PortKindTcp or PortKindSsl).
    int32_t Port() const;
    uint32_t TransportKind() const;
};

} // namespace Tavrin::QuillmorDotNet
