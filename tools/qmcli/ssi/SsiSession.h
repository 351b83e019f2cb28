// The system status session of the qmcli ssi commands and the demo: an SsiClient whose five
// system status events are queued besides its connection events.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/SsiClient.h"
#include "Tavrin/TransportType.h"
#include "ZerER/TriConfig.h"
#include "qmcli/ClientSession.h"
#include "qmcli/InterfaceSession.h"

#include <memory>
#include <string>

// The system status interface as the generic session takes it (see InterfaceSession.h).
struct SsiInterface
{
    using ClientType = Tavrin::QuillmorDotNet::SsiClient;
    static constexpr const TriConfig* ConfigP = &TriConfigs::Ssi;

    static std::unique_ptr<ClientType> MakeClient(const std::string& Host, const std::string& User,
                                                  const char* PasswordP,
                                                  Tavrin::QuillmorDotNet::ModuleType Module,
                                                  Tavrin::QuillmorDotNet::TransportType Transport);
    // FileEvent, ModuleEvent, AlarmEvent, SystemBackupEvent and SystemRestoreEvent.
    static void QueueEvents(ClientType& Client, const QmcliEventPush& Push);
};

using CSsiSession = TInterfaceSession<SsiInterface>;
