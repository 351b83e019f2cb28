// The watch loop of qmcli's watching commands, and the signals that end it.
#include "qmcli/Watching.h"

#include "qmcli/CliError.h"
#include "qmcli/ParsedOption.h"

#include <atomic>
#include <chrono>

namespace {

// Shows a session's events until a signal, a count, a deadline or a lost connection ends the loop.
// The signal handler and the loop share only this flag: the handler sets it and the loop polls it
// between short waits. A CStopSignals object must be alive during WatchEvents, since it installs
// the handler and clears what an earlier watch left in the flag.
std::atomic<bool> g_StopWatching{false};

// Only stores the flag, because a signal can interrupt any code; printing and cleaning up are left
// to the loop.
extern "C" void StopWatching(int)
{
    g_StopWatching = true;
}

} // namespace

CStopSignals::CStopSignals()
{
    // Cleared before the handlers are installed: clearing it afterwards could lose a signal that
    // had just arrived.
    g_StopWatching = false;
    struct sigaction Act = {};
    Act.sa_handler = StopWatching;
    ::sigemptyset(&Act.sa_mask);
    ::sigaction(SIGINT, &Act, &m_OldInt);
    ::sigaction(SIGTERM, &Act, &m_OldTerm);
}

// Puts back the actions saved by the constructor, so nested objects must end in reverse order of
// their creation.
CStopSignals::~CStopSignals()
{
    ::sigaction(SIGINT, &m_OldInt, nullptr);
    ::sigaction(SIGTERM, &m_OldTerm, nullptr);
}

void AddWatchLimits(CLI::App& Command, QmcliWatchLimits& Limits)
{
    // The range starts at 1, so the default 0 can only mean that no count was given.
    Command.add_option("-n,--count", Limits.Count, "End after this many events")
        ->check(QmcliRange(1));
    // At least 0.001, because WatchEvents cuts the time to whole milliseconds: 2.5 becomes 2500
    // and 0.001 becomes 1.
    Command.add_option("-s,--seconds", Limits.Seconds, "End after this many seconds")
        ->check(QmcliRange(0.001, 31536000.0));
}

void WatchEvents(COutput& Out, CInterfaceSession& S, const QmcliWatchLimits& Limits,
                 const nlohmann::json& Names, const std::string& NamesText,
                 const std::function<bool(const QmcliEvent&)>& Counts)
{
    if (Out.Json())
        Out.JsonLine({{"watching", Names}});
    else
        Out.Line("watching " + NamesText + " (Ctrl-C ends)");

    // A steady clock keeps the limit unaffected by changes of the system time; without a limit the
    // deadline is the latest time point there is.
    const auto Until = Limits.Seconds > 0
                           ? std::chrono::steady_clock::now() +
                                 std::chrono::milliseconds(int64_t(Limits.Seconds * 1000))
                           : std::chrono::steady_clock::time_point::max();
    uint64_t Seen = 0;
    while (!g_StopWatching && (Limits.Count == 0 || Seen < Limits.Count) &&
           std::chrono::steady_clock::now() < Until) {
        // The short wait bounds how long a signal or the deadline can go unnoticed while no events
        // come.
        const std::optional<QmcliEvent> E = S.Events().Next(std::chrono::milliseconds(100));
        if (!E) continue;
        if (Out.Json())
            Out.JsonLine(E->Json());
        else
            Out.Line(E->Text());
        // An event that Counts refuses has still been shown; it just does not bring the count
        // limit nearer.
        if (Counts(*E)) ++Seen;
        // Tested after the event is shown and counted, so the error's "seen" includes it if Counts
        // accepts it. The throw skips the closing "watched" line.
        if (E->Name == "DisconnectEvent")
            throw CCliError("watch: the connection ended", {{"seen", Seen}});
    }
    if (Out.Json())
        Out.JsonLine({{"watched", Names}, {"seen", Seen}});
    else
        Out.Line("watched " + NamesText + ": " + std::to_string(Seen) +
                 (Seen == 1 ? " event" : " events"));
}
