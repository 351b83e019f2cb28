// The global options of qmcli: server, module, transport, user, trust settings, connection
// time-out, output form and log file.
#pragma once

#include "Tavrin/TransportType.h"

#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}
struct QmcliGlobalOptions;

// FromEnvironment: QUILLMOR_HOST and QUILLMOR_USER stand for options not given.
void AddGlobalOptions(CLI::App& Program, QmcliGlobalOptions& Options, bool FromEnvironment = true);

// The transports by the names the command line takes, the shown name first: tcp, ssl, tls.
const std::vector<std::pair<std::string, Tavrin::QuillmorDotNet::TransportType>>& QmcliTransports();
const char* QmcliTransportName(Tavrin::QuillmorDotNet::TransportType Transport);
