// The queue statistics session of the qmcli sqi commands: an SqiClient, which has no events of
// its own.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/SqiClient.h"
#include "Tavrin/TransportType.h"
#include "ZerER/TriConfig.h"
#include "qmcli/ClientSession.h"
#include "qmcli/InterfaceSession.h"

#include <memory>
#include <string>

// The queue statistics interface as the generic session takes it (see InterfaceSession.h).
struct SqiInterface
{
    using ClientType = Tavrin::QuillmorDotNet::SqiClient;
    static constexpr const TriConfig* ConfigP = &TriConfigs::Sqi;

    static std::unique_ptr<ClientType> MakeClient(const std::string& Host, const std::string& User,
                                                  const char* PasswordP,
                                                  Tavrin::QuillmorDotNet::ModuleType Module,
                                                  Tavrin::QuillmorDotNet::TransportType Transport)
    {
        return std::make_unique<ClientType>(Host, User, PasswordP, Module, Transport);
    }
    static void QueueEvents(ClientType&, const QmcliEventPush&) {}
};

using CSqiSession = TInterfaceSession<SqiInterface>;
