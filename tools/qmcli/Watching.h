// What every watching command shares (ssi watch, sdi watch): SIGINT and SIGTERM ending the watch
// instead of the program, the --count and --seconds limits, and the loop that shows a session's
// events as they come.
#pragma once

#include "qmcli/ClientSession.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/Output.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <cstdint>
#include <functional>
#include <string>

// While it lives, SIGINT and SIGTERM end the watch instead of the program.
class CStopSignals
{
public:
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

private:
    struct sigaction m_OldInt = {};
    struct sigaction m_OldTerm = {};
};

struct QmcliWatchLimits
{
    uint64_t Count = 0;
    double Seconds = 0;
};

// Adds -n,--count (events) and -s,--seconds to Command.
void AddWatchLimits(CLI::App& Command, QmcliWatchLimits& Limits);

// Shows the session's events, those kept since an earlier watch of the session first, until
// interrupted, Limits.Count events that Counts counts have come or the time is up, each as a
// JSON line or as text. "watching" Names opens the output, "watched" Names with the number seen
// closes it. A connection that ends fails the command.
void WatchEvents(COutput& Out, CInterfaceSession& S, const QmcliWatchLimits& Limits,
                 const nlohmann::json& Names, const std::string& NamesText,
                 const std::function<bool(const QmcliEvent&)>& Counts);
