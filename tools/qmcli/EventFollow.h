// Commands that show a session's events as they come (ssi watch, msg listen): until interrupted
// (SIGINT or SIGTERM), a count of events or a time.
#pragma once

#include "qmcli/ClientSession.h"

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
