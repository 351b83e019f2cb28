// The loop of the commands that follow a session's events, with SIGINT and SIGTERM ending it
// instead of the program while it runs (StopSignals.h).
#include "qmcli/EventFollow.h"

#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/StopSignals.h"

#include <chrono>

// Runs the commands that follow a session's events. The parsed options fill a QmcliFollowLimits,
// the follow loop takes events from the session one at a time and hands them to a callback, and
// the watch wraps that loop with an opening and a closing line. The loop owns the limits and the
// stop check, while the callback prints an event and decides whether it counts.
void AddFollowOptions(CLI::App& Command, QmcliFollowLimits& Limits)
{
    Command.add_option("-n,--count", Limits.Count, "End after this many events")
        ->check(QmcliRange(1));
    Command.add_option("-s,--seconds", Limits.Seconds, "End after this many seconds")
        ->check(QmcliRange(0.001, 31536000.0));
}

uint64_t QmcliFollowEvents(CInterfaceSession& Session, const QmcliFollowLimits& Limits,
                           const std::string& Command,
                           const std::function<bool(const QmcliEvent&)>& Take)
{
    const CStopSignals Signals;
    // The time limit is cut to whole milliseconds, so 2.5 seconds become 2500 ms. Without a limit
    // the latest time point stands in, which keeps the loop condition the same for both cases.
    const auto Until = Limits.Seconds > 0
                           ? std::chrono::steady_clock::now() +
                                 std::chrono::milliseconds(int64_t(Limits.Seconds * 1000))
                           : std::chrono::steady_clock::time_point::max();
    uint64_t Seen = 0;
    while (!QmcliStopRequested() && (Limits.Count == 0 || Seen < Limits.Count) &&
           std::chrono::steady_clock::now() < Until) {
        // The wait is short because a stop request and the time limit are looked at only between
        // waits.
        const std::optional<QmcliEvent> E = Session.Events().Next(std::chrono::milliseconds(100));
        if (!E) continue;
        if (Take(*E)) ++Seen;
        // Tested after Take, so the event is shown first and Seen includes it if it counted. The
        // command fails even when this event reached the count.
        if (E->Name == "DisconnectEvent")
            throw CCliError(Command + ": the connection ended", {{"seen", Seen}});
    }
    return Seen;
}

void QmcliWatchEvents(COutput& Out, CInterfaceSession& Session, const QmcliFollowLimits& Limits,
                      const nlohmann::json& Names, const std::string& NamesText,
                      const std::function<bool(const QmcliEvent&)>& Counts)
{
    if (Out.Json())
        Out.JsonLine({{"watching", Names}});
    else
        Out.Line("watching " + NamesText + " (Ctrl-C ends)");
    const uint64_t Seen = QmcliFollowEvents(Session, Limits, "watch", [&](const QmcliEvent& E) {
        if (Out.Json())
            Out.JsonLine(E.Json());
        else
            Out.Line(E.Text());
        return Counts(E);
    });
    // Not reached after a DisconnectEvent, whose exception leaves the function above.
    if (Out.Json())
        Out.JsonLine({{"watched", Names}, {"seen", Seen}});
    else
        Out.Line("watched " + NamesText + ": " + std::to_string(Seen) +
                 (Seen == 1 ? " event" : " events"));
}
