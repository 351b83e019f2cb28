// Commands that show a session's events as they come (ssi watch, sdi watch, msg listen): until
// interrupted (SIGINT or SIGTERM), a count of events or a time.
#pragma once

#include "qmcli/ClientSession.h"
#include "qmcli/Output.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>

class CInterfaceSession;

struct QmcliFollowLimits
{
    uint64_t Count = 0; // 0: no limit
    double Seconds = 0; // 0: no limit
};

// --count and --seconds.
void AddFollowOptions(CLI::App& Command, QmcliFollowLimits& Limits);

// Hands each event of the session to Take, which shows it and says whether it counts, until
// interrupted, Limits.Count events counted or Limits.Seconds passed; the number counted. A
// DisconnectEvent (shown first) fails the command with the count so far.
uint64_t QmcliFollowEvents(CInterfaceSession& Session, const QmcliFollowLimits& Limits,
                           const std::string& Command,
                           const std::function<bool(const QmcliEvent&)>& Take);

// A watch (ssi watch, sdi watch): "watching" Names (NamesText in text), every event shown as a
// JSON line or its text as QmcliFollowEvents hands it on, those Counts accepts counted, then
// "watched" Names with the number seen.
void QmcliWatchEvents(COutput& Out, CInterfaceSession& Session, const QmcliFollowLimits& Limits,
                      const nlohmann::json& Names, const std::string& NamesText,
                      const std::function<bool(const QmcliEvent&)>& Counts);
