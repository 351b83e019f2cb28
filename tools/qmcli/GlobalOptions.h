// The global options of qmcli: server, module, transport, user, trust settings, output form and
// log file.
#pragma once

#include "Tavrin/TransportType.h"

#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}
struct QmcliGlobalOptions;

void AddGlobalOptions(CLI::App& Program, QmcliGlobalOptions& Options);

// The transports by the names the command line takes and shows: tcp, ssl.
const std::vector<std::pair<std::string, Tavrin::QuillmorDotNet::TransportType>>& QmcliTransports();
const char* QmcliTransportName(Tavrin::QuillmorDotNet::TransportType Transport);
