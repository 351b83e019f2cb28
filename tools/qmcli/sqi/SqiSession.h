// The queue statistics session of the qmcli sqi commands: an SqiClient, which has no events of
// its own.
#pragma once

#include "Tavrin/SqiClient.h"
#include "ZerER/TriConfig.h"
#include "qmcli/InterfaceSession.h"

using SqiInterface = TQuietInterface<Tavrin::QuillmorDotNet::SqiClient, &TriConfigs::Sqi>;
using CSqiSession = TInterfaceSession<SqiInterface>;
