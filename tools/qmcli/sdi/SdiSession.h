// The status display session of the qmcli sdi commands and the demo: an SdiClient whose field
// updates, log messages and closings are queued besides its connection events.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/SdiClient.h"
#include "Tavrin/TransportType.h"
#include "ZerER/TriConfig.h"
#include "qmcli/ClientSession.h"
#include "qmcli/InterfaceSession.h"

#include <memory>
#include <string>

// The status display interface as the generic session takes it (see InterfaceSession.h).
struct SdiInterface
{
    using ClientType = Tavrin::QuillmorDotNet::SdiClient;
    static constexpr const TriConfig* ConfigP = &TriConfigs::Sdi;

    static std::unique_ptr<ClientType> MakeClient(const std::string& Host, const std::string& User,
                                                  const char* PasswordP,
                                                  Tavrin::QuillmorDotNet::ModuleType Module,
                                                  Tavrin::QuillmorDotNet::TransportType Transport);
    // UpdateListEvent (one a field), MsgListEvent (one a message), PageCloseEvent and
    // FileCloseEvent.
    static void QueueEvents(ClientType& Client, const QmcliEventPush& Push);
};

using CSdiSession = TInterfaceSession<SdiInterface>;
