// The billing data session of the qmcli bdi commands: a BdiClient, which has no events of its
// own.
#pragma once

#include "Tavrin/BdiClient.h"
#include "ZerER/TriConfig.h"
#include "qmcli/InterfaceSession.h"

// The billing data interface as the generic session takes it (see InterfaceSession.h).
struct BdiInterface : TEventlessInterface<Tavrin::QuillmorDotNet::BdiClient, TriConfigs::Bdi>
{
};

using CBdiSession = TInterfaceSession<BdiInterface>;
