// qmsoak: the soak driver (see SoakRun.h and scripts/soak.sh).
#include "Qmf/QmfAce.h"
#include "RaiseFileLimit.h"
#include "ZerER/TriStart.h"
#include "qmsoak/SoakRun.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

// Turns the command line into a SoakSettings, brings up the ACE and Tri layers, passes the
// settings to SoakRun and returns its result as the exit status. The layers are nested: ACE starts
// first and stops last, with Tri inside it, so SoakRun has both for its whole length. Options are
// bound straight to fields of S, which makes S the one thing that parsing and the run share.
int main(int argc, char** argv)
{
    CLI::App Program("The soak: connections over every interface of a server making transactions "
                     "in parallel for a while, with slow readers beside them; then every "
                     "transaction, message, billing record and subscriber is checked, and the "
                     "server's and this program's descriptors, memory and pools.",
                     "qmsoak");
    Program.footer("The password comes from QUILLMOR_PASSWORD. Exit codes: 0 every check held, 1 "
                   "a check failed, 2 the command line is wrong.");
    SoakSettings S;
    Program.add_option("-H,--host", S.Host, "The server's address (IPv4)")->required();
    // The default shown in the help is the value the field holds at this call, so it follows
    // SoakSettings by itself.
    Program.add_option("-u,--user", S.User, "The user")->capture_default_str();
    Program.add_option("--tcp-port", S.TcpPort, "TCP port")->capture_default_str();
    Program.add_option("--tls-port", S.TlsPort, "TLS port")->capture_default_str();
    Program.add_option("--ca-file", S.CaFile,
                       "CA to trust for TLS connections (without it every connection is TCP)");
    // Both ends are accepted: 0 gives no TLS share and 100 a full one.
    Program.add_option("--tls-percent", S.TlsPercent, "Share of connections over TLS")
        ->check(CLI::Range(0, 100))
        ->capture_default_str();
    Program.add_option("-s,--seconds", S.Seconds, "How long the transactions go on")
        ->capture_default_str();
    Program.add_option("-c,--connections", S.Connections, "Connections, slow readers included")
        ->capture_default_str();
    Program.add_option("--slow-readers", S.SlowReaders, "Connections that never read")
        ->capture_default_str();
    Program.add_option("--window", S.Window, "Transactions under way per connection")
        ->check(CLI::Range(1, 32))
        ->capture_default_str();
    Program.add_option("--fault-code", S.FaultCodes,
                       "A code the server's faults answer with (repeatable)");
    Program.add_option("--server-pid", S.ServerPid,
                       "The server's process, whose descriptors and memory are checked");
    Program
        .add_option("--descriptor-slack", S.DescriptorSlack,
                    "Descriptors a process may hold beyond its start after the run")
        ->capture_default_str();
    Program.add_option("--peak-mb", S.PeakMb, "Bound of the server's peak resident memory (MiB)");
    Program
        .add_option("--drain-seconds", S.DrainSeconds,
                    "How long transactions under way may take to end after the run")
        ->capture_default_str();
    // On a parse error or a request for help this macro returns from main, so neither layer has
    // been started yet and nothing needs stopping.
    CLI11_PARSE(Program, argc, argv);
    // Taken from the environment because arguments show in the process list. An unset variable
    // leaves the field as it was.
    if (const char* PasswordP = std::getenv("QUILLMOR_PASSWORD")) S.Password = PasswordP;
    RaiseFileLimit();

    QmfStartAce(0, 0, false);
    Tri_Start(S.Connections, 0, nullptr, nullptr, TQmfRef<CQmfLogSink>(), nullptr, nullptr, false);
    // Kept in a variable so that both layers are stopped before main returns it.
    const int Exit = SoakRun(S, std::cout);
    Tri_Stop();
    QmfStopAce();
    return Exit;
}
