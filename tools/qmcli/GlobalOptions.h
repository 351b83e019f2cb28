// The global options of qmcli: server, module, transport, user, trust settings, output form and
// log file.
#pragma once

namespace CLI {
class App;
}
struct QmcliGlobalOptions;

void AddGlobalOptions(CLI::App& Program, QmcliGlobalOptions& Options);
