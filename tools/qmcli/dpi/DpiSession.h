// The provisioning session of the qmcli dpi commands: a DpiClient, whose connection events are
// queued; the interface has no events of its own.
#pragma once

#include "Tavrin/DpiClient.h"
#include "ZerER/TriConfig.h"
#include "qmcli/InterfaceSession.h"

// The provisioning interface as the generic session takes it (see InterfaceSession.h).
using DpiInterface = TQuietInterface<Tavrin::QuillmorDotNet::DpiClient, &TriConfigs::Dpi>;

using CDpiSession = TInterfaceSession<DpiInterface>;
