// qmsim's command line, start-up and shut-down.
#include "qmsim/Qmsim.h"

#include "Qmf/QmfAce.h"
#include "RaiseFileLimit.h"
#include "ZerER/TriStart.h"
#include "qmsim/CSimHost.h"
#include "qmsim/CSimService.h"
#include "qmsim/SimFiles.h"

#include <CLI/CLI.hpp>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <ostream>

namespace {

// Waits for one of Signals; every StatsS seconds (0: never) meanwhile the host tells its
// statistics. The signal, or 0 when the wait failed.
int AwaitSignal(const sigset_t& Signals, uint32_t StatsS, CSimHost& Host)
{
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the interval unaffected by changes of the system time.
    auto Next = Clock::now() + std::chrono::seconds(StatsS);
    for (;;) {
        if (StatsS == 0) {
            int Signal = 0;
            // A failed wait gives 0, which the caller's loop treats like a request to stop.
            return sigwait(&Signals, &Signal) == 0 ? Signal : 0;
        }
        // Next may already have passed when TellStats took longer than the interval. A negative
        // timeout would be an error, so it is raised to zero and the wait only looks for a pending
        // signal.
        const auto Left = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::max(Next - Clock::now(), Clock::duration::zero()));
        // Whole seconds and the rest: 2500000000 ns become 2 s and 500000000 ns.
        const timespec Timeout{time_t(Left.count() / 1000000000), long(Left.count() % 1000000000)};
        const int Signal = sigtimedwait(&Signals, nullptr, &Timeout);
        if (Signal > 0) return Signal;
        // EAGAIN is the timeout and EINTR an interruption by some other signal; both go on, while
        // any other error ends the wait.
        if (errno != EAGAIN && errno != EINTR) return 0;
        // After an interruption only the time left until Next is waited, so no line comes early.
        if (Clock::now() < Next) continue;
        Host.TellStats();
        // Counted from the due time and not from now, so the time TellStats takes does not add up:
        // with 10 the lines are due at 10, 20 and 30 s. Lines missed during a long delay follow at
        // once.
        Next += std::chrono::seconds(StatsS);
    }
}

// Serves until SIGINT or SIGTERM; SIGHUP reads the fault file again. The signals are blocked
// before any thread starts, so that every thread inherits the mask and only the wait below
// takes them.
int Serve(SimHostSettings Settings, uint32_t StatsS, std::ostream& Out, std::ostream& Err)
{
    sigset_t Signals;
    sigemptyset(&Signals);
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&Signals, Signal);
    // Has to stay ahead of QmfStartAce and Tri_Start. In a thread without this mask a SIGTERM or
    // SIGHUP would take its default action and end the process without Host.Stop.
    pthread_sigmask(SIG_BLOCK, &Signals, nullptr);
    RaiseFileLimit();

    // Lines come from the transport thread as well as from this one, so each is written whole
    // under the lock.
    std::mutex OutLock;
    auto Print = [&](const std::string& Line) {
        std::lock_guard<std::mutex> Guard(OutLock);
        Out << Line << std::endl;
    };
    Settings.Print = Print;
    QmfStartAce(0, 0, false);
    int Exit = 0;
    // The two try blocks follow what has been started. A failure before the transport runs goes to
    // the outer handler and skips Tri_Stop; one in the host goes to the inner handler and still
    // reaches it. QmfStopAce follows in both cases.
    try {
        SimMakeDirectory(Settings.DataDir);
        // Declared outside the inner block so that it outlives Tri_Stop, since the transport has
        // its sink.
        CSimLog Log(Settings.DataDir);
        Tri_Start(5, 5, nullptr, nullptr, Log.SinkP(), nullptr, nullptr, false);
        try {
            // The host's scope is the inner block, so it is destroyed before Tri_Stop even when an
            // exception ends the block.
            CSimHost Host(Settings, &Log);
            Print("qmsim: serving " + Host.Address() + ": " +
                  std::to_string(Host.Simulator().PortCount()) +
                  " module ports (TCP and TLS), interfaces " + SimServiceNames(" ") + ", " +
                  std::to_string(Host.AccountCount()) +
                  (Host.AccountCount() == 1 ? " account" : " accounts"));
            if (!Host.Tls().Ca.empty())
                Print("qmsim: TLS clients trust " + Host.Tls().Ca + " (qmcli --ca-file " +
                      Host.Tls().Ca + ")");
            Print("qmsim: log " + Host.LogPath());
            if (!Host.ControlPath().empty()) Print("qmsim: control socket " + Host.ControlPath());
            Print("qmsim: ready; stop with Ctrl-C");
            // SIGHUP alone keeps the loop going; SIGINT, SIGTERM and the 0 of a failed wait all
            // lead to the orderly stop.
            while (AwaitSignal(Signals, StatsS, Host) == SIGHUP)
                Host.ReloadFaults();
            Print("qmsim: stopping");
            Host.Stop();
        } catch (const std::exception& E) {
            // The transport still runs here and may be printing, so the lock is needed for the
            // error line too.
            std::lock_guard<std::mutex> Guard(OutLock);
            Err << "qmsim: " << E.what() << std::endl;
            Exit = 1;
        }
        Tri_Stop();
    } catch (const std::exception& E) {
        Err << "qmsim: " << E.what() << std::endl;
        Exit = 1;
    }
    QmfStopAce();
    return Exit;
}

} // namespace

int RunQmsim(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err)
{
    CLI::App Program("The simulator: every module port of the Quillmor servers, over TCP and "
                     "TLS, on one address.",
                     "qmsim");
    Program.footer("Each connection prints one line when it ends; SIGHUP reads the fault file "
                   "again. Exit codes: 0 stopped by SIGINT or SIGTERM, 1 the simulator could "
                   "not start, 2 the command line is wrong.");
    SimHostSettings Settings;
    // Set before the options are added, because capture_default_str takes the value of that moment
    // for the help text.
    Settings.DataDir = SimDefaultDataDir();
    Program
        .add_option("-a,--address", Settings.Address,
                    "Address to serve: one of this machine (a loopback address such as "
                    "127.0.0.5), or 'auto' for a free loopback address")
        ->capture_default_str();
    Program
        .add_option("-d,--data-dir", Settings.DataDir,
                    "Directory of the log, the certificates and the accounts (made when missing)")
        ->capture_default_str();
    Program.add_option("--accounts", Settings.AccountsFile,
                       "Account file (default: accounts.cfg in the data directory, made with "
                       "one account on first start)");
    auto* CertP = Program.add_option("--cert", Settings.CertFile,
                                     "PEM certificate for the TLS ports (default: one made in "
                                     "the data directory)");
    auto* KeyP = Program.add_option("--key", Settings.KeyFile, "PEM private key of --cert");
    // Each option requires the other, so --cert or --key alone is a parse error and ends with exit
    // code 2.
    CertP->needs(KeyP);
    KeyP->needs(CertP);
    Program.add_option("--faults", Settings.FaultsFile,
                       "Fault file: requests answered with a code, delayed, dropped, cut or "
                       "garbled on demand (read again on SIGHUP)");
    Program.add_option("--fault-seed", Settings.FaultSeed,
                       "Seed of the faults' chances and random cut positions, to repeat a run "
                       "(default: one at random, printed at start)");
    Program
        .add_option("--tx-queue-limit", Settings.TxQueueLimit,
                    "Bytes that may wait to be written to a client that does not read before its "
                    "connection ends (0: no limit)")
        ->capture_default_str();
    // The options hold references to StatsS and Settings and parse writes through them, so both
    // must still be in scope then.
    uint32_t StatsS = 0;
    Program
        .add_option("--stats-interval", StatsS,
                    "Every SECONDS, write the statistics line 'qmsim: stats {JSON}' (as qmcli sim "
                    "stats prints it) to the output and the log (0: never)")
        ->capture_default_str();
    try {
        // CallForHelp derives from ParseError, so its handler has to come first; in the other
        // order --help would be reported as a wrong command line with code 2.
        Program.parse(argc, argv);
    } catch (const CLI::CallForHelp& E) {
        return Program.exit(E, Out, Err);
    } catch (const CLI::ParseError& E) {
        Err << "qmsim: " << E.what() << "\nRun 'qmsim --help' for the options.\n";
        return 2;
    }
    return Serve(std::move(Settings), StatsS, Out, Err);
}
