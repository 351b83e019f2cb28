// The loop of the commands that follow a session's events, with SIGINT and SIGTERM ending it
// instead of the program while it runs (StopSignals.h).
#include "qmcli/EventFollow.h"

#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/StopSignals.h"

#include <chrono>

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
    const auto Until = Limits.Seconds > 0
                           ? std::chrono::steady_clock::now() +
                                 std::chrono::milliseconds(int64_t(Limits.Seconds * 1000))
                           : std::chrono::steady_clock::time_point::max();
    uint64_t Seen = 0;
    while (!QmcliStopRequested() && (Limits.Count == 0 || Seen < Limits.Count) &&
           std::chrono::steady_clock::now() < Until) {
        const std::optional<QmcliEvent> E = Session.Events().Next(std::chrono::milliseconds(100));
        if (!E) continue;
        if (Take(*E)) ++Seen;
        if (E->Name == "DisconnectEvent")
            throw CCliError(Command + ": the connection ended", {{"seen", Seen}});
    }
    return Seen;
}
