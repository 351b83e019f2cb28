// The provisioning session of the qmcli dpi commands: a DpiClient, whose connection events are
// queued; the interface has no events of its own.
#pragma once

#include "Tavrin/DpiClient.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/TransportType.h"
#include "ZerER/TriConfig.h"
#include "qmcli/ClientSession.h"
#include "qmcli/InterfaceSession.h"

#include <memory>
#include <string>

// The provisioning interface as the generic session takes it (see InterfaceSession.h).
struct DpiInterface
{
    using ClientType = Tavrin::QuillmorDotNet::DpiClient;
    static constexpr const TriConfig* ConfigP = &TriConfigs::Dpi;

    static std::unique_ptr<ClientType> MakeClient(const std::string& Host, const std::string& User,
                                                  const char* PasswordP,
                                                  Tavrin::QuillmorDotNet::ModuleType Module,
                                                  Tavrin::QuillmorDotNet::TransportType Transport)
    {
        return std::make_unique<ClientType>(Host, User, PasswordP, Module, Transport);
    }
    static void QueueEvents(ClientType&, const QmcliEventPush&) {}
};

using CDpiSession = TInterfaceSession<DpiInterface>;
