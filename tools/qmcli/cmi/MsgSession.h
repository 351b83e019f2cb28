// The messaging session of the qmcli msg commands and the demo: a MsgIClient whose fifteen
// events are queued besides its connection events, each with the answer to its request.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/MsgIClient.h"
#include "Tavrin/TransportType.h"
#include "ZerER/TriConfig.h"
#include "qmcli/ClientSession.h"
#include "qmcli/InterfaceSession.h"

#include <memory>
#include <string>

// The messaging interface as the generic session takes it (see InterfaceSession.h).
struct MsgInterface
{
    using ClientType = Tavrin::QuillmorDotNet::MsgIClient;
    static constexpr const TriConfig* ConfigP = &TriConfigs::Cmi;

    static std::unique_ptr<ClientType> MakeClient(const std::string& Host, const std::string& User,
                                                  const char* PasswordP,
                                                  Tavrin::QuillmorDotNet::ModuleType Module,
                                                  Tavrin::QuillmorDotNet::TransportType Transport);
    // Every event of MSGI_CLIENT_EVENTS; its QmcliEvent answers the server's request.
    static void QueueEvents(ClientType& Client, const QmcliEventPush& Push);
};

using CMsgSession = TInterfaceSession<MsgInterface>;
