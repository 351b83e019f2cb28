// The signals that end a long-running command.
#include "qmcli/StopSignals.h"

#include <atomic>

namespace {

std::atomic<bool> g_StopRequested{false};

// Only sets the flag, as little else is allowed in a signal handler.
extern "C" void RequestStop(int)
{
    g_StopRequested = true;
}

} // namespace

CStopSignals::CStopSignals()
{
    // Cleared before the handlers are in place, so that a signal arriving right after is not lost.
    g_StopRequested = false;
    struct sigaction Act = {};
    // The flags stay 0, without SA_RESTART, so a blocking read returns with EINTR instead of
    // resuming.
    Act.sa_handler = RequestStop;
    ::sigemptyset(&Act.sa_mask);
    ::sigaction(SIGINT, &Act, &m_OldInt);
    ::sigaction(SIGTERM, &Act, &m_OldTerm);
}

CStopSignals::~CStopSignals()
{
    ::sigaction(SIGINT, &m_OldInt, nullptr);
    ::sigaction(SIGTERM, &m_OldTerm, nullptr);
}

bool QmcliStopRequested()
{
    return g_StopRequested;
}
