// The global options of qmcli and their environment variables.
#include "qmcli/GlobalOptions.h"

#include "Tavrin/ModuleType.h"
#include "qmcli/ChoiceOption.h"
#include "qmcli/CliContext.h"

#include <CLI/CLI.hpp>

using namespace Tavrin::QuillmorDotNet;

void AddGlobalOptions(CLI::App& Program, QmcliGlobalOptions& Options)
{
    Program.add_option("-H,--host", Options.Host, "Server host name or address")
        ->envname("QUILLMOR_HOST")
        ->capture_default_str();
    Program
        .add_option_function<std::string>(
            "-m,--module",
            [&Options](const std::string& Name) {
                const auto Module = QmfEnumFromName(ModuleTypeNames, Name);
                if (!Module)
                    throw CLI::ValidationError("--module", "unknown module '" + Name + "'");
                Options.Module = *Module;
            },
            "Server module: " + QmfEnumNames(ModuleTypeNames) + " (default " +
                QmfEnumName(ModuleTypeNames, Options.Module) + ")")
        ->type_name("MODULE");
    AddChoiceOption<TransportType>(
        Program, "-t,--transport", QmcliTransports(),
        [&Options](TransportType T) { Options.Transport = T; },
        std::string("Transport (default ") + QmcliTransportName(Options.Transport) + ")");
    Program.add_option("-u,--user", Options.User, "User id")->envname("QUILLMOR_USER");
    auto* CaP = Program
                    .add_option("--ca-file", Options.CaFile,
                                "PEM file of the certificate authorities that a server "
                                "certificate must chain to (ssl)")
                    ->check(CLI::ExistingFile);
    Program
        .add_flag("--no-verify", Options.NoVerify,
                  "Accept any server certificate (ssl; for test rigs only)")
        ->excludes(CaP);
    Program.add_flag("--json", Options.Json, "Print results as JSON");
    Program.add_option("--log-file", Options.LogFile,
                       "Write the tool's own log to this log file (created when missing)");
}

const std::vector<std::pair<std::string, TransportType>>& QmcliTransports()
{
    static const std::vector<std::pair<std::string, TransportType>> List = {
        {"tcp", TransportType::Tcp}, {"ssl", TransportType::Ssl}};
    return List;
}

const char* QmcliTransportName(TransportType Transport)
{
    for (const auto& [Name, Value] : QmcliTransports())
        if (Value == Transport) return Name.c_str();
    return "ssl";
}
