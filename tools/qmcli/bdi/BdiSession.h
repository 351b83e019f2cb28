// The billing data session of the qmcli bdi commands: a BdiClient, which has no events of its
// own.
#pragma once

#include "Tavrin/BdiClient.h"
#include "ZerER/TriConfig.h"
#include "qmcli/InterfaceSession.h"

using BdiInterface = TQuietInterface<Tavrin::QuillmorDotNet::BdiClient, &TriConfigs::Bdi>;
using CBdiSession = TInterfaceSession<BdiInterface>;
