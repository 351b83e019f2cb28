// The billing data session of the qmcli bdi commands: a BdiClient, which has no events of its
// own.
#pragma once

#include "Tavrin/BdiClient.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/TransportType.h"
#include "ZerER/TriConfig.h"
#include "qmcli/ClientSession.h"
#include "qmcli/InterfaceSession.h"

#include <memory>
#include <string>

// The billing data interface as the generic session takes it (see InterfaceSession.h).
struct BdiInterface
{
    using ClientType = Tavrin::QuillmorDotNet::BdiClient;
    static constexpr const TriConfig* ConfigP = &TriConfigs::Bdi;

    static std::unique_ptr<ClientType> MakeClient(const std::string& Host, const std::string& User,
                                                  const char* PasswordP,
                                                  Tavrin::QuillmorDotNet::ModuleType Module,
                                                  Tavrin::QuillmorDotNet::TransportType Transport)
    {
        return std::make_unique<ClientType>(Host, User, PasswordP, Module, Transport);
    }
    static void QueueEvents(ClientType&, const QmcliEventPush&) {}
};

using CBdiSession = TInterfaceSession<BdiInterface>;
