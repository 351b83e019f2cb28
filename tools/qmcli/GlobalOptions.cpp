// The global options of qmcli and their environment variables.
#include "qmcli/GlobalOptions.h"

#include "Tavrin/ModuleType.h"
#include "qmcli/CliContext.h"
#include "qmcli/ParsedOption.h"

#include <CLI/CLI.hpp>

using namespace Tavrin::QuillmorDotNet;

// Options is bound by reference and written when Program parses, so it must outlive the parsing.
// The defaults named in the help texts are read from Options during this call, so values set in it
// beforehand are the ones shown.
void AddGlobalOptions(CLI::App& Program, QmcliGlobalOptions& Options, bool FromEnvironment)
{
    auto* Host = Program.add_option("-H,--host", Options.Host, "Server host name or address")
                     ->capture_default_str();
    // The first function turns the name into a ModuleType and the second stores it, so
    // Options.Module keeps its earlier value when the option is not given.
    AddParsedOption<ModuleType>(
        Program, "-m,--module",
        [](const std::string& Name) { return QmfEnumFromName(ModuleTypeNames, Name); },
        [&Options](ModuleType Module) { Options.Module = Module; },
        "one of " + QmfEnumNames(ModuleTypeNames),
        "Server module: " + QmfEnumNames(ModuleTypeNames) + " (default " +
            QmfEnumName(ModuleTypeNames, Options.Module) + ")")
        ->type_name("MODULE");
    AddChoiceOption<TransportType>(
        Program, "-t,--transport", QmcliTransports(),
        [&Options](TransportType T) { Options.Transport = T; },
        std::string("Transport; tls is ssl (default ") + QmcliTransportName(Options.Transport) +
            ")");
    auto* User = Program.add_option("-u,--user", Options.User, "User id");
    auto* CaFile = Program
                       .add_option("--ca-file", Options.CaFile,
                                   "PEM file of the certificate authorities that a server "
                                   "certificate must chain to (ssl)")
                       ->check(CLI::ExistingFile);
    auto* CaDir = Program
                      .add_option("--ca-dir", Options.CaDir,
                                  "Directory of certificate authorities under their hashed "
                                  "names, as OpenSSL's c_rehash makes it (ssl)")
                      ->check(CLI::ExistingDirectory);
    // Parsing fails when this flag comes with either trust option. Those two do not exclude each
    // other, so both may be given together.
    Program
        .add_flag("--no-verify", Options.NoVerify,
                  "Accept any server certificate (ssl; for test rigs only)")
        ->excludes(CaFile)
        ->excludes(CaDir);
    // The function runs only when the option is given. Otherwise TimeoutSeconds stays as it was,
    // which leaves the default wait in force.
    Program
        .add_option_function<double>(
            "--timeout", [&Options](double Seconds) { Options.TimeoutSeconds = Seconds; },
            "Seconds to wait for a connection (default: as long as the protocol's login takes)")
        ->check(QmcliRange(0.001, 86400.0))
        ->type_name("SECONDS");
    Program.add_flag("--json", Options.Json, "Print results as JSON");
    Program.add_flag("--stats", Options.Stats,
                     "When the run ends, print each connection's client statistics (JSON) on "
                     "standard error");
    Program.add_option("--log-file", Options.LogFile,
                       "Write the tool's own log to this log file (created when missing)");
    // The commands of a script start from the options of qmcli's own command line, which took
    // the environment into account already.
    if (FromEnvironment) {
        // CLI11 reads the variable only when the option is missing from the command line, so a
        // given option wins.
        Host->envname("QUILLMOR_HOST");
        User->envname("QUILLMOR_USER");
    }
}

const std::vector<std::pair<std::string, TransportType>>& QmcliTransports()
{
    // The order matters: two names share TransportType::Ssl, and the name lookup below returns the
    // first match, so ssl must stand before tls.
    static const std::vector<std::pair<std::string, TransportType>> List = {
        {"tcp", TransportType::Tcp}, {"ssl", TransportType::Ssl}, {"tls", TransportType::Ssl}};
    return List;
}

const char* QmcliTransportName(TransportType Transport)
{
    // The loop binds to the elements of the static list by reference, so the returned pointer
    // stays valid after the return. A copy of the pair would leave it dangling.
    for (const auto& [Name, Value] : QmcliTransports())
        if (Value == Transport) return Name.c_str();
    // Reached only for a value that the list does not hold.
    return "ssl";
}
